#pragma once

#include <QByteArray>

// How the browser views of the monitor windows are drawn. They draw through Qt Quick, by default
// with OpenGL; where OpenGL is only a software rasteriser (a virtual display, a PC without a
// graphics driver) that costs several times what Qt Quick's own software renderer does, which
// also draws only the parts of a window that changed. The choice is made once, after the
// application object exists and before the first view is made; QT_QUICK_BACKEND, when set,
// decides instead.
namespace SceneGraph {

// True for the OpenGL renderer names of the software rasterisers (Mesa's llvmpipe and softpipe,
// the "Software Rasterizer" of older Mesa, SwiftShader).
bool isSoftwareRenderer(const QByteArray &glRenderer);

// Checks the OpenGL renderer and turns Qt Quick to software when it is a software rasteriser or
// there is no OpenGL. Returns the renderer's name (empty without OpenGL).
QByteArray chooseRenderer();

} // namespace SceneGraph
