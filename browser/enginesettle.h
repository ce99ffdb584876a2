#pragma once

// Pages released while no event loop runs (at exit) leave the engine work queued on
// this thread: their views and frames to delete, their renderers' ends to note. Taking
// the profile or the application object away before that work has run corrupts memory
// now and then on Qt 6.8 (crashes in the application object's destructor, about one
// exit in fifty). settle() runs the event loop a short while so the work gets done.
namespace EngineSettle {

// Runs the event loop for a short, fixed while (objects waiting for deletion go first).
// Call after the last page is released and before its profile goes, and again after the
// profile is gone and before the application object is.
void settle();

} // namespace EngineSettle
