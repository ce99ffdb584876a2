#pragma once

#include <QSet>
#include <QString>

// The folder downloads are saved into, and the names in it that running downloads have
// claimed. A download is written under a temporary name beside its final one and only
// renamed when complete, so the final name never holds a partial file; the rename never
// replaces a file that got there meanwhile. Needs no widget and no engine.
class DownloadFolder
{
public:
    struct Reservation {
        QString finalName; // file name only
        QString tempName;  // file name only, what the engine is told to write
        bool isValid() const { return !finalName.isEmpty() && !tempName.isEmpty(); }
    };

    explicit DownloadFolder(const QString &path);

    QString path() const { return m_path; }
    QString filePath(const QString &name) const;

    // The temporary name of a download whose final name is name.
    static QString tempNameFor(const QString &name);
    // The engine writes under its own ".download" suffix until it has all the data.
    static QString engineTempNameFor(const QString &name);

    // Claims a free final name for the server's suggestion (made safe first) and the
    // temporary name beside it. Fails (invalid) only if the folder can't be created.
    Reservation reserve(const QString &suggested, QString *error = nullptr);
    // Moves the complete temporary file to its final name, or to the next free one if
    // that name got taken meanwhile. Returns the final path, or empty with an error.
    QString finish(const Reservation &reservation, QString *error);
    // Removes what a failed or cancelled download left and frees its names.
    void abandon(const Reservation &reservation);

private:
    bool taken(const QString &name) const;

    QString m_path;
    QSet<QString> m_reserved;
};
