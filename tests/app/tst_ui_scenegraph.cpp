/*
 * Checks SceneGraph::isSoftwareRenderer against a table of OpenGL renderer strings, each row
 * giving a renderer name and whether it must count as a software rasteriser.
 */
#include "app/scenegraph.h"

#include <QTest>

// Which OpenGL renderers are software rasterisers: with those the browser views draw through Qt
// Quick's software renderer.
class SceneGraphTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void softwareRenderers_data();
    void softwareRenderers();
};

void SceneGraphTest::softwareRenderers_data()
{
    // The rows cover software rasterisers, one of them with a version suffix after its name,
    // hardware GPUs, and a virtual GPU whose string names a hardware GPU in parentheses, which
    // must still count as hardware.
    QTest::addColumn<QByteArray>("renderer");
    QTest::addColumn<bool>("software");
    QTest::newRow("Mesa llvmpipe") << QByteArray("llvmpipe (LLVM 15.0.6, 256 bits)") << true;
    QTest::newRow("Mesa softpipe") << QByteArray("softpipe") << true;
    QTest::newRow("old Mesa") << QByteArray("Software Rasterizer") << true;
    QTest::newRow("SwiftShader") << QByteArray("Google SwiftShader") << true;
    QTest::newRow("Intel") << QByteArray("Mesa Intel(R) UHD Graphics 620 (KBL GT2)") << false;
    QTest::newRow("AMD") << QByteArray("AMD Radeon RX 580 Series (radeonsi, polaris10, LLVM 15.0.6)") << false;
    QTest::newRow("NVIDIA") << QByteArray("NVIDIA GeForce GTX 1050/PCIe/SSE2") << false;
    QTest::newRow("virtual machine GPU") << QByteArray("virgl (Intel(R) UHD Graphics 630)") << false;
    // An empty renderer name must give false.
    QTest::newRow("no name") << QByteArray() << false;
}

void SceneGraphTest::softwareRenderers()
{
    QFETCH(QByteArray, renderer);
    QFETCH(bool, software);
    QCOMPARE(SceneGraph::isSoftwareRenderer(renderer), software);
}

QTEST_GUILESS_MAIN(SceneGraphTest)
#include "tst_ui_scenegraph.moc"
