/*
 * Decides once at start whether Qt Quick draws with OpenGL or in software. chooseRenderer probes
 * the OpenGL renderer name through a throwaway context and offscreen surface, and switches the
 * scene graph to software when no context can be made current or the name matches a known software
 * rasteriser.
 */
#include "app/scenegraph.h"

#include <QLoggingCategory>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>

Q_LOGGING_CATEGORY(lcSceneGraph, "lapora.scenegraph")

namespace SceneGraph {

bool isSoftwareRenderer(const QByteArray &glRenderer)
{
    // Lower-cased first, so the match ignores case, as with "Software Rasterizer".
    const QByteArray name = glRenderer.toLower();
    return name.contains("llvmpipe") || name.contains("softpipe") || name.contains("software rasterizer")
        || name.contains("swiftshader");
}

namespace {

QByteArray openGlRenderer()
{
    QOpenGLContext context;
    if (!context.create())
        return {};
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return {};
    const auto *name = reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER));
    const QByteArray renderer = name ? QByteArray(name) : QByteArray();
    context.doneCurrent();
    return renderer;
}

} // namespace

QByteArray chooseRenderer()
{
    // With QT_QUICK_BACKEND set, nothing is probed and an empty name is returned, the same value
    // as without OpenGL.
    if (!qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        return {};
    const QByteArray renderer = openGlRenderer();
    if (renderer.isEmpty() || isSoftwareRenderer(renderer)) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        qCInfo(lcSceneGraph).noquote() << "OpenGL renderer" << (renderer.isEmpty() ? QByteArray("none") : renderer)
                                       << "- the browser views draw in software";
    }
    return renderer;
}

} // namespace SceneGraph
