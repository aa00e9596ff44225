/*
 * Builds the settings page for the central archive and keeps its fields, the stored settings and
 * the uploader's reports in step. Each edit goes through a setter that trims the text, and for the
 * connection and the portal address also validates it. The setter then calls commit(), which
 * stores and saves the whole changed section. The uploader's signals drive the state label, the
 * progress bar, the test result and the queued count. m_updating stops the check box from writing
 * back while refresh() fills the widgets.
 */
#include "central/ui/centralpage.h"

#include "central/centralconninfo.h"
#include "central/centraluploader.h"
#include "common/prompt.h"
#include "settings/programsettingsstore.h"
#include "settings/racepageaddress.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Shared styles for the problem labels, the test result and the state label.
const QString kRed = QStringLiteral("color: #c00000;");
const QString kGreen = QStringLiteral("color: #007000;");

// For texts that may be long and that the operator may want to copy.
QLabel *wrappedLabel(const QString &objectName)
{
    auto *label = new QLabel;
    label->setObjectName(objectName);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

CentralPage::CentralPage(CentralUploader &uploader, ProgramSettingsStore &settings, QWidget *parent)
    : QWidget(parent)
    , m_uploader(uploader)
    , m_programSettings(settings)
    , m_settings(settings.current().central)
{
    setObjectName(QStringLiteral("centralPage"));
    // The widgets must exist before they are connected, and refresh() then fills them with
    // m_updating set.
    createWidgets();
    connectWidgets();
    refresh();
}

void CentralPage::createWidgets()
{
    auto *layout = new QVBoxLayout(this);

    auto *upload = new QGroupBox(QStringLiteral("Centrální archiv závodů"));
    auto *grid = new QGridLayout(upload);
    m_enabled = new QCheckBox(QStringLiteral("Odesílat uložené závody do centrálního archivu"));
    m_enabled->setObjectName(QStringLiteral("ch_central"));
    grid->addWidget(m_enabled, 0, 0, 1, 2);

    grid->addWidget(new QLabel(QStringLiteral("Spojení:")), 1, 0);
    m_connection = new QLineEdit;
    m_connection->setObjectName(QStringLiteral("ed_central_conninfo"));
    m_connection->setPlaceholderText(QStringLiteral("host=server dbname=lapora user=trat1 sslmode=require"));
    m_connection->setToolTip(QStringLiteral("Spojení jako pro psql: klíčová slova (host=… dbname=… user=…), "
                                            "URI postgresql://… nebo služba (service=lapora)"));
    grid->addWidget(m_connection, 1, 1);
    auto *note = new QLabel(QStringLiteral("Např. „host=server dbname=lapora user=trat1 sslmode=require“ nebo "
                                           "„service=lapora“. Heslo sem nepatří: uložte ho do souboru ~/.pgpass "
                                           "(práva 0600) nebo do souboru služeb ~/.pg_service.conf."));
    note->setObjectName(QStringLiteral("centralConnectionNote"));
    note->setWordWrap(true);
    grid->addWidget(note, 2, 1);
    m_problem = wrappedLabel(QStringLiteral("centralConnectionProblem"));
    m_problem->setStyleSheet(kRed);
    // Hidden until showProblem gets a non-empty text.
    m_problem->hide();
    grid->addWidget(m_problem, 3, 1);

    grid->addWidget(new QLabel(QStringLiteral("Kód tratě:")), 4, 0);
    m_trackCode = new QLineEdit;
    m_trackCode->setObjectName(QStringLiteral("ed_track_code"));
    m_trackCode->setPlaceholderText(QStringLiteral("BRNO1"));
    m_trackCode->setToolTip(QStringLiteral("Krátký kód tratě v rámci sítě; bez něj se závody neodesílají"));
    grid->addWidget(m_trackCode, 4, 1);
    grid->addWidget(new QLabel(QStringLiteral("Název tratě:")), 5, 0);
    m_trackName = new QLineEdit;
    m_trackName->setObjectName(QStringLiteral("ed_track_name"));
    m_trackName->setToolTip(QStringLiteral("Název tratě, jak ho ukazují výsledky sítě"));
    grid->addWidget(m_trackName, 5, 1);
    grid->addWidget(new QLabel(QStringLiteral("Stránky s výsledky:")), 6, 0);
    m_portalUrl = new QLineEdit;
    m_portalUrl->setObjectName(QStringLiteral("ed_portal_url"));
    m_portalUrl->setPlaceholderText(QStringLiteral("https://vysledky.example.cz"));
    m_portalUrl->setToolTip(QStringLiteral("Adresa stránek s výsledky sítě (program lapora-portal). Je-li vyplněna, "
                                           "nesou výsledky, výsledková listina a listy kol QR kód stránky závodu."));
    grid->addWidget(m_portalUrl, 6, 1);
    m_portalProblem = wrappedLabel(QStringLiteral("centralPortalProblem"));
    m_portalProblem->setStyleSheet(kRed);
    m_portalProblem->hide();
    grid->addWidget(m_portalProblem, 7, 1);

    auto *testRow = new QHBoxLayout;
    m_test = new QPushButton(QStringLiteral("Test spojení"));
    m_test->setObjectName(QStringLiteral("centralTest"));
    // Keeps the button from becoming the default one that Enter in a field would press.
    m_test->setAutoDefault(false);
    testRow->addWidget(m_test);
    m_testResult = wrappedLabel(QStringLiteral("centralTestResult"));
    testRow->addWidget(m_testResult, 1);
    grid->addLayout(testRow, 8, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    layout->addWidget(upload);

    auto *progress = new QGroupBox(QStringLiteral("Stav odesílání"));
    auto *progressGrid = new QGridLayout(progress);
    progressGrid->addWidget(new QLabel(QStringLiteral("Stav:")), 0, 0);
    m_state = wrappedLabel(QStringLiteral("centralState"));
    progressGrid->addWidget(m_state, 0, 1);
    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("centralProgress"));
    // Shows the value out of the maximum, for example "30 z 50".
    m_progress->setFormat(QStringLiteral("%v z %m"));
    // Hidden until showState reports a whole-archive count.
    m_progress->hide();
    progressGrid->addWidget(m_progress, 1, 0, 1, 2);
    auto *sendRow = new QHBoxLayout;
    m_sendAll = new QPushButton(QStringLiteral("Odeslat celý archiv"));
    m_sendAll->setObjectName(QStringLiteral("centralSendAll"));
    m_sendAll->setAutoDefault(false);
    m_sendAll->setToolTip(QStringLiteral("Zařadí k odeslání všechny závody uložené v tomto počítači"));
    sendRow->addWidget(m_sendAll);
    m_queued = wrappedLabel(QStringLiteral("centralQueued"));
    sendRow->addWidget(m_queued, 1);
    progressGrid->addLayout(sendRow, 2, 0, 1, 2);
    progressGrid->setColumnStretch(1, 1);
    layout->addWidget(progress);
    layout->addStretch(1);
}

void CentralPage::connectWidgets()
{
    // The toggle caused by refresh()'s setChecked is ignored, so filling the page writes nothing.
    connect(m_enabled, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_updating)
            setUploadEnabled(on);
    });
    // editingFinished fires on Enter or when the focus leaves, and not on setText. A focus loss
    // without any edit reaches commit(), which then saves nothing.
    connect(m_connection, &QLineEdit::editingFinished, this, [this] { setConnection(m_connection->text()); });
    connect(m_trackCode, &QLineEdit::editingFinished, this, [this] { setTrackCode(m_trackCode->text()); });
    connect(m_trackName, &QLineEdit::editingFinished, this, [this] { setTrackName(m_trackName->text()); });
    connect(m_portalUrl, &QLineEdit::editingFinished, this, [this] { setPortalUrl(m_portalUrl->text()); });
    connect(m_test, &QPushButton::clicked, this, &CentralPage::testConnection);
    connect(m_sendAll, &QPushButton::clicked, this, &CentralPage::sendWholeArchive);
    connect(&m_uploader, &CentralUploader::stateChanged, this, &CentralPage::showState);
    connect(&m_uploader, &CentralUploader::connectionTested, this, &CentralPage::showTested);
    connect(&m_uploader, &CentralUploader::wholeArchiveQueued, this, &CentralPage::showQueued);
}

void CentralPage::refresh()
{
    m_updating = true;
    m_enabled->setChecked(m_settings.ch_central);
    m_connection->setText(m_settings.ed_central_conninfo);
    m_trackCode->setText(m_settings.ed_track_code);
    m_trackName->setText(m_settings.ed_track_name);
    m_portalUrl->setText(m_settings.ed_portal_url);
    m_updating = false;
    // The stored portal address is checked as it stands, without the empty-text exemption the
    // connection gets below.
    showPortalProblem(RacePageAddress::problem(m_settings.ed_portal_url));
    // A connection written into the file by hand is judged as a typed one.
    const QString &connection = m_settings.ed_central_conninfo;
    showProblem(connection.isEmpty() ? QString() : CentralConnInfo::problem(connection));
    // The uploader's cached state, since its last signal may have come before this page existed.
    showState(m_uploader.state());
    enableCommands();
}

void CentralPage::setUploadEnabled(bool on)
{
    CentralArchiveSettings changed = m_settings;
    changed.ch_central = on;
    commit(changed);
}

bool CentralPage::setConnection(const QString &conninfo)
{
    const QString text = conninfo.trimmed();
    // Refused: nothing is written and the uploader keeps the connection it has; the text stays
    // in the field for the operator to mend.
    const QString problem = text.isEmpty() ? QString() : CentralConnInfo::problem(text);
    showProblem(problem);
    if (!problem.isEmpty())
        return false;
    // The field is rewritten only when trimming changed it, so it shows the stored value: " host=a
    // " becomes "host=a".
    if (m_connection->text() != text) {
        m_updating = true;
        m_connection->setText(text);
        m_updating = false;
    }
    CentralArchiveSettings changed = m_settings;
    changed.ed_central_conninfo = text;
    commit(changed);
    return true;
}

void CentralPage::setTrackCode(const QString &code)
{
    CentralArchiveSettings changed = m_settings;
    // An empty code is stored as it is. The worker then refuses to connect and reports the missing
    // track code.
    changed.ed_track_code = code.trimmed();
    commit(changed);
}

void CentralPage::setTrackName(const QString &name)
{
    CentralArchiveSettings changed = m_settings;
    changed.ed_track_name = name.trimmed();
    commit(changed);
}

bool CentralPage::setPortalUrl(const QString &address)
{
    const QString text = address.trimmed();
    // Refused as the connection is: nothing is written, the text stays for the operator to mend.
    const QString problem = RacePageAddress::problem(text);
    showPortalProblem(problem);
    if (!problem.isEmpty())
        return false;
    CentralArchiveSettings changed = m_settings;
    changed.ed_portal_url = text;
    commit(changed);
    return true;
}

void CentralPage::showPortalProblem(const QString &problem)
{
    m_portalProblem->setText(problem);
    m_portalProblem->setVisible(!problem.isEmpty());
}

void CentralPage::commit(const CentralArchiveSettings &changed)
{
    // An unchanged section saves nothing, so repeated focus losses on the same text write no file.
    if (changed == m_settings) {
        enableCommands();
        return;
    }
    // The whole program settings are copied and only the central section is replaced. update()
    // comes before save(), so the change stays in the store even when writing the file fails.
    ProgramSettings settings = m_programSettings.current();
    settings.central = changed;
    m_programSettings.update(settings);
    const SettingsSave saved = m_programSettings.save(ProgramSettingsPart::Central);
    if (!saved)
        Prompt::message(QStringLiteral("Nastavení centrálního archivu se nepodařilo uložit.\r") + saved.reason,
            QStringLiteral("Chyba"), Prompt::Icon::Error);
    // Runs on both paths, because whether the whole archive can be sent depends on the stored
    // section.
    enableCommands();
}

void CentralPage::testConnection()
{
    // One test at a time: m_testRunning is cleared only by showTested.
    if (m_testRunning)
        return;
    const QString text = m_connection->text().trimmed();
    // Unlike setConnection, an empty text gets no exemption here and goes to
    // CentralConnInfo::problem like any other.
    const QString problem = CentralConnInfo::problem(text);
    // A refused text is reported in the test result line. No request is sent, and m_testRunning
    // stays false.
    if (!problem.isEmpty()) {
        m_testResult->setStyleSheet(kRed);
        m_testResult->setText(problem);
        return;
    }
    m_testRunning = true;
    m_testResult->setStyleSheet(QString());
    m_testResult->setText(QStringLiteral("Zkouší se spojení…"));
    // Disables the test button until the answer arrives.
    enableCommands();
    m_uploader.testConnection(text);
}

void CentralPage::showTested(bool ok, const QString &text)
{
    m_testRunning = false;
    m_testResult->setStyleSheet(ok ? kGreen : kRed);
    // The uploader's answer says it whole: "Spojení funguje: PostgreSQL 15.8, ..." or why not.
    m_testResult->setText(text);
    enableCommands();
}

void CentralPage::sendWholeArchive()
{
    // No is the default button, and any answer but Yes returns without queuing anything.
    if (Prompt::question(QStringLiteral("Opravdu chcete odeslat do centrálního archivu všechny závody uložené v tomto "
                                        "počítači? Závody, které už v archivu jsou, se pošlou znovu v aktuální "
                                        "podobě. Odesílání běží na pozadí a může trvat dlouho."),
            QStringLiteral("Odeslat celý archiv"), Prompt::Icon::Question,
            Prompt::Buttons(Prompt::Button::Yes) | Prompt::Button::No, Prompt::Button::No)
        != Prompt::Button::Yes)
        return;
    // Shown until showQueued reports the count from the worker.
    m_queued->setText(QStringLiteral("Závody se zařazují k odeslání…"));
    m_uploader.sendWholeArchive();
}

void CentralPage::showQueued(int races)
{
    m_queued->setText(QStringLiteral("Zařazeno k odeslání: ") + QString::number(races));
}

void CentralPage::showState(const CentralState &state)
{
    m_state->setText(state.text());
    QString style;
    // Failed is red and Sent is green; every other kind keeps the default colour through an empty
    // style.
    if (state.kind == CentralState::Kind::Failed)
        style = kRed;
    else if (state.kind == CentralState::Kind::Sent)
        style = kGreen;
    m_state->setStyleSheet(style);
    // The bar shows only while a whole-archive upload is counted. With queued 50 and pending 20,
    // it shows 30 out of 50. If new races push pending past queued, qBound holds the value at 0.
    m_progress->setVisible(state.queued > 0);
    if (state.queued > 0) {
        m_progress->setRange(0, state.queued);
        m_progress->setValue(qBound(0, state.queued - state.pending, state.queued));
    }
}

void CentralPage::showProblem(const QString &problem)
{
    m_problem->setText(problem);
    m_problem->setVisible(!problem.isEmpty());
}

void CentralPage::enableCommands()
{
    m_test->setEnabled(!m_testRunning);
    // The whole archive goes only where the upload goes; switched off, it would wait unseen.
    m_sendAll->setEnabled(m_settings.ch_central && !m_settings.ed_central_conninfo.isEmpty());
}

QString CentralPage::stateText() const
{
    return m_state->text();
}

QString CentralPage::problemText() const
{
    return m_problem->text();
}

QString CentralPage::testText() const
{
    return m_testResult->text();
}
