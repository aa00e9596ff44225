#pragma once

#include "print/otherprints.h"

#include <QWidget>

class PrintCommands;
class QButtonGroup;
class QLabel;
class RaceDayList;
class TemplatePanel;

// The result list window (TF_ListinaT, "Výsledková listina") and the PIT print window
// (TFPITTisk, "Tisk PIT"): the races of a day, the templates of the module, preview and print.
class RaceReportWindow : public QWidget
{
    Q_OBJECT
public:
    enum class Kind { ResultList, Pit };
    RaceReportWindow(PrintCommands &center, Kind kind, QWidget *parent = nullptr);

    RaceDayList *races() const { return m_races; }
    TemplatePanel *templates() const { return m_templates; }
    QLabel *statusLabel() const { return m_status; }

    void preview();
    void print();
    void printLastToday();

private:
    QString module() const;

    PrintCommands &m_center;
    Kind m_kind;
    RaceDayList *m_races = nullptr;
    TemplatePanel *m_templates = nullptr;
    QButtonGroup *m_ranking = nullptr;
    QLabel *m_status = nullptr;
};
