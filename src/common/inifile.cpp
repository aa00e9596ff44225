/*
 * Keeps an INI file in memory as a preamble, then sections of ordered entries, each section with a
 * case-folded index of its keys, plus a folded index of section names. load and parse fill these;
 * readers look up through the indexes; writers edit entries in place or append them; removals
 * rebuild the indexes. serialize and write turn everything back into CRLF UTF-8 text, written
 * atomically. Lines that are not key=value pairs are kept as keyless entries, so they are written
 * back as they stood.
 */
#include "common/inifile.h"

#include "common/atomicfile.h"
#include "common/prompt.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QStringDecoder>

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>

namespace {
Q_LOGGING_CATEGORY(lcIni, "lapora.ini")
} // namespace

IniFile::IniFile(const QString &path)
    : m_path(path)
{
}

QString IniFile::decode(const QByteArray &bytes)
{
    QByteArrayView data(bytes);
    // A UTF-8 byte order mark is dropped so it does not become part of the first line's text.
    if (data.startsWith("\xEF\xBB\xBF"))
        data = data.sliced(3);
    // The Windows-1250 decoder is made once. If it is unavailable, isValid() is false, and lines
    // that fail as UTF-8 are read as Latin-1 instead.
    QStringDecoder cp1250("windows-1250");
    QString text;
    text.reserve(data.size());
    // Line by line: one line typed on an older Windows installation must not turn the rest of a
    // UTF-8 file into Windows-1250.
    qsizetype start = 0;
    while (start < data.size()) {
        qsizetype end = data.indexOf('\n', start);
        // Each line keeps its '\n', so the decoded text has the same line breaks for parse to
        // split. A last line without a newline runs to the end of the data.
        end = end < 0 ? data.size() : end + 1;
        const QByteArrayView line = data.sliced(start, end - start);
        // A new stateless decoder for each line, so hasError() reports only this line and a bad
        // byte cannot affect the next line.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString decoded = utf8.decode(line);
        if (utf8.hasError())
            decoded = cp1250.isValid() ? cp1250.decode(line) : QString::fromLatin1(line);
        text += decoded;
        start = end;
    }
    return text;
}

bool IniFile::load(QString *error)
{
    m_preamble.clear();
    m_sections.clear();
    m_sectionIndex.clear();
    m_loadError.clear();
    QFile file(m_path);
    // A missing file leaves everything empty and m_loadError clear, so a later save creates the
    // file.
    if (!file.exists())
        return true;
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    // Covers both a failed open and a failed read. m_loadError stays set, and write() then
    // refuses, so a file that could not be read is never replaced by an empty one.
    if (!file.isOpen() || file.error() != QFileDevice::NoError) {
        m_loadError = file.errorString();
        qCWarning(lcIni) << "cannot read" << m_path << m_loadError;
        if (error)
            *error = m_loadError;
        return false;
    }
    // parse clears the contents again but leaves m_loadError as load set it.
    parse(bytes);
    return true;
}

void IniFile::parse(const QByteArray &bytes)
{
    m_preamble.clear();
    m_sections.clear();
    m_sectionIndex.clear();
    const QString text = decode(bytes);
    const QStringList lines = text.split(QLatin1Char('\n'));
    Section *current = nullptr;
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Text that ends with a newline leaves one empty piece after the split; only that last
        // piece is dropped.
        if (i == lines.size() - 1 && line.isEmpty())
            break;
        const QString trimmed = line.trimmed();
        // A header is recognized by its brackets after trimming, and the name is trimmed inside
        // them, so "[ Race ]" names the section "Race".
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            const QString name = trimmed.mid(1, trimmed.size() - 2).trimmed();
            m_sections.append(Section { name, {}, {} });
            current = &m_sections.last();
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        const bool comment = trimmed.startsWith(QLatin1Char(';'));
        // Lines before the first header go to the preamble exactly as they are, even key=value
        // lines, and readers never see them.
        if (!current) {
            m_preamble.append(line);
            continue;
        }
        // No '=' at all, '=' as the first character, a ';' comment, or a key of only blanks: the
        // line is kept whole as a keyless entry. Blank lines inside a section are dropped.
        if (eq <= 0 || comment || line.left(eq).trimmed().isEmpty()) {
            if (!trimmed.isEmpty())
                current->entries.append(Entry { QString(), line });
            continue;
        }
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        // A repeated key: the first one wins on read, as on the original platform.
        const QString folded = fold(key);
        // A later repeat of a key is not stored at all, so serialize writes only the first one.
        if (current->index.contains(folded))
            continue;
        current->entries.append(Entry { key, value });
        current->index.insert(folded, current->entries.size() - 1);
    }
    // A repeated section name: the first section of that name is the one read and written.
    m_sectionIndex.clear();
    // Walking backward makes the lowest index of each folded name the last one inserted, so the
    // first section of that name wins. Repeated sections stay in m_sections and are still
    // serialized.
    for (qsizetype i = m_sections.size() - 1; i >= 0; --i)
        m_sectionIndex.insert(fold(m_sections.at(i).name), i);
}

void IniFile::reindex()
{
    // Removals shift positions, so both indexes are rebuilt. The backward loops again leave the
    // first section or key of each name in the index.
    m_sectionIndex.clear();
    for (qsizetype i = m_sections.size() - 1; i >= 0; --i) {
        Section &s = m_sections[i];
        m_sectionIndex.insert(fold(s.name), i);
        s.index.clear();
        for (qsizetype e = s.entries.size() - 1; e >= 0; --e)
            if (!s.entries.at(e).key.isEmpty())
                s.index.insert(fold(s.entries.at(e).key), e);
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
        // A blank line after each section; keyless entries are written back exactly as they were
        // read.
        out += QLatin1String("\r\n");
    }
    return out.toUtf8();
}

QString IniFile::saveFailureText(const QString &path, const QString &why)
{
    return QStringLiteral("Soubor nastavení ") + QDir::toNativeSeparators(path) + QStringLiteral(" se nepodařilo uložit: ")
        + why + QStringLiteral("\rPůvodní soubor zůstal beze změny.");
}

bool IniFile::write(QString *error) const
{
    QString why;
    // A file that could not be read is not written, and the reason names the read error.
    if (!m_loadError.isEmpty())
        why = QStringLiteral("soubor nelze přečíst (") + m_loadError + QStringLiteral("), proto nebyl přepsán");
    else if (AtomicFile::write(m_path, serialize(), &why))
        return true;
    qCWarning(lcIni) << "cannot save" << m_path << why;
    if (error)
        *error = why;
    return false;
}

bool IniFile::save(QString *error) const
{
    QString why;
    if (write(&why))
        return true;
    Prompt::message(saveFailureText(m_path, why), QStringLiteral("Chyba"), Prompt::Icon::Error);
    if (error)
        *error = why;
    return false;
}

const IniFile::Section *IniFile::findSection(const QString &section) const
{
    const auto it = m_sectionIndex.constFind(fold(section));
    return it == m_sectionIndex.cend() ? nullptr : &m_sections.at(*it);
}

IniFile::Section &IniFile::sectionForWrite(const QString &section)
{
    const QString folded = fold(section);
    const auto it = m_sectionIndex.constFind(folded);
    if (it != m_sectionIndex.cend())
        return m_sections[*it];
    // A new section goes at the end, under the name as the caller spelled it.
    m_sections.append(Section { section, {}, {} });
    m_sectionIndex.insert(folded, m_sections.size() - 1);
    return m_sections.last();
}

const IniFile::Entry *IniFile::findEntry(const QString &section, const QString &key) const
{
    const Section *s = findSection(section);
    if (!s)
        return nullptr;
    const auto it = s->index.constFind(fold(key));
    return it == s->index.cend() ? nullptr : &s->entries.at(*it);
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

namespace {

// An integer as the file gives it; digits beyond what a 64-bit number holds, and "inf", are
// the bound on their side; anything else that is not a whole number is nothing.
std::optional<qlonglong> wholeNumber(const QString &raw, int min, int max)
{
    const QString text = raw.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok);
    // The fallbacks: "99999999999999999999" gives max, "-99999999999999999999" gives min, "+inf"
    // gives max, and "12.5" or "abc" give nullopt.
    if (ok)
        return v;
    const bool negative = text.startsWith(QLatin1Char('-'));
    const QString digits = text.mid(negative || text.startsWith(QLatin1Char('+')) ? 1 : 0);
    const bool allDigits = !digits.isEmpty() && std::all_of(digits.cbegin(), digits.cend(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
    const QString word = digits.toLower();
    if (allDigits || word == QLatin1String("inf") || word == QLatin1String("infinity"))
        return negative ? qlonglong(min) : qlonglong(max);
    return std::nullopt;
}

} // namespace

int IniFile::readInt(const QString &section, const QString &key, int def, int min, int max) const
{
    const Entry *e = findEntry(section, key);
    int value = def;
    // A missing or blank value gives def, and def is still brought into min..max below.
    if (e && !e->value.trimmed().isEmpty()) {
        // A value that is not a whole number counts as the lower bound.
        const std::optional<qlonglong> v = wholeNumber(e->value, min, max);
        // The 64-bit value is first clamped to the int range: 5000000000 becomes INT_MAX, and then
        // max.
        value = v ? int(qBound(qlonglong(INT_MIN), *v, qlonglong(INT_MAX))) : min;
    }
    return qBound(min, value, max);
}

bool IniFile::readBool(const QString &section, const QString &key, bool def) const
{
    const Entry *e = findEntry(section, key);
    if (!e)
        return def;
    bool ok = false;
    // Only a base-10 integer counts: "2" is true, "0" is false, and "true" or "yes" give def.
    const qlonglong v = e->value.trimmed().toLongLong(&ok);
    return ok ? v != 0 : def;
}

double IniFile::readDouble(const QString &section, const QString &key, double def, double min, double max) const
{
    const Entry *e = findEntry(section, key);
    if (!e)
        return qBound(min, def, max);
    QString text = e->value.trimmed();
    // Blanks and no-break spaces are removed and a comma becomes a point, so "1 234,5" reads as
    // 1234.5, while "1.234,5" becomes "1.234.5", fails, and gives min.
    text.remove(QChar(0x00A0));
    text.remove(QLatin1Char(' '));
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    if (text.isEmpty())
        return qBound(min, def, max);
    bool ok = false;
    const double v = text.toDouble(&ok);
    // Infinity is tested before ok, so an infinite result goes to the bound on its side whether or
    // not ok was set.
    if (std::isinf(v))
        return v < 0 ? min : max;
    if (!ok || std::isnan(v))
        return min;
    return qBound(min, v, max);
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    Section &s = sectionForWrite(section);
    QString clean = value;
    // Line breaks become blanks, so a value cannot start a new key or section when the file is
    // read again.
    clean.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString folded = fold(key);
    const auto it = s.index.constFind(folded);
    // An existing key keeps its place and spelling and only its value changes; a new key is
    // appended at the end of the section.
    if (it != s.index.cend()) {
        s.entries[*it].value = clean;
        return;
    }
    s.entries.append(Entry { key, clean });
    s.index.insert(folded, s.entries.size() - 1);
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
        // Every section of that name, also the repeated ones that lookups skip, loses every entry
        // with that key.
        if (s.name.compare(section, Qt::CaseInsensitive) != 0)
            continue;
        s.entries.removeIf(
            [&](const Entry &e) { return !e.key.isEmpty() && e.key.compare(key, Qt::CaseInsensitive) == 0; });
    }
    // The removals shifted entry positions, so the stored indexes are rebuilt.
    reindex();
}

void IniFile::removeSection(const QString &section)
{
    m_sections.removeIf([&](const Section &s) { return s.name.compare(section, Qt::CaseInsensitive) == 0; });
    reindex();
}
