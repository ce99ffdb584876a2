#include "zentrovaapplication.h"

#include <QIcon>
#include <QMessageBox>

#include <exception>

ZentrovaApplication::ZentrovaApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Zentrova"));
    setApplicationDisplayName(QString());
    setDesktopFileName(QStringLiteral("zentrova"));
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/zentrova-%1.png").arg(size), QSize(size, size));
    setWindowIcon(icon);
}

bool ZentrovaApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        showException(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        showException(QStringLiteral("Unknown error"));
    }
    return false;
}

void ZentrovaApplication::showException(const QString &message)
{
    if (m_report) {
        m_report(message);
        return;
    }
    QMessageBox::critical(activeWindow(), applicationName(), message);
}
