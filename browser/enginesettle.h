#pragma once

class BrowserProfile;
class RendererReaper;

// Pages released at exit leave the engine work queued on this thread: their views and
// frames to delete, their renderers' ends to note. Taking the profile or the
// application object away before that work has run corrupts memory now and then on Qt
// 6.8 (crashes in the application object's destructor, about one exit in fifty).
namespace EngineSettle {

// Lets the profile go as the engine needs it, running the event loop meanwhile: every
// released page and view deleted, every renderer that served them ended (the reaper
// idle), then the engine's profile released, and then whatever the engine queued on
// the way run until nothing more is ready. Each step starts the moment the one before
// is done; a deadline only guards against an engine that never finishes. Call once no
// window is left, after the main loop and before the application object goes.
void settle(RendererReaper *renderers, BrowserProfile *profile);

} // namespace EngineSettle
