#pragma once

#include <QByteArray>
#include <QObject>

class QSocketNotifier;

// The web process's line to the console: each line on standard input is the race as JSON, or a
// counted pass ("pass " and its JSON); status lines go to standard output. Standard input closed means the console is
// gone, and so is the reason to serve.
class ConsoleLink : public QObject
{
    Q_OBJECT

public:
    // A line longer than this is not a race and is dropped.
    static constexpr qsizetype kMaxLine = 16 * 1024 * 1024;

    explicit ConsoleLink(QObject *parent = nullptr);

    static void status(const QByteArray &line);

Q_SIGNALS:
    void raceJson(const QByteArray &json);
    void passingJson(const QByteArray &json);
    void closed();

private:
    void onReadable();

    QSocketNotifier *m_notifier = nullptr;
    QByteArray m_buffer;
    bool m_skipping = false;
};
