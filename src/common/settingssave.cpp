/*
 * Turns a failed settings write into a Czech message for the operator and a reason for callers.
 * tell() shows only failures, and report() also hands the reason on.
 */
#include "common/settingssave.h"

#include "common/prompt.h"

#include <QDir>

void SettingsSave::tell() const
{
    if (!ok)
        Prompt::message(message, QStringLiteral("Chyba"), Prompt::Icon::Error);
}

bool SettingsSave::report(QString *error) const
{
    tell();
    if (!ok && error)
        *error = reason;
    return ok;
}

// Only the reason goes to callers; the message adds the native path and the note that nothing was
// overwritten.
SettingsSave SettingsSave::failed(const QString &path, const QString &reason)
{
    SettingsSave result;
    result.ok = false;
    result.reason = reason;
    result.message = QStringLiteral("Soubor nastavení ") + QDir::toNativeSeparators(path)
        + QStringLiteral(" se nepodařilo uložit: ") + reason + QStringLiteral("\rPůvodní soubor zůstal beze změny.");
    return result;
}
