#include "settings/formsettings.h"

#include "settings/historyvalue.h"
#include "settings/inifile.h"

namespace {
const QString formSection = QStringLiteral("Form");
const QString itemsSection = QStringLiteral("Items");

std::optional<int> readBound(const IniDocument &ini, const QString &key)
{
    int value = 0;
    if (!parseIniInteger(ini.readString(formSection, key, QString()), &value))
        return std::nullopt;
    return value;
}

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
    if (!file.load(error))
        return false;
    const IniDocument &ini = file.document();
    out->bounds.top = readBound(ini, QStringLiteral("Top"));
    out->bounds.left = readBound(ini, QStringLiteral("Left"));
    out->bounds.width = readBound(ini, QStringLiteral("Width"));
    out->bounds.height = readBound(ini, QStringLiteral("Height"));
    out->items = decodeHistory(ini.readString(itemsSection, QStringLiteral("Name"), QString()));
    return true;
}

bool saveFormSettings(const QString &fileName, const FormSettings &settings, QString *error)
{
    IniFile file(fileName);
    if (!file.load(error))
        return false;
    IniDocument &ini = file.document();
    writeBound(ini, QStringLiteral("Top"), settings.bounds.top);
    writeBound(ini, QStringLiteral("Left"), settings.bounds.left);
    writeBound(ini, QStringLiteral("Width"), settings.bounds.width);
    writeBound(ini, QStringLiteral("Height"), settings.bounds.height);
    ini.writeString(itemsSection, QStringLiteral("Name"), encodeHistory(settings.items));
    return file.updateFile(error);
}
