#pragma once

#include <QApplication>

// The application object. An exception that escapes an event handler is shown in a
// message box with its text, and the event loop goes on.
class ZentrovaApplication : public QApplication
{
    Q_OBJECT

public:
    ZentrovaApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

private:
    void showException(const QString &message);
};
