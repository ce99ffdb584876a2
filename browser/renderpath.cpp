#include "renderpath.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <optional>

namespace RenderPath {

namespace {
std::optional<Path> chosen;
} // namespace

bool isSoftwareRenderer(const QByteArray &glRenderer)
{
    // Mesa names its CPU rasterizers "llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe" and
    // "Software Rasterizer" (swrast); Microsoft's fallback is "GDI Generic", and
    // SwiftShader runs on the CPU too.
    static const char *const cpuRenderers[] = {"llvmpipe", "softpipe",    "software rasterizer",
                                               "swrast",   "gdi generic", "swiftshader"};
    const QByteArray name = glRenderer.toLower();
    for (const char *cpu : cpuRenderers) {
        if (name.contains(cpu))
            return true;
    }
    return false;
}

Path decide(const QString &quickBackend, const QByteArray &glRenderer)
{
    // Without OpenGL the OpenGL path would only crash, whatever was asked.
    if (glRenderer.isEmpty() || quickBackend == QLatin1String("software"))
        return Path::Software;
    if (!quickBackend.isEmpty())
        return Path::Hardware;
    return isSoftwareRenderer(glRenderer) ? Path::Software : Path::Hardware;
}

QByteArray probeRenderer()
{
    // The engine has Qt make one context for all to share as the application starts;
    // asking it costs a few milliseconds, where a context of our own would cost tens.
    QOpenGLContext *shared = QOpenGLContext::globalShareContext();
    QOpenGLContext own;
    QOpenGLContext *context = shared;
    if (!context) {
        if (!own.create())
            return {};
        context = &own;
    }
    QOffscreenSurface surface;
    surface.setFormat(context->format());
    surface.create();
    if (!surface.isValid() || !context->makeCurrent(&surface))
        return {};
    const auto *renderer = reinterpret_cast<const char *>(context->functions()->glGetString(GL_RENDERER));
    const QByteArray name = renderer ? QByteArray(renderer) : QByteArray();
    context->doneCurrent();
    // A context that names no renderer is no OpenGL to draw with.
    return name;
}

Path choose()
{
    if (chosen)
        return *chosen;
    chosen = decide(qEnvironmentVariable("QT_QUICK_BACKEND"), probeRenderer());
    if (*chosen == Path::Software)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    return *chosen;
}

} // namespace RenderPath
