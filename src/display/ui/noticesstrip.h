#pragma once

#include <QFrame>

class Notices;
class QLabel;
class QListWidget;
class QPushButton;

// The notices of the race path across the console, under the clocks: hidden while none waits;
// otherwise a red (an error among them) or amber band with their count and the newest one, its
// time first. "Všechna upozornění" opens the list of all of them with their times; "Potvrdit"
// acknowledges them and the band goes.
class NoticesStrip : public QFrame
{
    Q_OBJECT

public:
    explicit NoticesStrip(QWidget *parent = nullptr);

    // The notices shown (not owned); the band follows every change.
    void setNotices(Notices *notices);

    QString headline() const;
    QStringList listedLines() const;

private:
    void createWidgets();
    void refresh();

    Notices *m_notices = nullptr;
    QLabel *m_count = nullptr;
    QLabel *m_latest = nullptr;
    QPushButton *m_showAll = nullptr;
    QPushButton *m_acknowledge = nullptr;
    QListWidget *m_list = nullptr;
};
