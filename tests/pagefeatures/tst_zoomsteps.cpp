// The zoom levels that Ctrl+plus and Ctrl+minus step through.
#include "zoomsteps.h"

#include <QTest>

// Climbs the zoom levels from normal to the top and back down to the bottom, then tries factors
// that lie between levels or past either end. ZoomSteps::larger and ZoomSteps::smaller get nothing
// but a factor here, so the test carries the position itself by passing each result into the next
// call.
class TestZoomSteps : public QObject
{
    Q_OBJECT

private slots:
    void stepsUpAndDownLikeBrowsers();
    void stopsAtTheEnds();
    void factorsBetweenLevelsGoToTheNextOne_data();
    void factorsBetweenLevelsGoToTheNextOne();
};

void TestZoomSteps::stepsUpAndDownLikeBrowsers()
{
    const QList<double> up {1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0, 4.0, 5.0};
    double factor = ZoomSteps::normal;
    for (double expected : up) {
        factor = ZoomSteps::larger(factor);
        QCOMPARE(factor, expected);
    }
    // The climb left factor at 5.0, so the way down starts at 4.0. The thirds are written as
    // quotients because QCOMPARE allows doubles only a tiny relative difference.
    const QList<double> down {4.0, 3.0, 2.5, 2.0,  1.75,      1.5, 1.25,      1.1,
                              1.0, 0.9, 0.8, 0.75, 2.0 / 3.0, 0.5, 1.0 / 3.0, 0.25};
    for (double expected : down) {
        factor = ZoomSteps::smaller(factor);
        QCOMPARE(factor, expected);
    }
}

void TestZoomSteps::stopsAtTheEnds()
{
    QCOMPARE(ZoomSteps::larger(5.0), 5.0);
    QCOMPARE(ZoomSteps::smaller(0.25), 0.25);
}

void TestZoomSteps::factorsBetweenLevelsGoToTheNextOne_data()
{
    QTest::addColumn<double>("factor");
    QTest::addColumn<double>("larger");
    QTest::addColumn<double>("smaller");

    QTest::newRow("between 100% and 110% (mouse wheel)") << 1.05 << 1.1 << 1.0;
    // What the engine hands back for 110% after its float round trip.
    QTest::newRow("110% as the engine reports it") << 1.0999999 << 1.25 << 1.0;
    // 0.3333 counts as the level 1/3 itself, so larger skips on to 0.5.
    QTest::newRow("a third, rounded") << 0.3333 << 0.5 << 0.25;
    // Past an end, a step outwards keeps the factor: 6.0 is not pulled back to 5.0.
    QTest::newRow("above the top") << 6.0 << 6.0 << 5.0;
    QTest::newRow("below the bottom") << 0.1 << 0.25 << 0.1;
}

void TestZoomSteps::factorsBetweenLevelsGoToTheNextOne()
{
    QFETCH(double, factor);
    QFETCH(double, larger);
    QFETCH(double, smaller);
    QCOMPARE(ZoomSteps::larger(factor), larger);
    QCOMPARE(ZoomSteps::smaller(factor), smaller);
}

QTEST_APPLESS_MAIN(TestZoomSteps)
#include "tst_zoomsteps.moc"
