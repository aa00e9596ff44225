#pragma once

#include "store/saveraceobserver.h"

#include <QWidget>

class QLabel;
class QProgressBar;

// The small window that shows a race being stored. Storing runs inside one handler and must not
// hand the event loop anything meanwhile: the window paints itself directly at each step.
class SaveProgress : public QWidget, public SaveRaceObserver
{
    Q_OBJECT

public:
    explicit SaveProgress(QWidget *parent = nullptr);

    void progressShow(const QString &caption, const QString &text) override;
    void progressRange(int maximum) override;
    void progressText(const QString &secondText) override;
    void progressStep() override;
    void progressHide() override;

private:
    void paintNow();

    QLabel *m_text = nullptr;
    QLabel *m_second = nullptr;
    QProgressBar *m_bar = nullptr;
};
