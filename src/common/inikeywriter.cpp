/*
 * Saves settings fields into an IniFile, one write per visited key, as the mirror of IniKeyReader:
 * each method turns the key view into a QString and hands the value on, with text cut to length
 * where asked and list keys rebuilt.
 */
#include "common/inikeywriter.h"

#include "common/fieldtext.h"
#include "common/inifile.h"

void IniKeyWriter::text(const QString &section, QAnyStringView key, const QString &value) const
{
    ini.writeString(section, key.toString(), value);
}

void IniKeyWriter::text(const QString &section, QAnyStringView key, const QString &value, qsizetype maxLength) const
{
    ini.writeString(section, key.toString(), lapora::cutToLength(value, maxLength));
}

void IniKeyWriter::boolean(const QString &section, QAnyStringView key, bool value) const
{
    ini.writeBool(section, key.toString(), value);
}

void IniKeyWriter::integer(const QString &section, QAnyStringView key, int value, int, int) const
{
    ini.writeInt(section, key.toString(), value);
}

// Unlike the reader's overload, this one stores the value.
void IniKeyWriter::written(const QString &section, QAnyStringView key, const QString &value) const
{
    ini.writeString(section, key.toString(), value);
}

void IniKeyWriter::written(const QString &section, QAnyStringView key, bool value) const
{
    ini.writeBool(section, key.toString(), value);
}

void IniKeyWriter::stringList(const QString &section, QAnyStringView property, const QStringList &items) const
{
    const QString prefix = property.toString();
    const QString ownKeys = prefix + QLatin1Char('.');
    // Old keys go first, matched case-insensitively, so a shrunk list leaves no stale items: with
    // Count=5 before and 2 items now, Item2 to Item4 are removed; the dot in ownKeys spares
    // another property whose name merely begins with this one.
    for (const QString &key : ini.keys(section))
        if (key.startsWith(ownKeys, Qt::CaseInsensitive))
            ini.removeKey(section, key);
    // The count is written even for an empty list, so an empty list is stored explicitly rather
    // than left to the reader's default.
    ini.writeInt(section, prefix + QStringLiteral(".Count"), int(items.size()));
    for (int i = 0; i < items.size(); ++i)
        ini.writeString(section, prefix + QStringLiteral(".Item") + QString::number(i), items.at(i));
}
