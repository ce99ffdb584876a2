/*
 * Loads and saves the window bounds and the ID history as entries of one INI file. Saving starts
 * from a fresh load of the file: the bounds that are set and the merged history go into that
 * document, and updateFile() then writes it back. A failed load ends either function early, with
 * fail() filling in the message.
 */
#include "formsettings.h"

#include "settingstexts.h"

#include "historyvalue.h"
#include "inifile.h"

#include <QDir>

namespace {
const QString formSection = QStringLiteral("Form");
const QString itemsSection = QStringLiteral("Items");

// A missing key reads as an empty string, which parseIniInteger rejects, so missing, malformed and
// out-of-range values all come back as nullopt.
std::optional<int> readBound(const IniDocument &ini, const QString &key)
{
    int value = 0;
    if (!parseIniInteger(ini.readString(formSection, key, QString()), &value))
        return std::nullopt;
    return value;
}

bool fail(QString *error, const QString &message, const QString &fileName, const QString &reason)
{
    // The two-argument arg() fills both places in one pass, so a "%2" inside the file name is left
    // alone.
    if (error)
        *error = message.arg(QDir::toNativeSeparators(fileName), reason);
    return false;
}

// Stored A,B,A,C with items B,D and removed A gives B,C,D. Removal comes first, so an ID in both
// lists ends up appended again.
QStringList mergedHistory(QStringList stored, const QStringList &items, const QStringList &removed)
{
    for (const QString &id : removed)
        stored.removeAll(id);
    for (const QString &id : items) {
        // Exact comparison, as Open uses to keep an ID out of the list twice.
        if (!stored.contains(id, Qt::CaseSensitive))
            stored.append(id);
    }
    return stored;
}

// An unset bound writes nothing, which leaves the file's earlier value in place.
void writeBound(IniDocument &ini, const QString &key, const std::optional<int> &value)
{
    if (value)
        ini.writeInteger(formSection, key, *value);
}
} // namespace

bool loadFormSettings(const QString &fileName, FormSettings *out, QString *error)
{
    *out = FormSettings();
    IniFile file(fileName);
    QString reason;
    if (!file.load(&reason))
        return fail(error, SettingsTexts::notLoaded(), fileName, reason);
    const IniDocument &ini = file.document();
    out->bounds.top = readBound(ini, QStringLiteral("Top"));
    out->bounds.left = readBound(ini, QStringLiteral("Left"));
    out->bounds.width = readBound(ini, QStringLiteral("Width"));
    out->bounds.height = readBound(ini, QStringLiteral("Height"));
    out->items = decodeHistory(ini.readString(itemsSection, QStringLiteral("Name"), QString()));
    return true;
}

bool saveFormSettings(const QString &fileName, const FormSettings &settings, QString *error,
                      const QStringList &removed)
{
    IniFile file(fileName);
    QString reason;
    if (!file.load(&reason)) {
        return fail(error, SettingsTexts::notSavedUnreadable(), fileName, reason);
    }
    IniDocument &ini = file.document();
    writeBound(ini, QStringLiteral("Top"), settings.bounds.top);
    writeBound(ini, QStringLiteral("Left"), settings.bounds.left);
    writeBound(ini, QStringLiteral("Width"), settings.bounds.width);
    writeBound(ini, QStringLiteral("Height"), settings.bounds.height);
    const QString stored = ini.readString(itemsSection, QStringLiteral("Name"), QString());
    const QStringList items = mergedHistory(decodeHistory(stored), settings.items, removed);
    ini.writeString(itemsSection, QStringLiteral("Name"), encodeHistory(items));
    if (!file.updateFile(&reason))
        return fail(error, SettingsTexts::notSaved(), fileName, reason);
    return true;
}
