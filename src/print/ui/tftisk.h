#pragma once

#include <QWidget>

class PrintCommands;
class RaceDayList;
class TemplatePanel;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
struct TemplateStoreRow;

// The main print window "Výsledky a časy ( hlavní tisk )": the races of a day, the print
// settings, the templates of the chosen column count, print, preview and the quick print of
// today's last race.
class TFTisk : public QWidget
{
    Q_OBJECT
public:
    explicit TFTisk(PrintCommands &center, QWidget *parent = nullptr);

    RaceDayList *races() const { return m_races; }
    TemplatePanel *templates() const { return m_templates; }
    QLabel *statusLabel() const { return m_status; }

    void printSelected();
    void previewSelected();
    void quickPrintLast();
    void saveSettings();

private:
    void createWidgets();
    void showSettings();
    void takeSettings();
    void showResult(const QString &text);

    PrintCommands &m_center;
    RaceDayList *m_races = nullptr;
    TemplatePanel *m_templates = nullptr;
    QCheckBox *m_advert = nullptr;
    QPlainTextEdit *m_advertText = nullptr;
    QPushButton *m_clearAdvert = nullptr;
    QCheckBox *m_record = nullptr;
    QCheckBox *m_recordHere = nullptr;
    QLineEdit *m_line1 = nullptr;
    QLineEdit *m_line2 = nullptr;
    QButtonGroup *m_type = nullptr;
    QComboBox *m_columns = nullptr;
    QButtonGroup *m_round = nullptr;
    QCheckBox *m_distance = nullptr;
    QCheckBox *m_lapSheets = nullptr;
    QSpinBox *m_nameLength = nullptr;
    QGroupBox *m_zeroLapGroup = nullptr;
    QButtonGroup *m_zeroLap = nullptr;
    QButtonGroup *m_order = nullptr;
    QLabel *m_status = nullptr;
    bool m_showing = false;
};
