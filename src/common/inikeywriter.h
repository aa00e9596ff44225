#pragma once

#include <QAnyStringView>
#include <QString>
#include <QStringList>

class IniFile;

// The writing half of a settings set's key visitor (see IniKeyReader): the same calls write
// each field under its key, in the order of the visit. Other keys and sections of the file stay.
struct IniKeyWriter {
    IniFile &ini;

    void text(const QString &section, QAnyStringView key, const QString &value) const;
    // Text cut to at most maxLength UTF-16 units by whole characters (lapora::cutToLength).
    void text(const QString &section, QAnyStringView key, const QString &value, qsizetype maxLength) const;
    // Booleans are written as 1 and 0.
    void boolean(const QString &section, QAnyStringView key, bool value) const;
    // Written as it stands; the range applies when the key is read.
    void integer(const QString &section, QAnyStringView key, int value, int min, int max) const;
    void written(const QString &section, QAnyStringView key, const QString &value) const;
    void written(const QString &section, QAnyStringView key, bool value) const;
    // Replaces every key <property>.* of the section by the count and the items in order.
    void stringList(const QString &section, QAnyStringView property, const QStringList &items) const;
};
