#include "common/inifile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <climits>

IniFile::IniFile(const QString &path)
    : m_path(path)
{
}

QString IniFile::decode(const QByteArray &bytes)
{
    QByteArray data = bytes;
    if (data.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(data.mid(3));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(data);
    if (!utf8.hasError())
        return text;
    QStringDecoder cp1250("windows-1250");
    if (cp1250.isValid())
        return cp1250.decode(data);
    return QString::fromLatin1(data);
}

bool IniFile::load(QString *error)
{
    m_preamble.clear();
    m_sections.clear();
    QFile file(m_path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    parse(file.readAll());
    return true;
}

void IniFile::parse(const QByteArray &bytes)
{
    m_preamble.clear();
    m_sections.clear();
    const QString text = decode(bytes);
    const QStringList lines = text.split(QLatin1Char('\n'));
    Section *current = nullptr;
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (i == lines.size() - 1 && line.isEmpty())
            break;
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            const QString name = trimmed.mid(1, trimmed.size() - 2).trimmed();
            m_sections.append(Section{name, {}});
            current = &m_sections.last();
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        const bool comment = trimmed.startsWith(QLatin1Char(';'));
        if (!current) {
            m_preamble.append(line);
            continue;
        }
        if (eq <= 0 || comment || line.left(eq).trimmed().isEmpty()) {
            if (!trimmed.isEmpty())
                current->entries.append(Entry{QString(), line});
            continue;
        }
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        // A repeated key: the first one wins on read, as on the original platform.
        bool duplicate = false;
        for (const Entry &e : std::as_const(current->entries))
            if (!e.key.isEmpty() && e.key.compare(key, Qt::CaseInsensitive) == 0)
                duplicate = true;
        if (!duplicate)
            current->entries.append(Entry{key, value});
    }
}

QByteArray IniFile::serialize() const
{
    QString out;
    for (const QString &line : m_preamble)
        out += line + QLatin1String("\r\n");
    for (const Section &s : m_sections) {
        out += QLatin1Char('[') + s.name + QLatin1String("]\r\n");
        for (const Entry &e : s.entries) {
            if (e.key.isEmpty())
                out += e.value + QLatin1String("\r\n");
            else
                out += e.key + QLatin1Char('=') + e.value + QLatin1String("\r\n");
        }
        out += QLatin1String("\r\n");
    }
    return out.toUtf8();
}

bool IniFile::save(QString *error) const
{
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QByteArray data = serialize();
    if (file.write(data) != data.size()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

const IniFile::Section *IniFile::findSection(const QString &section) const
{
    for (const Section &s : m_sections)
        if (s.name.compare(section, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

IniFile::Section &IniFile::sectionForWrite(const QString &section)
{
    for (Section &s : m_sections)
        if (s.name.compare(section, Qt::CaseInsensitive) == 0)
            return s;
    m_sections.append(Section{section, {}});
    return m_sections.last();
}

const IniFile::Entry *IniFile::findEntry(const QString &section, const QString &key) const
{
    const Section *s = findSection(section);
    if (!s)
        return nullptr;
    for (const Entry &e : s->entries)
        if (!e.key.isEmpty() && e.key.compare(key, Qt::CaseInsensitive) == 0)
            return &e;
    return nullptr;
}

bool IniFile::hasSection(const QString &section) const
{
    return findSection(section) != nullptr;
}

bool IniFile::contains(const QString &section, const QString &key) const
{
    return findEntry(section, key) != nullptr;
}

QStringList IniFile::sections() const
{
    QStringList names;
    for (const Section &s : m_sections)
        names.append(s.name);
    return names;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList names;
    if (const Section *s = findSection(section))
        for (const Entry &e : s->entries)
            if (!e.key.isEmpty())
                names.append(e.key);
    return names;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    const Entry *e = findEntry(section, key);
    return e ? e->value : def;
}

int IniFile::readInt(const QString &section, const QString &key, int def, int min, int max) const
{
    const Entry *e = findEntry(section, key);
    int value = def;
    if (e) {
        bool ok = false;
        const qlonglong v = e->value.trimmed().toLongLong(&ok);
        if (ok)
            value = int(qBound(qlonglong(INT_MIN), v, qlonglong(INT_MAX)));
    }
    return qBound(min, value, max);
}

bool IniFile::readBool(const QString &section, const QString &key, bool def) const
{
    const Entry *e = findEntry(section, key);
    if (!e)
        return def;
    bool ok = false;
    const qlonglong v = e->value.trimmed().toLongLong(&ok);
    return ok ? v != 0 : def;
}

double IniFile::readDouble(const QString &section, const QString &key, double def) const
{
    const Entry *e = findEntry(section, key);
    if (!e)
        return def;
    QString text = e->value.trimmed();
    text.remove(QChar(0x00A0));
    text.remove(QLatin1Char(' '));
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok ? v : def;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    Section &s = sectionForWrite(section);
    QString clean = value;
    clean.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    for (Entry &e : s.entries) {
        if (!e.key.isEmpty() && e.key.compare(key, Qt::CaseInsensitive) == 0) {
            e.value = clean;
            return;
        }
    }
    s.entries.append(Entry{key, clean});
}

void IniFile::writeInt(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::removeKey(const QString &section, const QString &key)
{
    for (Section &s : m_sections) {
        if (s.name.compare(section, Qt::CaseInsensitive) != 0)
            continue;
        s.entries.removeIf([&](const Entry &e) { return !e.key.isEmpty() && e.key.compare(key, Qt::CaseInsensitive) == 0; });
    }
}

void IniFile::removeSection(const QString &section)
{
    m_sections.removeIf([&](const Section &s) { return s.name.compare(section, Qt::CaseInsensitive) == 0; });
}
