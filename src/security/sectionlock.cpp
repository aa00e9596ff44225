#include "security/sectionlock.h"

#include "common/inifile.h"
#include "common/prompt.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPasswordDigestor>
#include <QRandomGenerator>

#include <optional>

namespace {

const QString kSection = QStringLiteral("QK");
const QString kPass = QStringLiteral("pass");
const QString kPrefix = QStringLiteral("pbkdf2-sha256");
constexpr int kKeyLength = 32;
constexpr int kSaltLength = 16;

struct StoredHash {
    int iterations = 0;
    QByteArray salt;
    QByteArray key;
};

std::optional<QByteArray> strictBase64(const QString &text)
{
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return decoded.decoded;
}

// Only the form this program writes: the prefix, an iteration count in its range, a salt and a
// key of their lengths, both in base64.
std::optional<StoredHash> parseHash(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != kPrefix)
        return std::nullopt;
    bool ok = false;
    StoredHash h;
    h.iterations = parts[1].toInt(&ok);
    if (!ok || h.iterations < SectionLock::kMinIterations || h.iterations > SectionLock::kMaxIterations)
        return std::nullopt;
    const std::optional<QByteArray> salt = strictBase64(parts[2]);
    const std::optional<QByteArray> key = strictBase64(parts[3]);
    if (!salt || !key || salt->size() != kSaltLength || key->size() != kKeyLength)
        return std::nullopt;
    h.salt = *salt;
    h.key = *key;
    return h;
}

// A value meant as a hash, whether or not it is still whole: it has the prefix (in any case) or
// the '$'-separated fields of one. Anything else is a password in clear, as an older
// installation kept it or as written into the file by hand.
bool looksLikeHash(const QString &text)
{
    return text.startsWith(QStringLiteral("pbkdf2"), Qt::CaseInsensitive) || text.count(QLatin1Char('$')) >= 2;
}

QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(
        QCryptographicHash::Sha256, password.toUtf8(), salt, iterations, kKeyLength);
}

// Compares without stopping at the first difference.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

QByteArray newSalt()
{
    QByteArray salt(kSaltLength, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), kSaltLength / 4);
    return salt;
}

} // namespace

QString SectionLock::sectionCaption(int section)
{
    switch (section) {
    case Settings:
        return QStringLiteral("Nastavení programu");
    case Statistics:
        return QStringLiteral("Provozní statistiky");
    case PrintByNumber:
        return QStringLiteral("Načtení závodu dle čísla");
    case PreviousRace:
        return QStringLiteral("Načtení naposledy uloženého závodu");
    case History:
        return QStringLiteral("Historie - seznam všech závodů");
    }
    return QString();
}

void SectionLock::load(const QString &path)
{
    *this = SectionLock();
    if (!QFileInfo::exists(path))
        return;
    IniFile ini(path);
    if (!ini.load())
        return; // unreadable: protection stays off, as with a key that cannot be opened
    const QString pass = ini.readString(kSection, kPass).trimmed();
    if (pass.isEmpty()) {
        QFile::remove(path);
        return;
    }
    m_on = true;
    for (int i = 0; i < kSections; ++i)
        m_sections[i] = ini.readInt(kSection, QString::number(i), 0) == 1;
    if (parseHash(pass)) {
        m_hash = pass;
    } else if (looksLikeHash(pass)) {
        // A damaged hash is never taken for a password: no password opens the sections, and the
        // file is left as it is for whoever looks into it.
        m_hash = pass;
        m_damaged = true;
        Prompt::message(damagedMessage(path), QStringLiteral("Zabezpečení"), Prompt::Icon::Error);
    } else {
        // A password in clear (an older installation, or written into the file by hand): it is
        // taken as the password and replaced by its hash at once.
        m_hash = hashText(pass, newSalt(), kIterations);
        save(path);
    }
    m_locked = true;
}

QString SectionLock::damagedMessage(const QString &path)
{
    return QStringLiteral("Soubor zabezpečení %1 je poškozen: uložené heslo nelze přečíst.\n"
                          "Chráněné sekce zůstávají zamčeny a žádné heslo je neodemkne.\n"
                          "Ochranu vypnete smazáním tohoto souboru; potom nastavte nové heslo na stránce Hesla.")
        .arg(QDir::toNativeSeparators(path));
}

bool SectionLock::save(const QString &path, QString *error) const
{
    if (!m_on) {
        if (QFileInfo::exists(path) && !QFile::remove(path)) {
            if (error)
                *error = QStringLiteral("Soubor %1 nelze smazat.").arg(path);
            return false;
        }
        return true;
    }
    IniFile ini(path);
    ini.load();
    for (int i = 0; i < kSections; ++i)
        ini.writeInt(kSection, QString::number(i), m_sections[i] ? 1 : 0);
    ini.writeString(kSection, kPass, m_hash);
    return ini.save(error);
}

void SectionLock::setProtection(bool on)
{
    m_on = on;
    if (on)
        m_sections.fill(true);
    else
        m_locked = false;
}

bool SectionLock::section(int index) const
{
    return index >= 0 && index < kSections && m_sections[index];
}

void SectionLock::setSection(int index, bool on)
{
    if (index >= 0 && index < kSections)
        m_sections[index] = on;
}

void SectionLock::setAllSections(bool on)
{
    m_sections.fill(on);
}

bool SectionLock::anySection() const
{
    for (bool on : m_sections)
        if (on)
            return true;
    return false;
}

SectionLock::NewPassword SectionLock::checkNewPassword(const QString &first, const QString &second)
{
    if (first.isEmpty() && second.isEmpty())
        return NewPassword::Cancelled;
    const QString a = first.trimmed();
    if (a != second.trimmed())
        return NewPassword::Mismatch;
    if (a.size() < kMinPasswordLength)
        return NewPassword::TooShort;
    return NewPassword::Accepted;
}

QString SectionLock::hashText(const QString &password, const QByteArray &salt, int iterations)
{
    return kPrefix + QLatin1Char('$') + QString::number(iterations) + QLatin1Char('$')
        + QString::fromLatin1(salt.toBase64()) + QLatin1Char('$')
        + QString::fromLatin1(derive(password, salt, iterations).toBase64());
}

bool SectionLock::setPassword(const QString &password)
{
    const QString trimmed = password.trimmed();
    if (trimmed.size() < kMinPasswordLength)
        return false;
    m_hash = hashText(trimmed, newSalt(), kIterations);
    m_damaged = false;
    return true;
}

bool SectionLock::matches(const QString &password) const
{
    const auto stored = parseHash(m_hash);
    if (!stored)
        return false;
    return sameBytes(derive(password, stored->salt, stored->iterations), stored->key);
}

bool SectionLock::lock()
{
    if (!m_on || !anySection() || !hasPassword())
        return false;
    m_locked = true;
    return true;
}

SectionLock::Unlock SectionLock::unlock(const QString &input, qint64 nowMs)
{
    if (!m_locked)
        return Unlock::Unlocked;
    if (nowMs < m_blockedUntil)
        return Unlock::TooSoon;
    if (hasPassword() && !matches(input.trimmed())) {
        ++m_failures;
        const qint64 delay = qMin(kMaxDelayMs, kFirstDelayMs << qMin(m_failures - 1, 16));
        m_blockedUntil = nowMs + delay;
        return Unlock::Wrong;
    }
    m_failures = 0;
    m_blockedUntil = 0;
    m_locked = false;
    return Unlock::Unlocked;
}

qint64 SectionLock::retryInMs(qint64 nowMs) const
{
    return qMax<qint64>(0, m_blockedUntil - nowMs);
}
