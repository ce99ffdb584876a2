// The window takes its bounds and history from the settings file at creation and
// writes them back when asked to close; failures are shown and lose nothing.
#include "enginetestmain.h"
#include "historyitems.h"
#include "screengeometry.h"
#include "settingspath.h"
#include "windowmanagermarker.h"
#include "zentrovamain.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
// Clicks away every message box and keeps its text.
class MessageBoxCatcher : public QObject
{
public:
    // A modal box waits in an event loop of its own, where this timer still fires. The catcher
    // must therefore exist before the code that may show a box, or the test would hang there.
    MessageBoxCatcher()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // Looks every 50 ms, and only at the active modal widget; other modal windows are left
            // open.
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                // Read before accept, which lets the code that showed the box go on and destroy
                // it.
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

// Unlike a fixture with a window of its own, this one only looks after the file. Each test writes
// the file first and creates its window afterwards, since the window reads it at creation.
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
    void historyOfUnreadFileIsKept();
    void oneCoordinateAlone_data();
    void oneCoordinateAlone();
    void undecodableIdOpensAsItself();

private:
    void writeSettings(const QByteArray &bytes);
    QByteArray readSettings() const;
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
    // Some tests put a directory at this path, which QFile::remove can't delete.
    if (QFileInfo(m_file).isDir())
        QDir(m_file).removeRecursively();
    QFile::remove(m_file);
}

void TestWindowSettings::writeSettings(const QByteArray &bytes)
{
    // Opening for writing drops the old content, and without the Text flag the line ends reach the
    // file exactly as given. A failed check leaves only this helper, but is still recorded as a
    // failure of the running test.
    QFile f(m_file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), qint64(bytes.size()));
}

QByteArray TestWindowSettings::readSettings() const
{
    QFile f(m_file);
    // An unreadable file comes back as empty bytes, so the callers' checks on its content fail.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void TestWindowSettings::appliesStoredBoundsAndHistory()
{
    writeSettings(
        "[Form]\r\nTop=60\r\nLeft=70\r\nWidth=900\r\nHeight=500\r\n\r\n[Items]\r\nName=b,a,,c,\r\n\r\n");
    Tmain w(engineTestProfile(), engineTestReaper());
    // Each comma ends an item: "b,a,,c," holds four, the third of them empty, and the last comma
    // doesn't start a fifth.
    QCOMPARE(historyItems(w), QStringList({u"b"_s, u"a"_s, u""_s, u"c"_s}));
    QVERIFY(w.twlist->currentText().isEmpty());
    w.show();
    QVERIFY(EventWait::windowExposed(&w));
    ZTRY_COMPARE(ScreenGeometry::outerBounds(&w), QRect(70, 60, 900, 500));

    QVERIFY(w.close());
    QFile f(m_file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Compared byte for byte, so section order, line ends, the empty item and the last comma must
    // all survive a load and a save.
    QCOMPARE(
        f.readAll(),
        QByteArray(
            "[Form]\r\nTop=60\r\nLeft=70\r\nWidth=900\r\nHeight=500\r\n\r\n[Items]\r\nName=b,a,,c,\r\n\r\n"));
}

void TestWindowSettings::offScreenBoundsKeepSizeOnly()
{
    // A monitor that has since been unplugged.
    writeSettings("[Form]\r\nTop=-5000\r\nLeft=-9000\r\nWidth=700\r\nHeight=450\r\n");
    Tmain w(engineTestProfile(), engineTestReaper());
    w.show();
    QVERIFY(EventWait::windowExposed(&w));
    ZTRY_COMPARE(ScreenGeometry::outerBounds(&w).size(), QSize(700, 450));
    // Brought into the same pixels as outerBounds before the two are compared. Overlap is all that
    // is asked for, since the system picks the place.
    const QRect screen = ScreenGeometry::toScreenPixels(w.screen()->geometry(), w.screen());
    QVERIFY(screen.intersects(ScreenGeometry::outerBounds(&w)));
    w.close();
}

void TestWindowSettings::nonPositiveSizeGivesDesignedSize()
{
    // The position is good and only the size is not, so the window must still go to 30, 40.
    writeSettings("[Form]\r\nTop=40\r\nLeft=30\r\nWidth=0\r\nHeight=-3\r\n");
    Tmain w(engineTestProfile(), engineTestReaper());
    w.show();
    QVERIFY(EventWait::windowExposed(&w));
    QVERIFY2(passWindowManagerMarker(), "the window manager never showed the marker window");
    // The designed size is that of the client area, while a stored Width and Height mean the outer
    // rectangle.
    QCOMPARE(w.size(), QSize(783, 673));
    QCOMPARE(ScreenGeometry::outerBounds(&w).topLeft(), QPoint(30, 40));
    w.close();
}

void TestWindowSettings::unreadableFileIsReportedAndKept()
{
    QVERIFY(QDir().mkpath(m_file)); // exists, but can't be read as a file
    // Has to come before the window, which reports the failed read while it is being created.
    MessageBoxCatcher boxes;
    Tmain w(engineTestProfile(), engineTestReaper());
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY2(boxes.texts.at(0).contains(QDir::toNativeSeparators(m_file)), qPrintable(boxes.texts.at(0)));
    QVERIFY2(boxes.texts.at(0).contains(QStringLiteral("読み込めませんでした")),
             qPrintable(boxes.texts.at(0)));
    QCOMPARE(w.twlist->count(), 0);
    w.show();
    QVERIFY(EventWait::windowExposed(&w));
    QCOMPARE(w.size(), QSize(783, 673));

    // Gives the window a history it can't save, so that the second message is about a real loss.
    w.twlist->addItem(QStringLiteral("x"));
    QVERIFY(w.close()); // the window still closes
    QCOMPARE(boxes.texts.size(), 2);
    QVERIFY2(boxes.texts.at(1).contains(QStringLiteral("保存しませんでした")), qPrintable(boxes.texts.at(1)));
    QVERIFY(QFileInfo(m_file).isDir());
}

// Unreadable at start, readable by the close: the stored history is not wiped.
void TestWindowSettings::historyOfUnreadFileIsKept()
{
    QVERIFY(QDir().mkpath(m_file));
    MessageBoxCatcher boxes;
    Tmain w(engineTestProfile(), engineTestReaper());
    QCOMPARE(boxes.texts.size(), 1);
    // From here on the path holds a proper file that the window has never read; its own list is
    // still empty.
    QVERIFY(QDir(m_file).removeRecursively());
    writeSettings("[Mine]\r\nkeep=me\r\n\r\n[Items]\r\nName=s1,,s2,\r\n\r\n");

    // One ID is new and one is already stored. At the save x goes behind the stored items and s2
    // isn't repeated, so "s1,,s2," becomes "s1,,s2,x,".
    for (const QString &id : {QStringLiteral("x"), QStringLiteral("s2")}) {
        w.twlist->setEditText(id);
        w.Button1->click();
    }
    QVERIFY(w.close());
    QCOMPARE(boxes.texts.size(), 1);
    const QByteArray saved = readSettings();
    // The foreign section stays in front, and [Form], which the file didn't have, follows at the
    // end. The comparison stops at "Top=" because the values depend on where the system placed the
    // window.
    QVERIFY2(saved.startsWith("[Mine]\r\nkeep=me\r\n\r\n[Items]\r\nName=s1,,s2,x,\r\n\r\n[Form]\r\nTop="),
             saved.constData());
}

// Top or Left stored alone moves the window on that axis; the system places it on
// the other, and a coordinate off every screen is not used.
void TestWindowSettings::oneCoordinateAlone_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("left"); // -1: where the system put it
    QTest::addColumn<int>("top");

    QTest::newRow("Left alone") << QByteArray("Left=500") << 500 << -1;
    QTest::newRow("Top alone") << QByteArray("Top=300") << -1 << 300;
    QTest::newRow("Left off every screen") << QByteArray("Left=-9000") << -1 << -1;
}

void TestWindowSettings::oneCoordinateAlone()
{
    QFETCH(QByteArray, stored);
    QFETCH(int, left);
    QFETCH(int, top);

    QPoint placed;
    {
        // A window without stored bounds shows where the system places one. It is gone before the
        // next is created, so that it can't influence that one's place; what its close stored is
        // overwritten below.
        Tmain plain(engineTestProfile(), engineTestReaper());
        plain.show();
        QVERIFY(EventWait::windowExposed(&plain));
        // Until the frame is there, the outer position isn't final.
        ZTRY_VERIFY(plain.frameGeometry() != plain.geometry());
        placed = ScreenGeometry::outerBounds(&plain).topLeft();
        plain.close();
    }
    // Fills each -1 from the observed place: with the system choosing 10, 20, "Left alone" expects
    // 500, 20.
    const QPoint wanted(left < 0 ? placed.x() : left, top < 0 ? placed.y() : top);
    // If the system's own place were already the wanted one, the test would pass without the
    // stored value being used. In the last row both are -1 and equality is intended.
    QVERIFY2(wanted != placed || (left < 0 && top < 0), "the system placed the window there itself");

    writeSettings("[Form]\r\n" + stored + "\r\n");
    Tmain w(engineTestProfile(), engineTestReaper());
    w.show();
    QVERIFY(EventWait::windowExposed(&w));
    ZTRY_COMPARE(ScreenGeometry::outerBounds(&w).topLeft(), wanted);
    // Nothing the window manager still had to do moves it again.
    QVERIFY2(passWindowManagerMarker(), "the window manager never showed the marker window");
    QCOMPARE(ScreenGeometry::outerBounds(&w).topLeft(), wanted);
    QCOMPARE(w.size(), QSize(783, 673));

    QVERIFY(w.close());
    const QByteArray saved = readSettings();
    // The close stores both coordinates, also the one the file didn't have.
    QVERIFY2(saved.contains(QStringLiteral("Top=%1\r\n").arg(wanted.y()).toLatin1()), saved.constData());
    QVERIFY2(saved.contains(QStringLiteral("Left=%1\r\n").arg(wanted.x()).toLatin1()), saved.constData());
}

// An ID whose bytes the code page can't decode is picked and opened again: it
// equals its entry, so the list keeps one of it, and the file keeps its bytes.
void TestWindowSettings::undecodableIdOpensAsItself()
{
    writeSettings("[Items]\r\nName=caf\xE9,\x93\xFA\x96\x7B,\r\n\r\n");
    Tmain w(engineTestProfile(), engineTestReaper());
    QCOMPARE(w.twlist->count(), 2);
    w.show();
    QVERIFY(EventWait::windowExposed(&w));
    w.activateWindow();
    w.twlist->setFocus();
    ZTRY_VERIFY(w.twlist->hasFocus());
    // The first Down goes from no selection to entry 0, the second to entry 1. An opened ID that
    // didn't equal its entry would be added as a new one, and the count would become 3.
    for (int entry = 0; entry < 2; ++entry) {
        QTest::keyClick(w.twlist, Qt::Key_Down);
        QCOMPARE(w.twlist->currentIndex(), entry);
        QTest::keyClick(w.twlist, Qt::Key_Return);
        QCOMPARE(w.twlist->count(), 2);
    }

    QVERIFY(w.close());
    const QByteArray saved = readSettings();
    // On failure the bytes are printed as hex, since they may not be readable as text.
    QVERIFY2(saved.contains("[Items]\r\nName=caf\xE9,\x93\xFA\x96\x7B,\r\n"), saved.toHex().constData());
}

ZENTROVA_ENGINE_TEST_MAIN(TestWindowSettings)
#include "tst_windowsettings.moc"
