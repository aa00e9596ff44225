#pragma once

#include <QAnyStringView>
#include <QString>
#include <QStringList>

class IniFile;

// The reading half of a settings set's key visitor. A settings set lists each of its keys once
// in a visitKeys() template (section, key, field, range); driven by IniKeyReader it loads the
// fields, driven by IniKeyWriter it saves them, so a key cannot be read under one name and
// written under another. A field's value before the read is the default for a missing key.
struct IniKeyReader {
    const IniFile &ini;

    void text(const QString &section, QAnyStringView key, QString &value) const;
    // Text cut to at most maxLength UTF-16 units by whole characters (lapora::cutToLength).
    void text(const QString &section, QAnyStringView key, QString &value, qsizetype maxLength) const;
    void boolean(const QString &section, QAnyStringView key, bool &value) const;
    // A number outside min..max is brought to the nearest bound.
    void integer(const QString &section, QAnyStringView key, int &value, int min, int max) const;
    // A key that is only written, never read back: the field keeps its value.
    void written(const QString &section, QAnyStringView key, const QString &value) const;
    void written(const QString &section, QAnyStringView key, bool value) const;
    // A stored list: <property>.Count, then <property>.Item0, .Item1, ...; an item key that is
    // missing is skipped.
    void stringList(const QString &section, QAnyStringView property, QStringList &items) const;
};
