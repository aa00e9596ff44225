#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// An INI file as the settings files of the program are written: sections and keys keep the
// order in which they were read or first written; section and key names match without regard
// to letter case; files are read as UTF-8, or as Windows-1250 when they are not valid UTF-8
// (files of an older Windows installation); they are always written as UTF-8, atomically.
// Readers never fail: a missing file, section or key, or a value that is not a number, gives
// the default; a number outside its range is brought to the nearest bound.
class IniFile
{
public:
    explicit IniFile(const QString &path = QString());

    // Reads the file. A missing file is not an error (the file is then empty).
    bool load(QString *error = nullptr);
    // Writes the whole file to a temporary file and renames it over the old one.
    bool save(QString *error = nullptr) const;
    // Parses text already in memory (bytes in either code page).
    void parse(const QByteArray &bytes);
    QByteArray serialize() const;

    const QString &path() const { return m_path; }

    bool hasSection(const QString &section) const;
    bool contains(const QString &section, const QString &key) const;
    QStringList sections() const;
    QStringList keys(const QString &section) const;

    QString readString(const QString &section, const QString &key, const QString &def = QString()) const;
    int readInt(const QString &section, const QString &key, int def, int min = INT_MIN, int max = INT_MAX) const;
    bool readBool(const QString &section, const QString &key, bool def) const;
    // A decimal number written with a decimal comma or point.
    double readDouble(const QString &section, const QString &key, double def) const;

    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInt(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);

    void removeKey(const QString &section, const QString &key);
    void removeSection(const QString &section);

    // Bytes from an older installation are Windows-1250; anything valid as UTF-8 is UTF-8.
    static QString decode(const QByteArray &bytes);

private:
    struct Entry {
        QString key; // empty for a line kept as it stands (comment or text without '=')
        QString value;
    };
    struct Section {
        QString name;
        QList<Entry> entries;
    };

    const Section *findSection(const QString &section) const;
    Section &sectionForWrite(const QString &section);
    const Entry *findEntry(const QString &section, const QString &key) const;

    QString m_path;
    QList<QString> m_preamble; // lines before the first section
    QList<Section> m_sections;
};
