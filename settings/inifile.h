#pragma once

#include "inicodec.h"
#include "inidocument.h"

#include <QString>

// One settings file for the length of one load or one save: reads the whole
// file, edits happen in document(), updateFile() writes it all back in the
// encoding it was read in.
class IniFile
{
public:
    explicit IniFile(const QString &fileName);

    // A missing file is no error: the content is simply empty.
    // False when the file exists but can't be read, with the system's reason in *error.
    bool load(QString *error);

    IniDocument &document();
    const IniDocument &document() const;

    // Replaces the file only once the new content is completely written, so a
    // failure leaves the old file as it was. Where no temporary file can be made
    // beside it (a folder the user may not create files in), the file is
    // overwritten in place instead, and its previous bytes are put back if that
    // write fails part-way. Refuses after a failed load(), which would otherwise
    // replace a file whose content was never seen. On failure, *error holds the
    // system's reason.
    bool updateFile(QString *error);

    QString fileName() const;
    // May change to Utf8Bom in updateFile() when the system code page can't hold the text.
    IniEncoding encoding() const;

private:
    bool writeInPlace(const QByteArray &bytes, QString *error) const;

    QString m_fileName;
    IniDocument m_document;
    IniEncoding m_encoding = IniEncoding::System;
    bool m_loadFailed = false;
};
