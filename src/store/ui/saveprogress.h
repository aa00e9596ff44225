#pragma once

#include "store/saveraceobserver.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class RampLink;

// The small window that shows a race being stored, and the link watchdogs lengthened
// meanwhile so that the pause is not taken for a lost device.
class SaveProgress : public QWidget, public SaveRaceObserver
{
    Q_OBJECT

public:
    explicit SaveProgress(RampLink &link, QWidget *parent = nullptr);

    void progressShow(const QString &caption, const QString &text) override;
    void progressRange(int maximum) override;
    void progressText(const QString &secondText) override;
    void progressStep() override;
    void progressHide() override;
    void setLinkWatchdogs(int ms) override;

private:
    void paintNow();

    RampLink &m_link;
    QLabel *m_text = nullptr;
    QLabel *m_second = nullptr;
    QProgressBar *m_bar = nullptr;
};
