/*
 * Sets the application's name, icon and Qt translations on construction, and wraps event delivery
 * so that an exception from an event handler becomes a message box and the event loop goes on. On
 * Windows the icon comes from the executable's resource, with the bundled PNG files as the
 * fallback; elsewhere the PNG files are used directly.
 */
#include "zentrovaapplication.h"

#include "apptexts.h"
#include "executableicon.h"
#include "qttranslations.h"

#include <QIcon>
#include <QImage>
#include <QMessageBox>
#include <QPixmap>

#include <exception>

namespace {
const int iconSizes[] = {16, 24, 32, 48, 64, 128, 256};

// A copy, so the image outlives the pixels it was read from.
[[maybe_unused]] QImage toImage(const ExecutableIcon::Image &image)
{
    // With no stride given, QImage expects rows aligned to 32 bits, which four-byte pixels meet
    // without padding: 16 pixels are 64 bytes.
    return QImage(reinterpret_cast<const uchar *>(image.pixels.data()), image.size, image.size,
                  QImage::Format_ARGB32_Premultiplied)
        .copy();
}

QIcon applicationIcon()
{
    QIcon icon;
#ifdef Q_OS_WIN
    // The executable's own icon resource, so the window matches Explorer and the taskbar.
    for (int size : iconSizes) {
        const ExecutableIcon::Image image = ExecutableIcon::load(L"MAINICON", size);
        // A size that could not be loaded has no pixels and is skipped; a single good one keeps
        // the PNG files out.
        if (!image.pixels.empty())
            icon.addPixmap(QPixmap::fromImage(toImage(image)));
    }
    if (!icon.isNull())
        return icon;
#endif
    for (int size : iconSizes)
        icon.addFile(QStringLiteral(":/icons/zentrova-%1.png").arg(size), QSize(size, size));
    return icon;
}
} // namespace

ZentrovaApplication::ZentrovaApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Zentrova"));
    setDesktopFileName(QStringLiteral("zentrova"));
    setWindowIcon(applicationIcon());
    (new QtTranslations(this))->install();
}

bool ZentrovaApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        showException(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        showException(AppTexts::unknownError());
    }
    return false;
}

void ZentrovaApplication::showException(const QString &message)
{
    // The box runs an event loop of its own, so events still pass through notify() while it is
    // open, and a further exception opens another box on top.
    QMessageBox::critical(activeWindow(), applicationName(), message);
}
