/*
 * Switches videos that are drawn smaller than their frames to nearest sampling by way of a script
 * put into the profile. apply() first checks the render path and the engine's version, then hands
 * over the script, which from then on works inside the documents alone. There, media events and
 * size changes lead to update(), which compares the drawn size with the frame size and sets or
 * removes the inline style. One weak set remembers which videos carry the script's own style, so a
 * page's own choice is never removed; the other keeps a video from being observed twice.
 */
#include "videoscaling.h"

#include "renderpath.h"

#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <qtwebenginecoreglobal.h>

namespace VideoScaling {

namespace {
constexpr int firstChromiumHonouringPixelated = 134;

// Media events don't bubble, but a capturing listener on the document hears every
// video's. The page's own world never sees these listeners; it sees only the inline
// style, which the script removes again when the clip is no longer shrunk.
const char source[] = R"JS((() => {
    const marked = new WeakSet();
    const watched = new WeakSet();
    const sizes = new ResizeObserver(entries => entries.forEach(entry => update(entry.target)));
    // The scale each way at which the frame is drawn, as object-fit lays it out.
    function scales(video) {
        const ratio = window.devicePixelRatio || 1;
        const sx = video.clientWidth * ratio / video.videoWidth;
        const sy = video.clientHeight * ratio / video.videoHeight;
        switch (getComputedStyle(video).objectFit) {
        case 'fill': return [sx, sy];
        case 'cover': { const s = Math.max(sx, sy); return [s, s]; }
        case 'none': return [1, 1];
        case 'scale-down': { const s = Math.min(1, sx, sy); return [s, s]; }
        default: { const s = Math.min(sx, sy); return [s, s]; }
        }
    }
    function update(video) {
        if (!video.videoWidth || !video.videoHeight || !video.clientWidth || !video.clientHeight)
            return;
        const [sx, sy] = scales(video);
        const shrunk = sx <= 1 && sy <= 1 && (sx < 1 || sy < 1);
        if (shrunk && !marked.has(video)) {
            if (video.style.getPropertyValue('image-rendering'))
                return;  // the page's own choice
            video.style.setProperty('image-rendering', 'pixelated', 'important');
            marked.add(video);
        } else if (!shrunk && marked.has(video)) {
            video.style.removeProperty('image-rendering');
            marked.delete(video);
        }
    }
    function seen(event) {
        const video = event.target;
        if (!(video instanceof HTMLVideoElement))
            return;
        if (!watched.has(video)) {
            watched.add(video);
            sizes.observe(video);
        }
        update(video);
    }
    for (const type of ['loadedmetadata', 'resize', 'playing'])
        document.addEventListener(type, seen, true);
    window.addEventListener('resize', () => document.querySelectorAll('video').forEach(update));
})();)JS";
} // namespace

bool engineHonoursPixelated(const QByteArray &chromiumVersion)
{
    // Only the major number counts: "134.0.6998.208" gives 134 and passes, "133.9" gives 133 and
    // does not. Text that is empty or no number converts to 0, so an unreadable version is treated
    // as too old.
    return chromiumVersion.split('.').constFirst().toInt() >= firstChromiumHonouringPixelated;
}

void apply(QWebEngineProfile *profile)
{
    if (RenderPath::choose() != RenderPath::Path::Software ||
        !engineHonoursPixelated(qWebEngineChromiumVersion()))
        return;
    // By the script's sums, a 1920x1080 clip in a 960x540 box has scale 0.5 both ways and is
    // marked; at a device pixel ratio of 2 the scale is 1 and it is left smooth.
    QWebEngineScript script;
    script.setName(QStringLiteral("zentrova-video-scaling"));
    // The script marks shrunk clips, in a world of its own in every frame.
    script.setSourceCode(QString::fromUtf8(source));
    // At document creation the listeners are in place before the page's content can raise its
    // first media event.
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    // Without this, clips in embedded frames would keep the costly scaling.
    script.setRunsOnSubFrames(true);
    profile->scripts()->insert(script);
}

} // namespace VideoScaling
