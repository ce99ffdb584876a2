// The application object's error report: an exception from an event handler is
// shown with its text and the program carries on.
#include "eventwait.h"
#include "zentrovaapplication.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <stdexcept>

namespace {
// Reads each message box as it shows and closes it, as the user would.
class MessageBoxReader : public QObject
{
public:
    QStringList titles;
    QStringList texts;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *box = qobject_cast<QMessageBox *>(watched);
        if (box && event->type() == QEvent::Show) {
            titles << box->windowTitle();
            texts << box->text();
            QTimer::singleShot(0, box, [box] { box->button(QMessageBox::Ok)->click(); });
        }
        return false;
    }
};
} // namespace

class TestApplication : public QObject
{
    Q_OBJECT

private slots:
    void handlerExceptionIsReportedAndLoopGoesOn();
};

void TestApplication::handlerExceptionIsReportedAndLoopGoesOn()
{
    MessageBoxReader reports;
    qApp->installEventFilter(&reports);

    QPushButton failing(QStringLiteral("fail"));
    int clicks = 0;
    QObject::connect(&failing, &QPushButton::clicked, [&] {
        ++clicks;
        throw std::runtime_error("Failed to create Edge browser control");
    });
    failing.show();
    QVERIFY(EventWait::windowExposed(&failing));

    QTest::mouseClick(&failing, Qt::LeftButton);
    QCOMPARE(reports.texts, QStringList {QStringLiteral("Failed to create Edge browser control")});
    QCOMPARE(reports.titles, QStringList {QStringLiteral("Zentrova")});

    // The loop still delivers events, and the same handler can fail again.
    bool timerRan = false;
    QTimer::singleShot(0, [&] { timerRan = true; });
    QTRY_VERIFY(timerRan);
    QTest::mouseClick(&failing, Qt::LeftButton);
    QCOMPARE(clicks, 2);
    QCOMPARE(reports.texts.size(), 2);
    qApp->removeEventFilter(&reports);
}

int main(int argc, char *argv[])
{
    ZentrovaApplication app(argc, argv);
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_application.moc"
