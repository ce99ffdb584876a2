// Which drawing path the browser takes, from what the platform says of its OpenGL and
// from Qt's own QT_QUICK_BACKEND when the user set it.
#include "renderpath.h"

#include <QTest>

using Path = RenderPath::Path;
// QTest keeps row values as QVariants, so the enum is registered as a metatype for
// addColumn<Path>() and QFETCH to handle it. The macro has to stand at global scope, before the
// first use of the type in the table.
Q_DECLARE_METATYPE(RenderPath::Path)

class TestRenderPath : public QObject
{
    Q_OBJECT

private slots:
    // QTest pairs this slot with decide() by the _data suffix: it runs first to fill the table,
    // then decide() runs once for each row. Renaming one without the other breaks the pairing.
    void decide_data();
    void decide();
};

void TestRenderPath::decide_data()
{
    // Rows stream their values in this column order and with exactly these types, and decide()
    // fetches them by these names.
    QTest::addColumn<QString>("quickBackend");
    QTest::addColumn<QByteArray>("renderer");
    QTest::addColumn<Path>("path");

    // Renderer strings as Mesa, the GPU vendors and Windows report them.
    QTest::newRow("llvmpipe") << QString() << QByteArray("llvmpipe (LLVM 15.0.6, 256 bits)")
                              << Path::Software;
    QTest::newRow("softpipe") << QString() << QByteArray("softpipe") << Path::Software;
    QTest::newRow("swrast") << QString() << QByteArray("Mesa X11 Software Rasterizer") << Path::Software;
    QTest::newRow("Windows fallback") << QString() << QByteArray("GDI Generic") << Path::Software;
    QTest::newRow("SwiftShader") << QString() << QByteArray("Google SwiftShader") << Path::Software;
    QTest::newRow("no OpenGL") << QString() << QByteArray() << Path::Software;
    // "Mesa" also stands in the swrast row, which expects Software, so that word alone can't
    // settle the path.
    QTest::newRow("Intel") << QString() << QByteArray("Mesa Intel(R) UHD Graphics 620 (KBL GT2)")
                           << Path::Hardware;
    // This name contains "LLVM 15.0.6" just as the llvmpipe row does, yet expects Hardware: a
    // match on "LLVM" alone would fail here.
    QTest::newRow("AMD") << QString()
                         << QByteArray("AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)")
                         << Path::Hardware;
    QTest::newRow("NVIDIA") << QString() << QByteArray("NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2")
                            << Path::Hardware;
    QTest::newRow("virtio GPU") << QString() << QByteArray("virgl (AMD Radeon RX 6600)") << Path::Hardware;
    // The user's word wins over the probe, either way.
    QTest::newRow("forced software") << QStringLiteral("software") << QByteArray("NVIDIA GeForce GTX 1060")
                                     << Path::Software;
    // The renderer is the same as in the llvmpipe row, so only the backend setting turns the
    // result from Software to Hardware.
    QTest::newRow("forced OpenGL") << QStringLiteral("rhi") << QByteArray("llvmpipe (LLVM 15.0.6, 256 bits)")
                                   << Path::Hardware;
    // The limit of the user's word: with no renderer reported, asking for "rhi" still ends in
    // Software.
    QTest::newRow("forced OpenGL, none there") << QStringLiteral("rhi") << QByteArray() << Path::Software;
}

void TestRenderPath::decide()
{
    QFETCH(QString, quickBackend);
    QFETCH(QByteArray, renderer);
    QFETCH(Path, path);
    QCOMPARE(RenderPath::decide(quickBackend, renderer), path);
}

// No application object is created: decide() is handed both of its inputs as arguments.
QTEST_APPLESS_MAIN(TestRenderPath)
#include "tst_renderpath.moc"
