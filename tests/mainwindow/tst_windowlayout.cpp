// The window as designed: control rectangles, captions, keys and scaling with DPI.
#include "enginetestmain.h"
#include "screengeometry.h"
#include "settingspath.h"
#include "tedgebrowser.h"
#include "zentrovamain.h"

#include <QComboBox>
#include <QCompleter>
#include <QCoreApplication>
#include <QFile>
#include <QFontInfo>
#include <QGroupBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>

#include <memory>

namespace {
// What the X server says about a window, in its own pixels.
QString xQuery(const QString &program, const QStringList &args)
{
    // Both waits share one limit: waitForFinished covers at most five seconds and its result isn't
    // looked at. A program that is not installed, or is too slow, therefore gives back what it
    // printed so far, possibly nothing, and the caller's own check has to catch that.
    QProcess p;
    p.start(program, args);
    p.waitForFinished(5000);
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

int xwininfoField(const QString &info, const QString &field)
{
    // The field is matched literally and case-sensitively, and the first hit counts: "Width: 783"
    // gives 783, while "Border width: 0" doesn't match. With no match the capture is empty and
    // toInt returns 0, so a missing field looks the same as a real zero.
    const QRegularExpression re(QStringLiteral("%1:\\s+(-?\\d+)").arg(QRegularExpression::escape(field)));
    return re.match(info).captured(1).toInt();
}
} // namespace

class TestWindowLayout : public QObject
{
    Q_OBJECT

public:
    explicit TestWindowLayout(FakeTwitch *site)
        : m_site(site)
    { }

private slots:
    void init();
    void cleanup();
    void controlsAsDesigned();
    void rectangles_data();
    void rectangles();
    void scalesWithDpi();

private:
    FakeTwitch *m_site;
    std::unique_ptr<Tmain> m_window;
};

// Every test, and every row, starts from a main window of its own, on screen.
void TestWindowLayout::init()
{
    // Removed before the window is created, because bounds left in it would replace the designed
    // size that these tests measure.
    QFile::remove(settingsFilePath());
    m_window = std::make_unique<Tmain>(engineTestProfile(), engineTestReaper());
    m_window->show();
    QVERIFY2(EventWait::windowExposed(m_window.get()), "the main window was not exposed");
}

void TestWindowLayout::cleanup()
{
    // Still null when init never got as far as creating the window.
    if (m_window)
        m_window->close();
    m_window.reset();
    // Last, because closing the window writes the file again.
    QFile::remove(settingsFilePath());
}

void TestWindowLayout::controlsAsDesigned()
{
    Tmain *w = m_window.get();
    QCOMPARE(w->windowTitle(), QStringLiteral("Zentrova"));
    QCOMPARE(w->GroupBox1->title(), QStringLiteral("TwitchID入力欄"));
    QCOMPARE(w->Button1->text(), QStringLiteral("開く(&O)"));
    QCOMPARE(w->Button2->text(), QStringLiteral("戻る(&B)"));
    QVERIFY(!w->Button1->isDefault() && !w->Button1->autoDefault());
    QVERIFY(!w->Button2->isDefault() && !w->Button2->autoDefault());
    QCOMPARE(w->backgroundRole(), QPalette::Button);

    // Tahoma where it exists, else fontconfig's nearest sans; 8 pt at 96 ppi is 11 px.
    QCOMPARE(w->font().pixelSize(), 11);
    QCOMPARE(w->twlist->font().pixelSize(), 11);

    QVERIFY(w->twlist->isEditable());
    QCOMPARE(w->twlist->maxVisibleItems(), 8);
    // The combo box adds nothing by itself on Enter; entries get in only through code that adds
    // them.
    QCOMPARE(w->twlist->insertPolicy(), QComboBox::NoInsert);
    QCOMPARE(w->twlist->completer()->completionMode(), QCompleter::InlineCompletion);
    QCOMPARE(w->twlist->completer()->caseSensitivity(), Qt::CaseInsensitive);
    QVERIFY(w->twlist->currentText().isEmpty());

    // Tab order: entry, Open, Back, browser.
    QCOMPARE(w->twlist->nextInFocusChain()->window(), static_cast<QWidget *>(w));
    // Follows the focus chain on from the entry box. Widgets that take no focus are stepped over,
    // and so are the combo box's own children such as its line edit, which would otherwise show up
    // as an extra stop between the entry and Open.
    QWidget *after = w->twlist;
    const QList<QWidget *> order {w->Button1, w->Button2};
    for (QWidget *expected : order) {
        do
            after = after->nextInFocusChain();
        while (after->focusPolicy() == Qt::NoFocus || after->parentWidget() == w->twlist);
        QCOMPARE(after, expected);
    }
}

void TestWindowLayout::rectangles_data()
{
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QRect>("group");
    QTest::addColumn<QRect>("open");
    QTest::addColumn<QRect>("back");
    QTest::addColumn<int>("entryWidth");
    QTest::addColumn<QRect>("browser");

    // The buttons hang on the right edge: 783 - 2 - 75 = 706 for Back, 706 - 88 = 618 for Open.
    // The entry starts at 2 and fills up to Open, 618 - 2 = 616, and the browser gets the height
    // below the group, 673 - 41 = 632.
    QTest::newRow("designed") << QSize(783, 673) << QRect(0, 0, 783, 41) << QRect(618, 15, 88, 24)
                              << QRect(706, 15, 75, 24) << 616 << QRect(0, 41, 783, 632);
    // 200 wider moves both buttons by 200 and widens the entry by 200, to 816; the browser is 500
    // - 41 = 459 high.
    QTest::newRow("wider and lower") << QSize(983, 500) << QRect(0, 0, 983, 41) << QRect(818, 15, 88, 24)
                                     << QRect(906, 15, 75, 24) << 816 << QRect(0, 41, 983, 459);
    // 283 narrower: Open goes to 618 - 283 = 335 and the entry shrinks to 616 - 283 = 333.
    QTest::newRow("narrower and taller") << QSize(500, 700) << QRect(0, 0, 500, 41) << QRect(335, 15, 88, 24)
                                         << QRect(423, 15, 75, 24) << 333 << QRect(0, 41, 500, 659);
}

void TestWindowLayout::rectangles()
{
    QFETCH(QSize, client);
    QFETCH(QRect, group);
    QFETCH(QRect, open);
    QFETCH(QRect, back);
    QFETCH(int, entryWidth);
    QFETCH(QRect, browser);

    Tmain *w = m_window.get();
    // The "designed" row is not resized when the window already has that size, so it checks the
    // size the window came up with. The other rows must wait, as a resize of a shown window can
    // take effect later.
    if (client != w->size()) {
        w->resize(client);
        ZTRY_COMPARE(w->size(), client);
    }
    ZTRY_COMPARE(w->GroupBox1->geometry(), group);
    QCOMPARE(w->Button1->geometry(), open);
    QCOMPARE(w->Button2->geometry(), back);
    // Like the buttons, the entry is measured inside the group box, whereas the browser's
    // rectangle below is relative to the window.
    QCOMPARE(w->twlist->geometry().topLeft(), QPoint(2, 15));
    QCOMPARE(w->twlist->width(), entryWidth);
    // The height is left open because it can vary with font and style; at most 24 from 15 ends at
    // 39, still inside the 41 of the group.
    QVERIFY(w->twlist->height() > 0 && w->twlist->height() <= 24);
    QCOMPARE(w->twview->geometry(), browser);
}

void TestWindowLayout::scalesWithDpi()
{
    // Runs at whatever Xft.dpi the X server was given (the test suite runs it at 96 and
    // at 144): the window must be its design size times dpi/96 in real pixels.
    const QRegularExpression dpiLine(QStringLiteral("Xft\\.dpi:\\s*(\\d+)"));
    // Without a match this is 0, which the next check reports.
    const int dpi =
        dpiLine.match(xQuery(QStringLiteral("xrdb"), {QStringLiteral("-query")})).captured(1).toInt();
    QVERIFY2(dpi > 0, "no Xft.dpi on this display");
    // At 144 this is 1.5, so the designed width 783 becomes 1174.5. Half pixels like that one are
    // why the size checks below allow a difference of 1.
    const qreal scale = dpi / 96.0;

    Tmain *w = m_window.get();
    QCOMPARE(w->devicePixelRatio(), scale);
    // The window manager frames the window some time after it maps.
    ZTRY_VERIFY(w->frameGeometry() != w->geometry());

    const QString id = QString::number(w->winId());
    const QString info = xQuery(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
    QVERIFY(qAbs(xwininfoField(info, QStringLiteral("Width")) - 783 * scale) <= 1);
    QVERIFY(qAbs(xwininfoField(info, QStringLiteral("Height")) - 673 * scale) <= 1);
    QVERIFY(qAbs(w->Button1->width() * w->devicePixelRatio() - 88 * scale) <= 1);

    // Saved bounds are the outer rectangle in real pixels, frame included.
    const QStringList extents =
        xQuery(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_FRAME_EXTENTS")})
            .section(QLatin1Char('='), 1)
            .split(QLatin1Char(','));
    // The property lists left, right, top and bottom. If it isn't set, xprop's answer has no "=",
    // the split gives a single empty string, and this check stops the test before the indexing
    // below.
    QCOMPARE(extents.size(), 4);
    const int frameWidth = extents.at(0).trimmed().toInt() + extents.at(1).trimmed().toInt();
    const int frameHeight = extents.at(2).trimmed().toInt() + extents.at(3).trimmed().toInt();
    // xwininfo measures the client area without the frame, so the frame's two sides are added
    // before comparing: a client 783 wide with borders of 1 and 1 must give an outer width of 785.
    const QRect outer = ScreenGeometry::outerBounds(w);
    QVERIFY2(qAbs(outer.width() - (xwininfoField(info, QStringLiteral("Width")) + frameWidth)) <= 1,
             qPrintable(QStringLiteral("outer width %1").arg(outer.width())));
    QVERIFY2(qAbs(outer.height() - (xwininfoField(info, QStringLiteral("Height")) + frameHeight)) <= 1,
             qPrintable(QStringLiteral("outer height %1").arg(outer.height())));
}

ZENTROVA_ENGINE_TEST_MAIN(TestWindowLayout)
#include "tst_windowlayout.moc"
