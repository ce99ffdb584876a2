#pragma once

#include <QByteArray>
#include <QString>

// How pages reach the screen. With a GPU the engine composites through OpenGL and Qt
// Quick draws its frames over OpenGL, which is the fast way there. Without one, that
// OpenGL is a software rasterizer (Mesa's llvmpipe and kin), which costs more than
// everything else a playing clip needs; then the engine composites in software and the
// view draws with Qt Quick's software renderer, which needs no OpenGL at all.
namespace RenderPath {

enum class Path { Hardware, Software };

// True for the OpenGL renderers that rasterize on the CPU.
bool isSoftwareRenderer(const QByteArray &glRenderer);

// The path for the OpenGL renderer the platform reports (empty when it offers no
// OpenGL at all) and what the user asked of Qt Quick with Qt's own QT_QUICK_BACKEND:
// "software" forces the software path, any other value the OpenGL one where there is
// OpenGL.
Path decide(const QString &quickBackend, const QByteArray &glRenderer);

// The renderer of the platform's OpenGL, or empty when it has none. Needs the
// application object.
QByteArray probeRenderer();

// Decides once, after the application object is made and before any page view, and
// sets Qt Quick up for the path; later calls return the first answer.
Path choose();

} // namespace RenderPath
