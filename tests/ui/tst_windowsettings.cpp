// The window takes its bounds and history from the settings file at creation and
// writes them back when asked to close; failures are shown and lose nothing.
#include "settings/settingspath.h"
#include "tests/support/enginetestmain.h"
#include "tests/ui/historyitems.h"
#include "ui/windowbounds.h"
#include "ui/zentrovamain.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include <memory>

namespace {
// Clicks away every message box and keeps its text.
class MessageBoxCatcher : public QObject
{
public:
    MessageBoxCatcher()
    {
        // A modal box blocks its caller in a nested event loop, where this timer still fires, so
        // the box is closed from inside that loop.
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                texts << box->text();
                box->accept();
            }
        });
        m_timer.start(50);
    }
    QStringList texts;

private:
    QTimer m_timer;
};

} // namespace

class TestWindowSettings : public QObject
{
    Q_OBJECT

public:
    explicit TestWindowSettings(FakeTwitch *site)
        : m_site(site)
    { }

private slots:
    void init();
    void cleanup();
    void appliesStoredBoundsAndHistory();
    void offScreenBoundsKeepSizeOnly();
    void nonPositiveSizeGivesDesignedSize();
    void unreadableFileIsReportedAndKept();

private:
    void writeSettings(const QByteArray &bytes);
    FakeTwitch *m_site;
    QString m_file;
};

void TestWindowSettings::init()
{
    m_file = settingsFilePath();
    QFile::remove(m_file);
}

void TestWindowSettings::cleanup()
{
    // unreadableFileIsReportedAndKept leaves a directory at this path, which QFile::remove can't
    // delete.
    if (QFileInfo(m_file).isDir())
        QDir(m_file).removeRecursively();
    QFile::remove(m_file);
}

void TestWindowSettings::writeSettings(const QByteArray &bytes)
{
    QFile f(m_file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), qint64(bytes.size()));
}

void TestWindowSettings::appliesStoredBoundsAndHistory()
{
    // Each name ends with a comma, so "b,a,,c," holds four items, the third of them empty, and the
    // last comma adds no fifth.
    writeSettings(
        "[Form]\r\nTop=60\r\nLeft=70\r\nWidth=900\r\nHeight=500\r\n\r\n[Items]\r\nName=b,a,,c,\r\n\r\n");
    Tmain w;
    QCOMPARE(historyItems(w), QStringList({"b", "a", "", "c"}));
    QVERIFY(w.twlist->currentText().isEmpty());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The file's Top=60 and Left=70 become x=70, y=60. The comparison is retried because the
    // window manager may place the window after it is exposed.
    QTRY_COMPARE(WindowBounds::outerBounds(&w), QRect(70, 60, 900, 500));

    // Nothing was changed, so closing must write back the same bytes, including CRLF line ends,
    // the empty item and the final blank line.
    QVERIFY(w.close());
    QFile f(m_file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(
        f.readAll(),
        QByteArray(
            "[Form]\r\nTop=60\r\nLeft=70\r\nWidth=900\r\nHeight=500\r\n\r\n[Items]\r\nName=b,a,,c,\r\n\r\n"));
}

void TestWindowSettings::offScreenBoundsKeepSizeOnly()
{
    // A monitor that has since been unplugged.
    writeSettings("[Form]\r\nTop=-5000\r\nLeft=-9000\r\nWidth=700\r\nHeight=450\r\n");
    Tmain w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTRY_COMPARE(WindowBounds::outerBounds(&w).size(), QSize(700, 450));
    // Where the window lands is left open; it only has to overlap its screen, with both rectangles
    // in screen pixels.
    const QRect screen = WindowBounds::toScreenPixels(w.screen()->geometry(), w.screen());
    QVERIFY(screen.intersects(WindowBounds::outerBounds(&w)));
    w.close();
}

void TestWindowSettings::nonPositiveSizeGivesDesignedSize()
{
    writeSettings("[Form]\r\nTop=40\r\nLeft=30\r\nWidth=0\r\nHeight=-3\r\n");
    Tmain w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // A fixed wait lets a late move or resize arrive, since the plain comparisons below look only
    // once.
    QTest::qWait(200);
    // The designed size is that of the window's content, without the frame, while the stored
    // position, still honoured here, is that of the outer bounds.
    QCOMPARE(w.size(), QSize(783, 673));
    QCOMPARE(WindowBounds::outerBounds(&w).topLeft(), QPoint(30, 40));
    w.close();
}

void TestWindowSettings::unreadableFileIsReportedAndKept()
{
    QVERIFY(QDir().mkpath(m_file)); // exists, but can't be read as a file
    // Must exist before the window: Tmain's constructor reports the unreadable file in a box, and
    // without the catcher it would wait there for a click.
    MessageBoxCatcher boxes;
    Tmain w;
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY2(boxes.texts.at(0).contains(QDir::toNativeSeparators(m_file)), qPrintable(boxes.texts.at(0)));
    QCOMPARE(w.twlist->count(), 0);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.size(), QSize(783, 673));

    // Gives the window history that it can't save, so closing brings up the second box, and the
    // directory must still be in place afterwards.
    w.twlist->addItem(QStringLiteral("x"));
    QVERIFY(w.close()); // the window still closes
    QCOMPARE(boxes.texts.size(), 2);
    QVERIFY(QFileInfo(m_file).isDir());
}

ZENTROVA_ENGINE_TEST_MAIN(TestWindowSettings)
#include "tst_windowsettings.moc"
