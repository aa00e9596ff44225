/*
 * Loads settings fields from an IniFile: each call reads one key of a section and stores the
 * result back into the caller's field, passing the field's current value to the file as the
 * default, so a missing key leaves the field unchanged.
 */
#include "common/inikeyreader.h"

#include "common/fieldtext.h"
#include "common/inifile.h"

void IniKeyReader::text(const QString &section, QAnyStringView key, QString &value) const
{
    value = ini.readString(section, key.toString(), value);
}

void IniKeyReader::text(const QString &section, QAnyStringView key, QString &value, qsizetype maxLength) const
{
    value = lapora::cutToLength(ini.readString(section, key.toString(), value), maxLength);
}

void IniKeyReader::boolean(const QString &section, QAnyStringView key, bool &value) const
{
    value = ini.readBool(section, key.toString(), value);
}

void IniKeyReader::integer(const QString &section, QAnyStringView key, int &value, int min, int max) const
{
    value = ini.readInt(section, key.toString(), value, min, max);
}

// Reading does nothing with a write-only key; the writer's overload with the same signature is the
// one that stores it.
void IniKeyReader::written(const QString &, QAnyStringView, const QString &) const
{
}

void IniKeyReader::written(const QString &, QAnyStringView, bool) const
{
}

void IniKeyReader::stringList(const QString &section, QAnyStringView property, QStringList &items) const
{
    const QString prefix = property.toString();
    // The count is read within 0..100000 with 0 as default, so a missing or negative count gives
    // an empty list.
    const int count = ini.readInt(section, prefix + QStringLiteral(".Count"), 0, 0, 100000);
    // Cleared even when count is 0, so none of the field's earlier items survive a read.
    items.clear();
    for (int i = 0; i < count; ++i) {
        const QString key = prefix + QStringLiteral(".Item") + QString::number(i);
        // A gap in the numbering shifts later items down: with Count=3 and only Item0 and Item2
        // present, the list gets two entries.
        if (ini.contains(section, key))
            items.append(ini.readString(section, key));
    }
}
