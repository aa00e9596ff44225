/*
 * A settings page for the external program started with the application: whether it starts, its
 * path, its parameters and whether start errors are suppressed. The page holds a copy of
 * ProgramSettings. The shown edit handlers never modify that copy; each one emits edited with a
 * changed copy instead. refresh writes the widgets from m_settings with m_updating set, so the
 * checkbox handlers do not report those writes back as edits. File selection goes through
 * m_chooser, which can be replaced. The constructor builds the widgets, connects them and only
 * then fills them.
 */
#include "settings/ui/externalpage.h"

#include "common/paths.h"
#include "settings/externalprogram.h"
#include "settings/programsettings.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

ExternalPage::ExternalPage(const ProgramSettings &settings, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
{
    // The default chooser opens a file dialog filtered to .exe files; setFileChooser can replace
    // it.
    m_chooser = [this](const QString &folder) {
        return QFileDialog::getOpenFileName(this, QStringLiteral("Externí program"), folder,
            QStringLiteral("Externí program (*.exe);;Všechny soubory (*)"));
    };
    createWidgets();
    connectWidgets();
    // refresh runs after connectWidgets, so the toggled handler still shows or hides the group
    // while m_updating keeps edited from being emitted.
    refresh();
}

void ExternalPage::createWidgets()
{
    auto *layout = new QVBoxLayout(this);
    m_active = new QCheckBox(QStringLiteral("Automatické spuštění externího programu při startu Lapora"));
    m_active->setObjectName(QStringLiteral("ch_ext_prg_active"));
    layout->addWidget(m_active);

    m_group = new QGroupBox(QStringLiteral("Cesta k externímu programu:"));
    m_group->setObjectName(QStringLiteral("externalGroup"));
    auto *grid = new QGridLayout(m_group);
    m_path = new QLineEdit;
    m_path->setObjectName(QStringLiteral("ed_ext_prg_name"));
    m_path->setReadOnly(true);
    m_path->setMinimumWidth(420);
    m_browse = new QPushButton(QStringLiteral("..."));
    m_browse->setObjectName(QStringLiteral("externalBrowse"));
    m_browse->setToolTip(QStringLiteral("Vybrat program"));
    m_clearPath = new QPushButton(QStringLiteral("Smazat"));
    m_clearPath->setObjectName(QStringLiteral("externalClearPath"));
    m_clearPath->setToolTip(QStringLiteral("Vymaže cestu k programu"));
    grid->addWidget(m_path, 0, 0, 1, 2);
    grid->addWidget(m_browse, 0, 2);
    grid->addWidget(m_clearPath, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Pustit s parametry:")), 1, 0);
    m_parameters = new QLineEdit;
    m_parameters->setObjectName(QStringLiteral("ed_ext_prg_params"));
    m_clearParameters = new QPushButton(QStringLiteral("Smazat"));
    m_clearParameters->setObjectName(QStringLiteral("externalClearParameters"));
    m_clearParameters->setToolTip(QStringLiteral("Vymaže parametry"));
    grid->addWidget(m_parameters, 1, 1, 1, 2);
    grid->addWidget(m_clearParameters, 1, 3);
    grid->setColumnStretch(1, 1);
    layout->addWidget(m_group);

    m_suppress = new QCheckBox(QStringLiteral("Potlačit chybové zprávy při pokusu o spuštení"));
    m_suppress->setObjectName(QStringLiteral("ch_ext_error_msg"));
    layout->addWidget(m_suppress);
    m_test = new QPushButton(QStringLiteral("Test spuštění"));
    layout->addWidget(m_test, 0, Qt::AlignLeft);
    layout->addStretch();
    // With auto-default off, pressing Enter in the parameters field does not press any of these
    // buttons.
    for (QPushButton *b : { m_browse, m_clearPath, m_clearParameters, m_test })
        b->setAutoDefault(false);
}

void ExternalPage::connectWidgets()
{
    connect(m_active, &QCheckBox::toggled, this, [this](bool on) {
        // The group follows the checkbox even during refresh, because the visibility change comes
        // before the m_updating check.
        m_group->setVisible(on);
        if (m_updating)
            return;
        ProgramSettings changed = m_settings;
        changed.ch_ext_prg_active = on;
        Q_EMIT edited(changed);
    });
    connect(m_suppress, &QCheckBox::toggled, this, [this](bool on) {
        if (m_updating)
            return;
        ProgramSettings changed = m_settings;
        changed.ch_ext_error_msg = on;
        Q_EMIT edited(changed);
    });
    connect(m_browse, &QPushButton::clicked, this, &ExternalPage::browse);
    connect(m_clearPath, &QPushButton::clicked, this, [this] { setPath(QString()); });
    connect(m_clearParameters, &QPushButton::clicked, this, [this] { setParameters(QString()); });
    connect(m_parameters, &QLineEdit::editingFinished, this, [this] { setParameters(m_parameters->text()); });
    connect(m_test, &QPushButton::clicked, this, &ExternalPage::testStart);
}

void ExternalPage::setFileChooser(std::function<QString(const QString &)> chooser)
{
    m_chooser = std::move(chooser);
}

void ExternalPage::refresh()
{
    m_updating = true;
    m_active->setChecked(m_settings.ch_ext_prg_active);
    m_group->setVisible(m_settings.ch_ext_prg_active);
    m_path->setText(m_settings.ed_ext_prg_name);
    m_parameters->setText(m_settings.ed_ext_prg_params);
    m_suppress->setChecked(m_settings.ch_ext_error_msg);
    m_updating = false;
}

void ExternalPage::browse()
{
    // The folder of the current program when it exists, else the program folder.
    const QFileInfo current(m_settings.ed_ext_prg_name);
    // For a stored path pointing to an existing file in a tools folder, the dialog opens in that
    // folder; for an empty or missing path, it opens in the program folder.
    const QString folder = current.isFile() ? current.absolutePath() : Paths::root();
    const QString chosen = m_chooser ? m_chooser(folder) : QString();
    // A cancelled dialog, or a missing chooser, gives an empty string and leaves the path
    // unchanged.
    if (!chosen.isEmpty())
        setPath(QDir::toNativeSeparators(chosen));
}

void ExternalPage::setPath(const QString &path)
{
    // The field shows the path even when it equals the stored one, but only a different path emits
    // edited.
    m_path->setText(path);
    if (path == m_settings.ed_ext_prg_name)
        return;
    ProgramSettings changed = m_settings;
    changed.ed_ext_prg_name = path;
    Q_EMIT edited(changed);
}

void ExternalPage::setParameters(const QString &parameters)
{
    // Text that came from the field itself is not written back into it.
    if (m_parameters->text() != parameters)
        m_parameters->setText(parameters);
    // Leaving the field without changing anything emits no edit.
    if (parameters == m_settings.ed_ext_prg_params)
        return;
    ProgramSettings changed = m_settings;
    changed.ed_ext_prg_params = parameters;
    Q_EMIT edited(changed);
}

void ExternalPage::testStart()
{
    setParameters(m_parameters->text()); // typed but not yet confirmed
    // The program starts from the path and parameters held in m_settings.
    ExternalProgram::startExternalProgram(m_settings.ed_ext_prg_name, m_settings.ed_ext_prg_params, false);
}
