/*
 * Builds the window that previews and prints a race report: the result list or the PIT stop
 * report, depending on Kind. The left side is a RaceDayList whose loader reads the day's races
 * from the archive. The right side holds a TemplatePanel with the templates of the current module
 * and, for result lists only, a ranking choice. Preview, print and template editing all follow the
 * same path: take the one selected race id, have the print center prepare the report with a
 * ranking and a template counter, then hand the prepared report to PrintOutput or to the editor.
 * The ranking button group exists only for result lists, so every read of it sits behind a Kind
 * check.
 */
#include "print/ui/racereportwindow.h"

#include "common/clock.h"
#include "common/prompt.h"
#include "print/ui/printcommands.h"
#include "print/ui/racedaylist.h"
#include "print/ui/templateeditor.h"
#include "print/ui/templatepanel.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

using Ranking = ResultList::Ranking;

RaceReportWindow::RaceReportWindow(PrintCommands &center, Kind kind, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_center(center)
    , m_kind(kind)
{
    const bool pit = kind == Kind::Pit;
    setObjectName(pit ? QStringLiteral("TFPITTisk") : QStringLiteral("TF_ListinaT"));
    setWindowTitle(pit ? QStringLiteral("Tisk PIT Stop") : QStringLiteral("Výsledková listina"));
    RaceArchive &archive = center.archive();
    // The loader captures the archive by reference and the kind by value. PIT windows list the
    // races pitRaces returns, and result list windows list every race of the day.
    m_races = new RaceDayList([&archive, pit](const QDate &date) {
        return pit ? RaceHistory::pitRaces(archive, date) : RaceHistory::racesOfDay(archive, date);
    });

    m_templates = new TemplatePanel(center.printing().templates(),
        pit ? QStringLiteral("Seznam parametrů v tiskových předlohách PIT Stop")
            : QStringLiteral("Seznam parametrů v tiskových předlohách"));
    // This text is what the panel's parameter button shows in a message box.
    m_templates->setParameterList(pit ? PitPrint::parameterList() : ResultList::parameterList());

    auto *right = new QWidget;
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    if (!pit) {
        auto *box = new QGroupBox(QStringLiteral("Pořadí určovat"));
        auto *boxLayout = new QVBoxLayout(box);
        m_ranking = new QButtonGroup(this);
        // Button ids are the positions in this list (0 BestLap, 1 LapsAndTime). Because checkedId
        // is later cast straight to Ranking, the cast matches only while the enum gives these two
        // the values 0 and 1.
        const QList<Ranking> rankings { Ranking::BestLap, Ranking::LapsAndTime };
        for (int i = 0; i < rankings.size(); ++i) {
            auto *b = new QRadioButton(ResultList::caption(rankings.at(i)));
            m_ranking->addButton(b, i);
            boxLayout->addWidget(b);
        }
        // LapsAndTime (id 1) is the starting ranking, so the first module() call and the first
        // template list use it.
        m_ranking->button(1)->setChecked(true);
        // Each ranking has its own module name, so switching the ranking reloads the template list
        // for that module.
        connect(m_ranking, &QButtonGroup::idClicked, this, [this] { m_templates->setModule(module()); });
        rightLayout->addWidget(box);
    }
    rightLayout->addWidget(new QLabel(QStringLiteral("Tiskové předlohy:")));
    rightLayout->addWidget(m_templates, 1);
    // For result lists this call has to come after the ranking group is built, because module()
    // reads its checked id.
    m_templates->setModule(module());
    connect(m_templates, &TemplatePanel::editRequested, this, [this](const TemplateStore::Row &row) {
        // The editor needs a race to fill its preview, so it does not open unless exactly one race
        // is selected. The report is prepared with the counter of the template being edited, and
        // its sections become the editor's sample data.
        const QString raceId = m_races->selectedForPrint();
        if (raceId.isEmpty())
            return;
        QString error;
        const auto prepared = m_kind == Kind::Pit ? m_center.printing().preparePit(raceId, row.counter, &error)
                                                  : m_center.printing().prepareResultList(raceId,
                                                      ResultList::Ranking(m_ranking->checkedId()), row.counter, &error);
        // A failed preparation ends here without a message, unlike preview and print, which show
        // any non-empty error.
        if (!prepared)
            return;
        TemplateEditor editor(m_center.printing().templates(), row, prepared->sections, this);
        editor.exec();
        // Once the modal editor closes, the list is reloaded so that a saved text and its new
        // modified time appear.
        m_templates->reload();
    });

    auto *previewButton = new QPushButton(QStringLiteral("&Náhled vybraného závodu"));
    auto *printButton = new QPushButton(QStringLiteral("&Tisk vybraného závodu"));
    auto *lastButton = new QPushButton(QStringLiteral("Vytisknout poslední dnes uložený"));
    auto *closeButton = new QPushButton(QStringLiteral("&Zavřít"));
    connect(previewButton, &QPushButton::clicked, this, &RaceReportWindow::preview);
    connect(printButton, &QPushButton::clicked, this, &RaceReportWindow::print);
    connect(lastButton, &QPushButton::clicked, this, &RaceReportWindow::printLastToday);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    // A double click prints right away. print ignores the emitted id and works from the current
    // selection through selectedForPrint.
    connect(m_races, &RaceDayList::raceActivated, this, &RaceReportWindow::print);

    auto *left = new QWidget;
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(m_races, 1);
    for (QPushButton *b : { previewButton, printButton, lastButton })
        leftLayout->addWidget(b);
    auto *split = new QSplitter;
    split->addWidget(left);
    split->addWidget(right);
    split->setStretchFactor(1, 3);
    split->setSizes({ 380, 700 });
    left->setMinimumWidth(340);
    m_status = new QLabel;
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_status, 1);
    bottom->addWidget(closeButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    layout->addLayout(bottom);
    // Fills the race list for today, since the date edit emits no change for its starting date.
    m_races->reload();
    resize(1100, 600);
}

QString RaceReportWindow::module() const
{
    if (m_kind == Kind::Pit)
        return PitPrint::module();
    return ResultList::module(ResultList::Ranking(m_ranking->checkedId()));
}

void RaceReportWindow::preview()
{
    const QString id = m_races->selectedForPrint();
    if (id.isEmpty())
        return;
    QString error;
    // Preview uses the template selected in the panel; selectedCounter passes 0 when none or
    // several are selected.
    const auto prepared = m_kind == Kind::Pit
        ? m_center.printing().preparePit(id, m_templates->selectedCounter(), &error)
        : m_center.printing().prepareResultList(
            id, ResultList::Ranking(m_ranking->checkedId()), m_templates->selectedCounter(), &error);
    if (!prepared) {
        if (!error.isEmpty())
            Prompt::message(error, QStringLiteral("Chyba tisku"), Prompt::Icon::Warning);
        return;
    }
    PrintOutput::preview(*prepared, this);
}

void RaceReportWindow::print()
{
    const QString id = m_races->selectedForPrint();
    if (id.isEmpty())
        return;
    QString error;
    // Printing always passes counter 0, whatever is selected in the template panel.
    const auto prepared = m_kind == Kind::Pit
        ? m_center.printing().preparePit(id, 0, &error)
        : m_center.printing().prepareResultList(id, ResultList::Ranking(m_ranking->checkedId()), 0, &error);
    if (!prepared) {
        if (!error.isEmpty())
            Prompt::message(error, QStringLiteral("Chyba tisku"), Prompt::Icon::Warning);
        return;
    }
    // Only the note of the result is shown here. Because quiet stays false, PrintOutput::print
    // reports a failure in a message box itself.
    m_status->setText(PrintOutput::print(m_center.printing(), *prepared).note);
}

void RaceReportWindow::printLastToday()
{
    // setDate reloads even when the picker already shows today, so the rows checked below are
    // fresh.
    m_races->setDate(lapora::toQDate(Clock::now()));
    if (m_races->rows().isEmpty()) {
        Prompt::message(QStringLiteral("Dnes ještě nebyl uložen žádný závod, zvolte jiný den"),
            QStringLiteral("Data nenalezena"), Prompt::Icon::Information);
        return;
    }
    // Selects the last row of today's list, and print then takes the race from the selection.
    m_races->view()->selectRow(int(m_races->rows().size()) - 1);
    print();
}
