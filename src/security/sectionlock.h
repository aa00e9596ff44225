#pragma once

#include <QByteArray>
#include <QString>

#include <array>

// The lock of program sections: while locked, the commands of the ticked sections are disabled
// until the operator unlocks them with the password. The state lives in ini/zabezpeceni.ini,
// section "QK": "pass" and the flags "0" to "4" (1 = the section is protected). The file exists
// only while protection is on. The password itself is never stored: "pass" holds a salted
// PBKDF2-SHA256 hash with its iteration count and salt.
class SectionLock
{
public:
    static constexpr int kSections = 5;
    enum Section { Settings = 0, Statistics = 1, PrintByNumber = 2, PreviousRace = 3, History = 4 };
    static constexpr int kMinPasswordLength = 4;
    static constexpr int kIterations = 120000;
    // A stored hash with an iteration count outside this range is damaged: checking a password
    // against a tampered count of millions would hold the program for many seconds.
    static constexpr int kMinIterations = 1000;
    static constexpr int kMaxIterations = 1000000;
    // Wrong passwords: the next attempt waits 1 s, then 2, 4, ... up to 30 s.
    static constexpr qint64 kFirstDelayMs = 1000;
    static constexpr qint64 kMaxDelayMs = 30000;

    // "Nastavení programu", "Provozní statistiky", ...
    static QString sectionCaption(int section);
    static QString fileName() { return QStringLiteral("zabezpeceni.ini"); }

    // The state at program start: no file, or a file without a password → protection off and
    // unlocked (a file with an empty password is deleted); a stored password → protection on,
    // its flags (a missing or unreadable flag counts as 0), and the sections locked at once.
    // A stored hash that is not whole (see damaged()) keeps protection on with no password that
    // opens it, and the operator is told through the prompt interface how to reset it.
    void load(const QString &path);
    // The stored hash of the last load() was damaged. Setting a new password clears it.
    bool damaged() const { return m_damaged; }
    static QString damagedMessage(const QString &path);
    // Protection on: writes the file with the flags and the hash; off: deletes the file.
    bool save(const QString &path, QString *error = nullptr) const;

    bool protectionOn() const { return m_on; }
    // Switching on ticks all five sections; switching off unlocks.
    void setProtection(bool on);
    bool section(int index) const;
    void setSection(int index, bool on);
    void setAllSections(bool on);
    bool anySection() const;
    // Protected right now: on, locked and ticked.
    bool sectionLocked(int index) const { return m_on && m_locked && section(index); }

    bool hasPassword() const { return !m_hash.isEmpty(); }
    // The checks of the password dialog, on the two entries as typed.
    enum class NewPassword { Cancelled, Mismatch, TooShort, Accepted };
    static NewPassword checkNewPassword(const QString &first, const QString &second);
    // Sets the trimmed text as the password (hashed with a new random salt). False when it is
    // shorter than kMinPasswordLength after trimming.
    bool setPassword(const QString &password);

    bool locked() const { return m_locked; }
    // Locks the ticked sections. False (nothing changes) when protection is off, no section is
    // ticked or there is no password.
    bool lock();
    enum class Unlock { Unlocked, Wrong, TooSoon };
    // Checks the trimmed input against the password at the monotonic time nowMs. A wrong
    // password makes the next attempt wait (retryInMs), and an attempt before then is refused
    // without being checked.
    Unlock unlock(const QString &input, qint64 nowMs);
    qint64 retryInMs(qint64 nowMs) const;
    int failedAttempts() const { return m_failures; }

    // The stored form of a password with a given salt (exposed for tests).
    static QString hashText(const QString &password, const QByteArray &salt, int iterations);

private:
    bool matches(const QString &password) const;

    bool m_on = false;
    bool m_locked = false;
    std::array<bool, kSections> m_sections {};
    QString m_hash; // "pbkdf2-sha256$iterations$salt$key", base64; empty = no password
    int m_failures = 0;
    qint64 m_blockedUntil = 0;
    bool m_damaged = false;
};
