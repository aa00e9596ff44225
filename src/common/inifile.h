#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// An INI file as the settings files of the program are written: sections and keys keep the
// order in which they were read or first written; section and key names match without regard
// to letter case. Each line is read as UTF-8 when it is valid UTF-8, else as Windows-1250 (files
// of an older Windows installation, or a file that an editor mixed); files are always written
// as UTF-8, atomically. Reading and looking up keys takes time in proportion to the file.
// Readers never fail: a missing file, section or key gives the default; a number outside its
// range (also one too large to read, or infinity) is brought to the nearest bound; a value that
// is not a number (also "nan") counts as the lower bound.
class IniFile
{
public:
    explicit IniFile(const QString &path = QString());

    // Reads the file. A missing file is not an error (the file is then empty). A file that
    // exists but cannot be read is never overwritten: save() then refuses and says so.
    bool load(QString *error = nullptr);
    // Writes the whole file to a temporary file, synced to the disk, and renames it over the
    // old one. On a failure the old file stays as it was and the operator is told ("Chyba",
    // naming the file and the reason).
    bool save(QString *error = nullptr) const;
    // As save(), but tells nobody: the reason is the caller's to show (the race path posts it
    // as a notice, with saveFailureText()).
    bool write(QString *error = nullptr) const;
    // "Soubor nastavení <path> se nepodařilo uložit: <why> ...", the text of save()'s message.
    static QString saveFailureText(const QString &path, const QString &why);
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
    // A decimal number written with a decimal comma or point, brought into min..max (a value
    // that is not a finite number counts as min).
    double readDouble(
        const QString &section, const QString &key, double def, double min = -1e15, double max = 1e15) const;

    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInt(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);

    void removeKey(const QString &section, const QString &key);
    void removeSection(const QString &section);

    // Line by line: a line valid as UTF-8 is UTF-8, any other line is Windows-1250.
    static QString decode(const QByteArray &bytes);

private:
    struct Entry {
        QString key; // empty for a line kept as it stands (comment or text without '=')
        QString value;
    };
    struct Section {
        QString name;
        QList<Entry> entries;
        QHash<QString, qsizetype> index; // folded key -> entry
    };

    static QString fold(const QString &name) { return name.toCaseFolded(); }
    const Section *findSection(const QString &section) const;
    Section &sectionForWrite(const QString &section);
    const Entry *findEntry(const QString &section, const QString &key) const;
    void reindex();

    QString m_path;
    QString m_loadError; // why the existing file could not be read
    QList<QString> m_preamble; // lines before the first section
    QList<Section> m_sections;
    QHash<QString, qsizetype> m_sectionIndex; // folded name -> section (the first of that name)
};
