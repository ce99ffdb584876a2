#include "downloadfolder.h"

#include "downloadname.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {
const QString tempSuffix = QStringLiteral(".crdownload");
const QString engineSuffix = QStringLiteral(".download");

enum class MoveResult { Moved, TargetExists, Failed };

bool entryExists(const QString &path)
{
    // A dangling symbolic link still occupies the name.
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}

// Renames without ever replacing the target, also against another process that creates
// it at the same moment. QFile::rename checks first and may fall back to copying over a
// file that appeared in between.
MoveResult moveNoReplace(const QString &from, const QString &to, QString *error)
{
#ifdef Q_OS_LINUX
    const QByteArray src = QFile::encodeName(from);
    const QByteArray dst = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, src.constData(), AT_FDCWD, dst.constData(), RENAME_NOREPLACE) == 0)
        return MoveResult::Moved;
    if (errno == EEXIST)
        return MoveResult::TargetExists;
    if (errno == EINVAL || errno == ENOSYS) {
        // A file system without that flag: a hard link fails the same way on an existing name.
        if (::link(src.constData(), dst.constData()) == 0) {
            ::unlink(src.constData());
            return MoveResult::Moved;
        }
        if (errno == EEXIST)
            return MoveResult::TargetExists;
    }
    *error = QString::fromLocal8Bit(std::strerror(errno));
    return MoveResult::Failed;
#else
    if (entryExists(to))
        return MoveResult::TargetExists;
    QFile file(from);
    if (file.rename(to))
        return MoveResult::Moved;
    *error = file.errorString();
    return entryExists(to) ? MoveResult::TargetExists : MoveResult::Failed;
#endif
}
} // namespace

DownloadFolder::DownloadFolder(const QString &path)
    : m_path(path)
{ }

QString DownloadFolder::filePath(const QString &name) const
{
    return QDir(m_path).filePath(name);
}

QString DownloadFolder::tempNameFor(const QString &name)
{
    return name + tempSuffix;
}

QString DownloadFolder::engineTempNameFor(const QString &name)
{
    return tempNameFor(name) + engineSuffix;
}

bool DownloadFolder::taken(const QString &name) const
{
    return m_reserved.contains(name) || entryExists(filePath(name)) ||
        entryExists(filePath(tempNameFor(name))) || entryExists(filePath(engineTempNameFor(name)));
}

DownloadFolder::Reservation DownloadFolder::reserve(const QString &suggested, QString *error)
{
    if (!QDir().mkpath(m_path)) {
        if (error)
            *error = QDir::toNativeSeparators(m_path);
        return {};
    }
    const QString name =
        DownloadName::unique(DownloadName::safe(suggested), [this](const QString &n) { return taken(n); });
    m_reserved.insert(name);
    return {name, tempNameFor(name)};
}

QString DownloadFolder::finish(const Reservation &reservation, QString *error)
{
    QString name = reservation.finalName;
    const QString temp = filePath(reservation.tempName);
    // Each round takes a name that was free a moment ago; a few rounds cover any race.
    for (int attempt = 0; attempt < 16; ++attempt) {
        switch (moveNoReplace(temp, filePath(name), error)) {
        case MoveResult::Moved:
            m_reserved.remove(reservation.finalName);
            return filePath(name);
        case MoveResult::TargetExists:
            // Someone else took the name while the download ran: the next free one.
            name = DownloadName::unique(reservation.finalName, [this](const QString &n) { return taken(n); });
            break;
        case MoveResult::Failed:
            abandon(reservation);
            return QString();
        }
    }
    *error = QDir::toNativeSeparators(filePath(name));
    abandon(reservation);
    return QString();
}

void DownloadFolder::abandon(const Reservation &reservation)
{
    if (!reservation.isValid())
        return;
    QFile::remove(filePath(reservation.tempName));
    QFile::remove(filePath(reservation.tempName + engineSuffix));
    m_reserved.remove(reservation.finalName);
}
