#include "settings/formsettings.h"

#include "settings/historyvalue.h"
#include "settings/meminifile.h"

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
    MemIniFile file(fileName);
    if (!file.load(error))
        return false;
    const IniDocument &ini = file.document();
    out->top = readBound(ini, QStringLiteral("Top"));
    out->left = readBound(ini, QStringLiteral("Left"));
    out->width = readBound(ini, QStringLiteral("Width"));
    out->height = readBound(ini, QStringLiteral("Height"));
    out->items = decodeHistory(ini.readString(itemsSection, QStringLiteral("Name"), QString()));
    return true;
}

bool saveFormSettings(const QString &fileName, const FormSettings &settings, QString *error)
{
    MemIniFile file(fileName);
    if (!file.load(error))
        return false;
    IniDocument &ini = file.document();
    writeBound(ini, QStringLiteral("Top"), settings.top);
    writeBound(ini, QStringLiteral("Left"), settings.left);
    writeBound(ini, QStringLiteral("Width"), settings.width);
    writeBound(ini, QStringLiteral("Height"), settings.height);
    ini.writeString(itemsSection, QStringLiteral("Name"), encodeHistory(settings.items));
    return file.updateFile(error);
}
