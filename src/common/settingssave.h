#pragma once

#include <QString>

// The outcome of writing a settings file. The owner of a file never shows anything: it hands
// this back and the caller tells the operator (tell()) or passes the reason on.
struct SettingsSave {
    bool ok = true;
    // Why the file could not be written (the disk is full, the file cannot be read, ...).
    QString reason;
    // The operator's text: the file, the reason and that the old file stayed as it was.
    QString message;
    // The file exists but could not be read, so it was not overwritten.
    bool unreadable = false;

    explicit operator bool() const { return ok; }
    // Shows the failure ("Chyba") when there was one.
    void tell() const;
    // As a settings file's save always did: tells the failure, hands its reason to error and
    // returns whether the file was written.
    bool report(QString *error = nullptr) const;

    static SettingsSave failed(const QString &path, const QString &reason);
};
