#pragma once

#include <QApplication>

#include <functional>

// The application object. An exception that escapes an event handler is shown in a
// message box with its text, and the event loop goes on.
class ZentrovaApplication : public QApplication
{
    Q_OBJECT

public:
    using ErrorReport = std::function<void(const QString &message)>;

    ZentrovaApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // Replaces the message box, for tests that can't click one away.
    void setErrorReport(ErrorReport report) { m_report = std::move(report); }
    void showException(const QString &message);

private:
    ErrorReport m_report;
};
