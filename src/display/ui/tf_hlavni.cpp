#include "display/ui/tf_hlavni.h"

#include "common/clock.h"
#include "common/prompt.h"
#include "common/paths.h"
#include "common/timetext.h"
#include "display/headergridmodel.h"
#include "display/lapchartmodel.h"
#include "display/passlistmodel.h"
#include "display/ui/drivernamesdialog.h"
#include "display/lapchartpopup.h"
#include "display/pitgridsettings.h"
#include "display/pitpanelmodel.h"
#include "display/ui/tf_dgrfont.h"
#include "display/ui/tf_pitdgrfont.h"
#include "race/lapeditor.h"
#include "race/ui/tf_manuale.h"
#include "race/racedata.h"
#include "race/standings.h"
#include "race/raceengine.h"
#include "settings/programsettings.h"
#include "settings/trackmanager.h"
#include "settings/ui/settingswindow.h"

#include <QAction>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QComboBox>
#include <QDate>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace lapora;
using Color = RaceDisplay::Color;

namespace {

QColor colorOf(Color c)
{
    switch (c) {
    case Color::Navy:
        return QColor(0x00, 0x00, 0x80);
    case Color::Green:
        return QColor(0x00, 0x80, 0x00);
    case Color::Maroon:
        return QColor(0x80, 0x00, 0x00);
    case Color::Olive:
        return QColor(0x80, 0x80, 0x00);
    case Color::Silver:
        return QColor(0xC0, 0xC0, 0xC0);
    case Color::Lime:
        return QColor(0x00, 0xFF, 0x00);
    }
    return Qt::black;
}

QLabel *heading(const QString &text)
{
    auto *label = new QLabel(text);
    label->setStyleSheet(
        QStringLiteral("background: #000080; color: white; font-weight: bold; font-size: 11px; padding: 2px;"));
    return label;
}

QTableView *passList(const QString &name, PassListModel *model)
{
    auto *list = new QTableView;
    list->setObjectName(name);
    list->setModel(model);
    list->verticalHeader()->hide();
    list->verticalHeader()->setDefaultSectionSize(16);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setShowGrid(false);
    list->horizontalHeader()->resizeSection(0, 34);
    list->horizontalHeader()->resizeSection(1, 60);
    list->horizontalHeader()->setStretchLastSection(true);
    // The column is narrow: a compact font, and never an ellipsis in place of a digit.
    list->setFont(GridSettings::sampleFont().font);
    list->setTextElideMode(Qt::ElideNone);
    list->setStyleSheet(QStringLiteral("QTableView::item { padding: 0px 1px; }"));
    return list;
}

} // namespace

TF_Hlavni::TF_Hlavni(RaceEngine &engine, TrackManager &tracks, ProgramSettings &settings, QWidget *parent)
    : QMainWindow(parent)
    , m_engine(engine)
    , m_tracks(tracks)
    , m_settings(settings)
{
    m_lapChartModel = new LapChartModel(engine.data(), engine.state(), this);
    m_headerModel = new HeaderGridModel(engine.data(), engine.state(), this);
    m_receivedModel = new PassListModel(false, this);
    m_ignoredModel = new PassListModel(true, this);
    setObjectName(QStringLiteral("TF_Hlavni"));
    setWindowTitle(QStringLiteral("Lapora 3.59"));
    setMinimumSize(1316, 768);
    createMenu();
    createWidgets();
    createStatusBar();
    createGridMenus();
    connectWidgets();
    setGridSettings(LoadGridSettings(Paths::programIni()));
    applyDisplay();
}

void TF_Hlavni::createGridMenus()
{
    auto addMenu = [this](QWidget *grid) {
        grid->setContextMenuPolicy(Qt::ActionsContextMenu);
        grid->addAction(m_editNamesAction);
        auto *definitions = new QAction(QStringLiteral("Definice jezdců pro další jízdy"), grid);
        definitions->setEnabled(false);
        grid->addAction(definitions);
        auto *record = new QAction(QStringLiteral("Editovat rekord"), grid);
        connect(record, &QAction::triggered, this, &TF_Hlavni::recordEditRequested);
        grid->addAction(record);
        auto *settings = new QAction(QStringLiteral("Nastavení programu a tratí"), grid);
        connect(settings, &QAction::triggered, this, [this] { openSettings(int(SettingsWindow::Page::Tracks)); });
        grid->addAction(settings);
        auto *monitors = new QAction(QStringLiteral("Nastavení ext. monitorů"), grid);
        monitors->setEnabled(false);
        grid->addAction(monitors);
        auto *history = new QAction(QStringLiteral("Historie závodů"), grid);
        history->setEnabled(false);
        grid->addAction(history);
        auto *look = new QAction(QStringLiteral("Nastavení šířky sloupce a fontu"), grid);
        connect(look, &QAction::triggered, this, &TF_Hlavni::editGridSettings);
        grid->addAction(look);
    };
    addMenu(m_headerGrid);
    addMenu(m_pitGrid);
    // The lap chart's menu depends on the clicked cell (manual corrections).
    for (QAction *a : m_headerGrid->actions())
        if (a->text() != QStringLiteral("Nastavení šířky sloupce a fontu"))
            m_lapChart->addAction(a);
    m_lapChart->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_lapChart, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        const QModelIndex index = m_lapChart->indexAt(pos);
        showLapChartMenu(index.row(), index.column(), m_lapChart->viewport()->mapToGlobal(pos));
    });
    // The PIT grid's last command opens the PIT grid settings instead.
    for (QAction *a : m_pitGrid->actions())
        if (a->text() == QStringLiteral("Nastavení šířky sloupce a fontu")) {
            disconnect(a, &QAction::triggered, this, nullptr);
            connect(a, &QAction::triggered, this, &TF_Hlavni::editPitGridSettings);
        }
    m_recordLabel->installEventFilter(this);
    connect(m_editNamesAction, &QAction::triggered, this, [this] { editDriverNames(0); });

    // Double-click on a driver's name above a kart column.
    connect(m_headerGrid, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.row() != HeaderGridModel::Names || index.column() < 1)
            return;
        if (m_engine.state().RaceRunning) {
            editDriverNames(m_headerModel->shownKarts().value(index.column() - 1));
            return;
        }
        Prompt::question(QStringLiteral("Editace jednotlivých jezdců z tohoto místa je možná pouze během závodu. Chcete "
                                        "spustit dialog definic jezdců pro další závody ?"),
                         QStringLiteral("Editace jezdců."));
        // The driver definitions window comes with the definitions of coming races.
    });

    // Ctrl+H shows or hides the panel of received passes.
    auto *togglePanel = new QAction(this);
    togglePanel->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    connect(togglePanel, &QAction::triggered, this, [this] { m_leftColumn->setVisible(!m_leftColumn->isVisible()); });
    addAction(togglePanel);
}

void TF_Hlavni::showLapChartMenu(int row, int column, const QPoint &globalPos)
{
    QMenu menu(this);
    const LapChartPopup popup = m_lapEditor && row >= 0 && column >= 0
                                    ? LapChartPopup::forCell(*m_lapChartModel, row, column, m_settings.cb_manual_entry)
                                    : LapChartPopup();
    QAction *edit = nullptr;
    QAction *add = nullptr;
    if (popup.open) {
        edit = menu.addAction(LapChartPopup::editCommand());
        add = menu.addAction(LapChartPopup::addCommand());
        menu.addSeparator();
        QAction *info = menu.addAction(popup.info);
        info->setEnabled(false);
        menu.addSeparator();
    }
    menu.addActions(m_lapChart->actions());
    QAction *look = menu.addAction(QStringLiteral("Nastavení šířky sloupce a fontu"));
    QAction *chosen = menu.exec(globalPos);
    if (!chosen)
        return;
    if (chosen == look) {
        editGridSettings();
    } else if (chosen == edit) {
        if (m_lapEditor->checkEdit(popup.kart, popup.lap))
            TF_ManualE(*m_lapEditor, m_engine, TF_ManualE::Mode::EditLap, popup.kart, popup.lap, this).exec();
    } else if (chosen == add) {
        if (m_lapEditor->checkAdd(popup.kart))
            TF_ManualE(*m_lapEditor, m_engine, TF_ManualE::Mode::AddLap, popup.kart, 0, this).exec();
    }
}

void TF_Hlavni::setPitPanel(PitPanelModel *model)
{
    m_pitModel = model;
    m_pitGrid->setModel(model);
    model->setGridSettings(LoadPitGridSettings(Paths::programIni()));
    rebuildPitPanel();
}

void TF_Hlavni::editPitGridSettings()
{
    if (!m_pitModel)
        return;
    TF_PITDgrfont dialog(LoadPitGridSettings(Paths::programIni()), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    SavePitGridSettings(dialog.settings(), Paths::programIni());
    m_pitModel->setGridSettings(dialog.settings());
    rebuildPitPanel();
}

void TF_Hlavni::applyProgramSettings()
{
    m_leftColumn->setVisible(m_settings.Ch_panel);
    const int pit = qBound(0, m_settings.R_OnScreen_PIT_store_values, 2);
    if (QAbstractButton *b = m_pitMode->button(pit))
        b->setChecked(true);
    m_pitPanel->setVisible(pit != 0);
    rebuildLapChart();
    rebuildPitPanel();
}

void TF_Hlavni::editDriverNames(int kart)
{
    if (!m_engine.state().RaceRunning)
        return;
    QStringList names;
    for (int k = 1; k <= RaceData::kMaxKart; ++k)
        names.append(m_engine.data().DriverName[k]);
    DriverNamesDialog dialog(m_tracks.current().nazev, names, this);
    dialog.selectKart(kart);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (!m_engine.setDriverNames(dialog.names()))
        setStatusPanel(kStatusPanels - 1, QStringLiteral("POZOR selhalo vložení jezdců do zálohy."), Qt::black, 0);
    Q_EMIT driverNamesChanged();
    rebuildLapChart();
}

void TF_Hlavni::editGridSettings()
{
    TF_Dgrfont dialog(m_grid, this);
    const GridSettings before = m_grid;
    connect(&dialog, &TF_Dgrfont::colorChanged, this, [this](int bgr) {
        GridSettings s = m_grid;
        s.col1_color = bgr;
        setGridSettings(s);
    });
    if (dialog.exec() == QDialog::Accepted) {
        setGridSettings(dialog.settings());
        SaveGridSettings(m_grid, Paths::programIni());
    } else {
        setGridSettings(before);
    }
}

void TF_Hlavni::createMenu()
{
    auto disabled = [](QAction *a) {
        a->setEnabled(false);
        return a;
    };
    QMenu *races = menuBar()->addMenu(QStringLiteral("&Závody"));
    disabled(races->addAction(QStringLiteral("&Definice jezdců pro další jízdy")));
    auto named = [](QAction *a, const char *name) {
        a->setObjectName(QLatin1String(name));
        return a;
    };
    m_raceLockedActions << named(disabled(races->addAction(QStringLiteral("&Zobrazit časy předchozí jízdy"))),
                                 "Poslednicislo");
    m_raceLockedActions << named(disabled(races->addAction(QStringLiteral("&Historie závodů"))), "Seznam");
    named(disabled(races->addAction(QStringLiteral("Zá&lohy závodů"))), "Zalohy");
    races->addSeparator();
    m_quitAction = races->addAction(QStringLiteral("&Ukončit program"));
    m_quitAction->setObjectName(QStringLiteral("Konec"));

    QMenu *view = menuBar()->addMenu(QStringLiteral("Z&obrazit"));
    m_servicePanelAction = disabled(view->addAction(QStringLiteral("&Servisní okno Ramp")));
    m_servicePanelAction->setObjectName(QStringLiteral("ServisPanelAM"));
    disabled(view->addAction(QStringLiteral("S&ervisní okno TCP")));

    QMenu *print = menuBar()->addMenu(QStringLiteral("&Tisk"));
    m_printActions << disabled(print->addAction(QStringLiteral("Vý&sledky a časy")));
    m_raceLockedActions << named(disabled(print->addAction(QStringLiteral("&Tisk podle čísla"))), "Tiskdlecisla");
    print->addSeparator();
    disabled(print->addAction(QStringLiteral("&Provozní statistiky")));
    print->addSeparator();
    disabled(print->addAction(QStringLiteral("&Výsledková listina")));
    disabled(print->addAction(QStringLiteral("T&isk PIT")));

    QMenu *service = menuBar()->addMenu(QStringLiteral("S&ervis"));
    m_settingsAction = service->addAction(QStringLiteral("&Nastavení programu a tratí"));
    m_settingsAction->setObjectName(QStringLiteral("Nastaveni"));
    m_settingsAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    disabled(service->addAction(QStringLiteral("N&astavení ext. monitorů")));
    service->addSeparator();
    m_raceLockedActions << named(disabled(service->addAction(QStringLiteral("&Test databáze"))), "baze_test");

    QMenu *info = menuBar()->addMenu(QStringLiteral("&Informace"));
    m_raceLockedActions << disabled(info->addAction(QStringLiteral("&Poslední změny")));
    info->addSeparator();
    disabled(info->addAction(QStringLiteral("&O programu")));

    m_editNamesAction = new QAction(QStringLiteral("Editovat názvy jezdců"), this);
    m_editNamesAction->setEnabled(false);
}

void TF_Hlavni::createWidgets()
{
    auto *central = new QWidget;
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(createStatusLine());
    layout->addWidget(createInfoStrip());
    layout->addWidget(createBody(), 1);
    setCentralWidget(central);
}

QWidget *TF_Hlavni::createStatusLine()
{
    auto *line = new QWidget;
    line->setObjectName(QStringLiteral("Panel1Line"));
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_panel1 = new QLabel(QStringLiteral("Neběží žádný závod"));
    m_panel1->setObjectName(QStringLiteral("Panel1"));
    m_panel1->setAlignment(Qt::AlignCenter);
    m_panel1->setMinimumHeight(30);
    m_panel1->setAutoFillBackground(true);
    QFont f = m_panel1->font();
    f.setBold(true);
    f.setPixelSize(16);
    m_panel1->setFont(f);
    layout->addWidget(m_panel1, 1);

    m_rxClock2 = new QLabel;
    m_rxClock2->setObjectName(QStringLiteral("RxClock2"));
    m_rxClock2->setAlignment(Qt::AlignCenter);
    m_rxClock2->setMinimumWidth(110);
    m_rxClock2->setStyleSheet(QStringLiteral("background: black; color: yellow; font-weight: bold; font-size: 16px;"));
    layout->addWidget(m_rxClock2);
    auto *clockTimer = new QTimer(this);
    connect(clockTimer, &QTimer::timeout, this, &TF_Hlavni::updateClock);
    clockTimer->start(500);
    updateClock();
    return line;
}

QWidget *TF_Hlavni::createInfoStrip()
{
    auto *strip = new QWidget;
    strip->setObjectName(QStringLiteral("Panel5"));
    strip->setAutoFillBackground(true);
    QPalette pal = strip->palette();
    pal.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    strip->setPalette(pal);
    auto *layout = new QHBoxLayout(strip);
    layout->setContentsMargins(4, 4, 4, 4);

    // The four clock displays, two by two, each under its caption.
    auto *clocks = new QGridLayout;
    clocks->setHorizontalSpacing(6);
    clocks->setVerticalSpacing(0);
    const QStringList captions = {QStringLiteral("Do konce závodu"), QStringLiteral("Čas zahájení závodu "),
                                  QStringLiteral("Předpokládaný konec "), QStringLiteral("Trvání závodu")};
    const QStringList hints = {QStringLiteral("čas do konce závodu"), QStringLiteral("Čas zahájení závodu"),
                               QStringLiteral("Čas konce závodu ( předpoklad )"), QStringLiteral("Čas od startu závodu")};
    // DisplEdit1 remaining, DisplEdit2 start, DisplEdit3 planned end, DisplEdit4 elapsed.
    const std::array<int, 4> order = {RaceDisplay::Remaining, RaceDisplay::Start, RaceDisplay::PlannedEnd,
                                      RaceDisplay::Elapsed};
    for (int i = 0; i < 4; ++i) {
        const int which = order[i];
        auto *caption = new QLabel(captions[i]);
        auto *display = new QLabel(QStringLiteral("--:--:--"));
        display->setObjectName(QStringLiteral("DisplEdit") + QString::number(which + 1));
        display->setToolTip(hints[i]);
        display->setAlignment(Qt::AlignCenter);
        display->setFixedSize(112, 26);
        m_clocks[which] = display;
        clocks->addWidget(caption, (i / 2) * 2, i % 2);
        clocks->addWidget(display, (i / 2) * 2 + 1, i % 2);
    }
    layout->addLayout(clocks);

    // Quick track switch and the track panel.
    auto *trackGroup = new QGroupBox(QStringLiteral("Rychlé přepínání tratí"));
    auto *trackLayout = new QGridLayout(trackGroup);
    m_trackBox = new QComboBox;
    m_trackBox->setObjectName(QStringLiteral("ComboBox1"));
    m_trackBox->setMinimumWidth(220);
    m_trackBox->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *setTrack = new QAction(QStringLiteral("Nastavit trať"), m_trackBox);
    connect(setTrack, &QAction::triggered, this, [this] { openSettings(int(SettingsWindow::Page::Tracks)); });
    m_trackBox->addAction(setTrack);
    trackLayout->addWidget(m_trackBox, 0, 0, 1, 4);
    trackLayout->setHorizontalSpacing(6);
    trackLayout->setVerticalSpacing(2);
    auto addPair = [&](int row, int col, const QString &caption, QLabel *&value, const char *name) {
        auto *label = new QLabel(caption);
        label->setMinimumWidth(label->sizeHint().width());
        trackLayout->addWidget(label, row, col);
        value = new QLabel;
        value->setObjectName(QLatin1String(name));
        QFont bold = value->font();
        bold.setBold(true);
        value->setFont(bold);
        value->setMinimumWidth(64);
        trackLayout->addWidget(value, row, col + 1);
    };
    addPair(1, 0, QStringLiteral("Počet kol:"), m_lapsLabel, "l_kola");
    addPair(1, 2, QStringLiteral("Doba tratě:"), m_durationLabel, "l_doba");
    addPair(2, 0, QStringLiteral("STOP Prodleva:"), m_coolDownLabel, "l_prodleva");
    addPair(2, 2, QStringLiteral("Rekord tratě:"), m_recordLabel, "ll_re");
    m_recordLabel->setToolTip(QStringLiteral("Rekord tratě, stiskem lze vynulovat"));
    addPair(3, 0, QStringLiteral("Cena jízdy:"), m_priceLabel, "l_cena");
    layout->addWidget(trackGroup);

    // External monitors come with the monitor windows.
    auto *monitors = new QGroupBox(QStringLiteral("Externi Monitory"));
    auto *monLayout = new QGridLayout(monitors);
    for (int i = 1; i <= 6; ++i) {
        auto *b = new QPushButton(QString::number(i));
        b->setFixedWidth(28);
        b->setEnabled(false);
        b->setToolTip(QStringLiteral("Monitor %1").arg(i));
        monLayout->addWidget(b, (i - 1) / 3, (i - 1) % 3);
    }
    layout->addWidget(monitors);

    // Race buttons.
    auto *buttons = new QVBoxLayout;
    m_startButton = new QPushButton(QStringLiteral("START"));
    m_startButton->setObjectName(QStringLiteral("StartButton1"));
    m_stopButton = new QPushButton(QStringLiteral("STOP"));
    m_stopButton->setObjectName(QStringLiteral("StopButton2"));
    m_stopNoPrintButton = new QPushButton(QStringLiteral("Stop bez tisku"));
    m_stopNoPrintButton->setObjectName(QStringLiteral("StopButton8"));
    for (QPushButton *b : {m_startButton, m_stopButton}) {
        QFont bf = b->font();
        bf.setBold(true);
        bf.setPointSize(bf.pointSize() + 3);
        b->setFont(bf);
        b->setMinimumSize(96, 34);
    }
    auto *bigButtons = new QHBoxLayout;
    bigButtons->addWidget(m_startButton);
    bigButtons->addWidget(m_stopButton);
    buttons->addLayout(bigButtons);
    buttons->addWidget(m_stopNoPrintButton);
    layout->addLayout(buttons);

    // Autostart.
    m_autostartGroup = new QGroupBox(QStringLiteral("Autostart"));
    m_autostartGroup->setObjectName(QStringLiteral("GroupBox3"));
    auto *autoLayout = new QVBoxLayout(m_autostartGroup);
    m_autostartLabel = new QLabel(QStringLiteral("Možný za:"));
    m_autostartLabel->setObjectName(QStringLiteral("L_first"));
    m_autostartDisplay = new QLabel(QStringLiteral("Ready"));
    m_autostartDisplay->setObjectName(QStringLiteral("at_disp2"));
    m_autostartDisplay->setAlignment(Qt::AlignCenter);
    m_autostartDisplay->setMinimumWidth(80);
    autoLayout->addWidget(m_autostartLabel);
    autoLayout->addWidget(m_autostartDisplay);
    layout->addWidget(m_autostartGroup);

    // Minimum lap time.
    auto *minLap = new QGroupBox(QStringLiteral("Minimální čas kola"));
    auto *minLayout = new QVBoxLayout(minLap);
    m_minLapLabel = new QLabel;
    m_minLapLabel->setObjectName(QStringLiteral("l_minkolo"));
    m_ignoredCountLabel = new QLabel;
    m_ignoredCountLabel->setObjectName(QStringLiteral("l_ignorovano"));
    m_ignoredCountLabel->setToolTip(QStringLiteral("Počet ignorovaných průjezdů"));
    minLayout->addWidget(m_minLapLabel);
    minLayout->addWidget(m_ignoredCountLabel);
    layout->addWidget(minLap);

    // Lap display and PIT panel modes, one above the other.
    auto *modes = new QVBoxLayout;
    modes->setSpacing(0);
    auto *lapModeBox = new QGroupBox(QStringLiteral("Zobrazení kol"));
    lapModeBox->setObjectName(QStringLiteral("R_zobrazeni_kol"));
    auto *lapModeLayout = new QHBoxLayout(lapModeBox);
    lapModeLayout->setContentsMargins(6, 0, 6, 0);
    m_lapMode = new QButtonGroup(this);
    const QStringList lapModes = {QStringLiteral("všechny"), QStringLiteral("10 nových")};
    for (int i = 0; i < lapModes.size(); ++i) {
        auto *r = new QRadioButton(lapModes[i]);
        m_lapMode->addButton(r, i);
        lapModeLayout->addWidget(r);
    }
    modes->addWidget(lapModeBox);

    auto *pitBox = new QGroupBox(QStringLiteral("Panel PIT Stop"));
    pitBox->setObjectName(QStringLiteral("Ra_OnScreen_PIT"));
    auto *pitLayout = new QHBoxLayout(pitBox);
    pitLayout->setContentsMargins(6, 0, 6, 0);
    m_pitMode = new QButtonGroup(this);
    const QStringList pitModes = {QStringLiteral("OFF"), QStringLiteral("Plný"), QStringLiteral("Jen aktuální ")};
    for (int i = 0; i < pitModes.size(); ++i) {
        auto *r = new QRadioButton(pitModes[i]);
        m_pitMode->addButton(r, i);
        pitLayout->addWidget(r);
    }
    modes->addWidget(pitBox);
    layout->addLayout(modes);
    layout->addStretch(1);
    return strip;
}

QWidget *TF_Hlavni::createBody()
{
    auto *body = new QWidget;
    auto *bodyLayout = new QHBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(2);

    m_leftColumn = new QWidget;
    m_leftColumn->setObjectName(QStringLiteral("Panel3"));
    m_leftColumn->setFixedWidth(115);
    auto *left = new QVBoxLayout(m_leftColumn);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    auto *lists = new QSplitter(Qt::Vertical);
    auto *received = new QWidget;
    auto *receivedLayout = new QVBoxLayout(received);
    receivedLayout->setContentsMargins(0, 0, 0, 0);
    receivedLayout->setSpacing(0);
    receivedLayout->addWidget(heading(QStringLiteral("  Data z přijímače")));
    m_receivedList = passList(QStringLiteral("ListView1"), m_receivedModel);
    receivedLayout->addWidget(m_receivedList);
    auto *ignored = new QWidget;
    auto *ignoredLayout = new QVBoxLayout(ignored);
    ignoredLayout->setContentsMargins(0, 0, 0, 0);
    ignoredLayout->setSpacing(0);
    ignoredLayout->addWidget(heading(QStringLiteral("  Ignorované průjezdy")));
    m_ignoredList = passList(QStringLiteral("ListView2"), m_ignoredModel);
    ignoredLayout->addWidget(m_ignoredList);
    lists->addWidget(received);
    lists->addWidget(ignored);
    lists->setSizes({500, 125});
    left->addWidget(lists);
    bodyLayout->addWidget(m_leftColumn);

    auto *centre = new QWidget;
    auto *centreLayout = new QVBoxLayout(centre);
    centreLayout->setContentsMargins(0, 0, 0, 0);
    centreLayout->setSpacing(0);
    centreLayout->addWidget(heading(QStringLiteral("  Průběžné údaje o časech běžícího závodu..")));
    m_headerGrid = new QTableView;
    m_headerGrid->setObjectName(QStringLiteral("RxDynGridHla"));
    m_headerGrid->setFixedHeight(72);
    m_headerGrid->setModel(m_headerModel);
    m_headerGrid->verticalHeader()->hide();
    m_headerGrid->verticalHeader()->setDefaultSectionSize(16);
    m_headerGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_headerGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_headerGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_headerGrid->setTextElideMode(Qt::ElideNone);
    m_headerGrid->setWordWrap(false);
    m_headerGrid->setStyleSheet(QStringLiteral("QTableView::item { padding: 0px 1px; }"));
    m_headerGrid->horizontalHeader()->setFixedHeight(18);
    centreLayout->addWidget(m_headerGrid);
    m_lapChart = new QTableView;
    m_lapChart->setObjectName(QStringLiteral("RxDynGrid"));
    m_lapChart->setModel(m_lapChartModel);
    m_lapChart->verticalHeader()->hide();
    m_lapChart->verticalHeader()->setDefaultSectionSize(17);
    // Narrow kart columns show as much of a time as fits rather than an ellipsis.
    m_lapChart->setTextElideMode(Qt::ElideNone);
    m_lapChart->setWordWrap(false);
    m_lapChart->setStyleSheet(QStringLiteral("QTableView::item { padding: 0px 1px; }"));
    m_lapChart->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The header grid follows the lap chart's horizontal scrolling: their columns line up.
    connect(m_lapChart->horizontalScrollBar(), &QScrollBar::valueChanged, m_headerGrid->horizontalScrollBar(),
            &QScrollBar::setValue);
    centreLayout->addWidget(m_lapChart, 1);
    bodyLayout->addWidget(centre, 1);

    m_pitPanel = new QWidget;
    m_pitPanel->setObjectName(QStringLiteral("Panel11"));
    auto *pitLayout = new QVBoxLayout(m_pitPanel);
    pitLayout->setContentsMargins(0, 0, 0, 0);
    pitLayout->setSpacing(0);
    pitLayout->addWidget(heading(QStringLiteral("  PIT Stop")));
    m_pitProtection = new QLabel;
    m_pitProtection->setObjectName(QStringLiteral("Panel_PIT_lhuta"));
    m_pitProtection->setAlignment(Qt::AlignCenter);
    m_pitProtection->setStyleSheet(QStringLiteral("background: #800000; color: white; font-weight: bold;"));
    m_pitProtection->hide();
    pitLayout->addWidget(m_pitProtection);
    m_pitGrid = new QTableView;
    m_pitGrid->setObjectName(QStringLiteral("PITRxDynGrid"));
    m_pitGrid->verticalHeader()->hide();
    m_pitGrid->verticalHeader()->setDefaultSectionSize(17);
    m_pitGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pitGrid->setSelectionMode(QAbstractItemView::NoSelection);
    pitLayout->addWidget(m_pitGrid, 1);
    m_pitPanel->setFixedWidth(500);
    bodyLayout->addWidget(m_pitPanel);
    return body;
}

void TF_Hlavni::createStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    for (int i = 0; i < kStatusPanels; ++i) {
        auto *panel = new QLabel;
        panel->setObjectName(QStringLiteral("StatusPanel") + QString::number(i + 1));
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setAlignment(Qt::AlignCenter);
        m_statusPanels[i] = panel;
        if (i == kStatusPanels - 1) {
            panel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            bar->addWidget(panel, 1);
        } else {
            bar->addWidget(panel);
        }
    }
    setStatusPanel(0, QStringLiteral("FTDI error"), Qt::red, 55);
    for (int i = 1; i < kStatusPanels - 1; ++i)
        setStatusPanel(i, QString(), Qt::black, 0);
}

void TF_Hlavni::connectWidgets()
{
    connect(&m_engine, &RaceEngine::displayChanged, this, &TF_Hlavni::applyDisplay);
    connect(m_startButton, &QPushButton::clicked, &m_engine, &RaceEngine::startButton);
    connect(m_stopButton, &QPushButton::clicked, &m_engine, &RaceEngine::stopButton);
    connect(m_stopNoPrintButton, &QPushButton::clicked, &m_engine, &RaceEngine::stopWithoutPrint);
    connect(m_quitAction, &QAction::triggered, this, &QWidget::close);
    connect(m_settingsAction, &QAction::triggered, this, [this] { openSettings(int(SettingsWindow::Page::Tracks)); });
    connect(m_trackBox, &QComboBox::currentTextChanged, this, &TF_Hlavni::onQuickSwitch);
    connect(m_lapMode, &QButtonGroup::idClicked, this, &TF_Hlavni::onLapModeChanged);
    connect(m_pitMode, &QButtonGroup::idClicked, this, [this](int mode) {
        m_settings.R_OnScreen_PIT_store_values = mode;
        m_pitPanel->setVisible(mode != 0);
        refreshTrackPanel();
        rebuildPitPanel();
    });
    connect(&m_tracks, &TrackManager::currentTrackChanged, this, [this] {
        copyTrackList();
        refreshTrackPanel();
    });
    connect(&m_engine, &RaceEngine::raceStarted, this, &TF_Hlavni::refreshTrackPanel);
    connect(&m_engine, &RaceEngine::raceEnded, this, &TF_Hlavni::refreshTrackPanel);
}

void TF_Hlavni::updateClock()
{
    const DateTimeMs now = Clock::now();
    m_rxClock2->setText(TimeText::longTime(timeOfDay(now)));
    const QDate today = toQDate(now);
    m_rxClock2->setToolTip(TimeText::weekdayName(today) + u' ' + TimeText::shortDate(today));
}

void TF_Hlavni::setStatusPanel(int index, const QString &text, const QColor &color, int width)
{
    if (index < 0 || index >= kStatusPanels)
        return;
    QLabel *panel = m_statusPanels[index];
    panel->setText(text);
    if (index < kStatusPanels - 1) {
        panel->setVisible(width > 0);
        panel->setMinimumWidth(width);
        panel->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(color.name()));
    }
}

QString TF_Hlavni::statusPanelText(int index) const
{
    return index >= 0 && index < kStatusPanels ? m_statusPanels[index]->text() : QString();
}

void TF_Hlavni::applyDisplay()
{
    const RaceDisplay &d = m_engine.display();
    m_panel1->setText(d.statusText);
    QPalette pal = m_panel1->palette();
    pal.setColor(QPalette::Window, colorOf(d.statusColor));
    pal.setColor(QPalette::WindowText, Qt::white);
    m_panel1->setPalette(pal);
    m_statusPanels[kStatusPanels - 1]->setText(d.statusBarText);

    // Style sheets are applied only when a colour changes: the clocks tick twice a second.
    auto paintDisplay = [](QLabel *label, const QString &text, Color color) {
        label->setText(text);
        if (label->property("displayColor").toInt() == int(color) + 1)
            return;
        label->setProperty("displayColor", int(color) + 1);
        label->setStyleSheet(QStringLiteral("background: black; color: %1; font-weight: bold; font-size: 15px;")
                                 .arg(colorOf(color).name()));
    };
    for (int i = 0; i < 4; ++i)
        paintDisplay(m_clocks[i], d.clocks[i].text, d.clocks[i].color);

    m_startButton->setEnabled(d.startEnabled);
    m_trackBox->setEnabled(!d.raceLocked);
    // Commands whose windows are not part of the program yet stay disabled.
    for (QAction *a : std::as_const(m_raceLockedActions))
        a->setEnabled(!d.raceLocked && m_provided.contains(a));
    for (QAction *a : std::as_const(m_printActions))
        a->setEnabled(false);
    m_editNamesAction->setEnabled(d.editDriverNamesEnabled);

    m_autostartGroup->setVisible(d.autostartVisible);
    m_autostartLabel->setVisible(d.autostartLabelVisible);
    paintDisplay(m_autostartDisplay, d.autostartText, d.autostartColor);

    m_pitProtection->setVisible(d.pitProtectionVisible);
    m_pitProtection->setText(d.pitProtectionText);
    if (!d.recordText.isEmpty())
        m_recordLabel->setText(d.recordText);
    m_ignoredCountLabel->setText(QString::number(m_engine.state().IgnoredPassCount));
    if (m_settingsWindow)
        m_settingsWindow->setRaceRunning(m_engine.state().RaceRunning, m_engine.restoredRace());
}

void TF_Hlavni::copyTrackList()
{
    m_updatingTrackBox = true;
    m_trackBox->clear();
    m_trackBox->addItems(m_tracks.trackList());
    m_trackBox->setCurrentText(m_tracks.currentName());
    const int index = m_trackBox->findText(m_tracks.currentName());
    if (index >= 0)
        m_trackBox->setCurrentIndex(index);
    m_updatingTrackBox = false;
}

void TF_Hlavni::refreshTrackPanel()
{
    const TrackSettings &t = m_tracks.current();
    m_lapsLabel->setText(QString::number(t.kola));
    m_durationLabel->setText(TrackTexts::duration(t));
    m_coolDownLabel->setText(TrackTexts::coolDown(t));
    m_recordLabel->setText(t.recordText);
    m_priceLabel->setText(TrackTexts::plainPrice(t.ED_cena) + u' ' + t.mena);
    if (t.ch_kola_limit_ignore) {
        m_minLapLabel->setText(QStringLiteral("ANO  ") + QString::number(t.ed_spodni_limit_kola) + QStringLiteral(" s"));
        m_ignoredCountLabel->show();
    } else {
        m_minLapLabel->setText(QStringLiteral("NE"));
        m_ignoredCountLabel->hide();
    }
    m_ignoredCountLabel->setText(QString::number(m_engine.state().IgnoredPassCount));
    if (QAbstractButton *b = m_lapMode->button(t.ra_OnScreen_show_values))
        b->setChecked(true);
    m_trackBox->setToolTip(TrackTexts::trackBoxHint(t));
}

void TF_Hlavni::onQuickSwitch(const QString &name)
{
    if (m_updatingTrackBox || m_engine.state().RaceRunning)
        return;
    m_tracks.quickSwitch(name);
    m_engine.resetForTrackSwitch();
    refreshTrackPanel();
}

void TF_Hlavni::onLapModeChanged(int mode)
{
    TrackSettings &t = m_tracks.current();
    if (t.ra_OnScreen_show_values == mode)
        return;
    t.ra_OnScreen_show_values = mode;
    m_tracks.saveCurrent();
    rebuildLapChart();
}

void TF_Hlavni::setSettingsWindow(SettingsWindow *window)
{
    m_settingsWindow = window;
    connect(window, &SettingsWindow::applied, this, &TF_Hlavni::rebuildLapChart);
    connect(window, &SettingsWindow::trackSwitched, this, [this] {
        if (m_engine.state().RaceRunning)
            return;
        clearPassLists();
        m_engine.showNextRaceIdle();
    });
    connect(window, &SettingsWindow::receiverPanelChanged, m_leftColumn, &QWidget::setVisible);
}

void TF_Hlavni::setServicePanel(QWidget *panel)
{
    m_servicePanel = panel;
    m_servicePanelAction->setEnabled(panel != nullptr);
    connect(m_servicePanelAction, &QAction::triggered, this, [this] {
        m_servicePanel->show();
        m_servicePanel->raise();
        m_servicePanel->activateWindow();
    });
}

QAction *TF_Hlavni::command(const QString &name) const
{
    return menuBar()->findChild<QAction *>(name);
}

void TF_Hlavni::provideCommand(const QString &name, std::function<void()> handler)
{
    QAction *a = command(name);
    if (!a)
        return;
    m_provided.insert(a);
    connect(a, &QAction::triggered, this, [handler] { handler(); });
    a->setEnabled(!m_raceLockedActions.contains(a) || !m_engine.display().raceLocked);
}

void TF_Hlavni::openSettings(int page)
{
    if (!m_settingsWindow)
        return;
    const auto p = m_engine.state().RaceRunning ? SettingsWindow::Page::Hardware : SettingsWindow::Page(page);
    Q_EMIT settingsOpening();
    m_settingsWindow->openModal(p);
    Q_EMIT settingsClosed();
    m_engine.SetAutostartDisplay(10);
}

void TF_Hlavni::clearPassLists()
{
    m_receivedModel->clear();
    m_ignoredModel->clear();
}

void TF_Hlavni::addPassRow(int kart, const QString &timeText, bool ignored, bool restored)
{
    PassListModel *model = ignored ? m_ignoredModel : m_receivedModel;
    model->append(kart, timeText, restored);
    (ignored ? m_ignoredList : m_receivedList)->scrollToBottom();
}

void TF_Hlavni::closeSettingsWindow()
{
    if (m_settingsWindow)
        m_settingsWindow->closeForAutostart();
}

void TF_Hlavni::rebuildLapChart()
{
    m_lapChartModel->setMode(LapChartModel::Mode(m_tracks.current().ra_OnScreen_show_values));
    m_headerModel->setNameLength(m_settings.ed_Jezdci_lng);
    const Standings standings(m_engine.data(), m_engine.state().AutostartKart);
    m_lapChartModel->rebuild(standings);
    m_headerModel->rebuild(standings);
    applyColumnWidths();
}

void TF_Hlavni::applyColumnWidths()
{
    // The chosen width, widened where this system's font would not fit a whole time: the
    // setting was made for the fonts of another system, and a clipped time misleads.
    const QFontMetrics metrics(m_grid.head.font);
    const bool lastTen = m_lapChartModel->mode() == LapChartModel::Mode::LastTen;
    const int needed = metrics.horizontalAdvance(lastTen ? QStringLiteral("99K 00:00.000") : QStringLiteral("00:00.000")) + 6;
    const int width = qMax(m_lapChartModel->kartColumnWidth(), needed);
    m_lapChart->setColumnWidth(0, 65);
    m_headerGrid->setColumnWidth(0, 65);
    for (int c = 1; c < m_lapChartModel->columnCount(); ++c) {
        m_lapChart->setColumnWidth(c, width);
        m_headerGrid->setColumnWidth(c, width);
    }
}

void TF_Hlavni::setGridSettings(const GridSettings &settings)
{
    m_grid = settings;
    m_lapChartModel->setGridSettings(settings);
    m_headerModel->setGridSettings(settings);
    m_lapChart->horizontalHeader()->setFont(settings.head.font);
    m_headerGrid->horizontalHeader()->setFont(settings.head.font);
    rebuildLapChart();
}

void TF_Hlavni::rebuildPitPanel()
{
    if (!m_pitModel)
        return;
    m_pitModel->setMode(PitPanelModel::Mode(qBound(0, m_settings.R_OnScreen_PIT_store_values, 2)));
    m_pitModel->rebuild();
    m_pitPanel->setVisible(m_pitModel->panelVisible());
    m_pitPanel->setFixedWidth(m_pitModel->panelWidth());
    for (int c = 0; c < m_pitModel->columnCount(); ++c)
        m_pitGrid->setColumnWidth(c, m_pitModel->columnWidth(c));
}

void TF_Hlavni::signalRaceEndOnMonitor4() {}

bool TF_Hlavni::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_recordLabel && event->type() == QEvent::MouseButtonRelease) {
        Q_EMIT recordEditRequested();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TF_Hlavni::keyPressEvent(QKeyEvent *event)
{
    // The function keys work only when their program settings allow them.
    switch (event->key()) {
    case Qt::Key_F5:
        if (m_settings.Ch_klavesy5 && m_startButton->isEnabled())
            m_startButton->click();
        return;
    case Qt::Key_F8:
        if (m_settings.Ch_klavesy8)
            m_stopButton->click();
        return;
    case Qt::Key_F9:
        if (m_settings.Ch_klavesy9)
            m_stopNoPrintButton->click();
        return;
    case Qt::Key_F12:
        if (m_settings.Ch_klavesy12)
            Q_EMIT recordEditRequested();
        return;
    default:
        QMainWindow::keyPressEvent(event);
    }
}

void TF_Hlavni::closeEvent(QCloseEvent *event)
{
    if (m_engine.state().RaceRunning) {
        Prompt::message(QStringLiteral("Nelze ukončit program když běží závod !!"), QStringLiteral("POZOR"),
                        Prompt::Icon::Warning);
        event->ignore();
        return;
    }
    Q_EMIT closing();
    event->accept();
}
