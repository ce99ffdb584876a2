// The application object's error report: an exception from an event handler is
// shown with its text and the program carries on.
#include "eventwait.h"
#include "zentrovaapplication.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <stdexcept>

class TestApplication : public QObject
{
    Q_OBJECT

private slots:
    void handlerExceptionIsReportedAndLoopGoesOn();
};

void TestApplication::handlerExceptionIsReportedAndLoopGoesOn()
{
    auto *app = static_cast<ZentrovaApplication *>(QCoreApplication::instance());
    QStringList reports;
    app->setErrorReport([&](const QString &message) { reports << message; });

    QPushButton failing(QStringLiteral("fail"));
    int clicks = 0;
    QObject::connect(&failing, &QPushButton::clicked, [&] {
        ++clicks;
        throw std::runtime_error("Failed to create Edge browser control");
    });
    failing.show();
    QVERIFY(EventWait::windowExposed(&failing));

    QTest::mouseClick(&failing, Qt::LeftButton);
    QCOMPARE(reports, QStringList {QStringLiteral("Failed to create Edge browser control")});

    // The loop still delivers events, and the same handler can fail again.
    bool timerRan = false;
    QTimer::singleShot(0, [&] { timerRan = true; });
    QTRY_VERIFY(timerRan);
    QTest::mouseClick(&failing, Qt::LeftButton);
    QCOMPARE(clicks, 2);
    QCOMPARE(reports.size(), 2);
}

int main(int argc, char *argv[])
{
    ZentrovaApplication app(argc, argv);
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_application.moc"
