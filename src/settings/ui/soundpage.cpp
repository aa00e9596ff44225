/*
 * Edits three sound settings (the enable flag, the WAV path and the delay) and runs a test that
 * plays the file repeatedly. Each widget change builds a copy of the settings with one field
 * changed and emits edited. refresh writes the settings back into the widgets with m_updating set,
 * so those writes emit nothing. m_timer drives the test: play starts it, each tick plays once and
 * counts down, and stop ends it. Playback goes through two replaceable functions; the default one
 * creates its QSoundEffect lazily.
 */
#include "settings/ui/soundpage.h"

#include "common/prompt.h"
#include "settings/programsettings.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSoundEffect>
#include <QSpinBox>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

SoundPage::SoundPage(const ProgramSettings &settings, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
{
    m_timer = new QTimer(this);
    // The effect is created on first use, and the source is reset only when the file differs, so
    // ten plays of one file load it once.
    m_play = [this](const QString &file) {
        if (!m_effect)
            m_effect = new QSoundEffect(this);
        const QUrl source = QUrl::fromLocalFile(file);
        if (m_effect->source() != source)
            m_effect->setSource(source);
        m_effect->play();
    };
    // Before the first play there is no effect, so stopping does nothing.
    m_stopSound = [this] {
        if (m_effect)
            m_effect->stop();
    };
    createWidgets();
    connectWidgets();
    // Ending the constructor with refresh makes the widgets show the settings from the start.
    refresh();
}

SoundPage::~SoundPage() = default;

void SoundPage::createWidgets()
{
    auto *layout = new QVBoxLayout(this);
    auto *outer = new QGroupBox(QStringLiteral("Zvuky a signalizace"));
    auto *outerLayout = new QVBoxLayout(outer);
    m_active = new QCheckBox(QStringLiteral("Aktivovat signalizaci průjezdu káry"));
    m_active->setObjectName(QStringLiteral("cb_sound_file1"));
    outerLayout->addWidget(m_active);

    m_group = new QGroupBox;
    m_group->setObjectName(QStringLiteral("soundGroup"));
    m_group->setFlat(true);
    auto *grid = new QGridLayout(m_group);
    grid->addWidget(new QLabel(QStringLiteral("Zvukový soubor (wav)")), 0, 0, 1, 3);
    m_file = new QLineEdit;
    m_file->setObjectName(QStringLiteral("fil_sound_file"));
    m_file->setMinimumWidth(360);
    m_browse = new QPushButton(QStringLiteral("..."));
    m_browse->setObjectName(QStringLiteral("soundBrowse"));
    m_browse->setToolTip(QStringLiteral("Vybrat zvukový soubor"));
    m_browse->setAutoDefault(false);
    grid->addWidget(m_file, 1, 0, 1, 3);
    grid->addWidget(m_browse, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Časová prodleva:")), 2, 0);
    m_delay = new QSpinBox;
    m_delay->setObjectName(QStringLiteral("spin_sound_delay"));
    m_delay->setRange(100, 20000);
    m_delay->setSingleStep(100);
    // With keyboard tracking off, valueChanged fires on Enter or focus loss rather than per digit,
    // so typing 2500 emits one edit, not four.
    m_delay->setKeyboardTracking(false);
    grid->addWidget(m_delay, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("ms")), 2, 2);

    auto *test = new QGroupBox(QStringLiteral("Test"));
    auto *testLayout = new QHBoxLayout(test);
    m_playButton = new QPushButton(QStringLiteral("PLAY"));
    m_stopButton = new QPushButton(QStringLiteral("STOP"));
    m_playButton->setAutoDefault(false);
    m_stopButton->setAutoDefault(false);
    m_stopButton->setEnabled(false);
    m_countdown = new QLabel;
    m_countdown->setObjectName(QStringLiteral("soundCountdown"));
    m_countdown->setMinimumWidth(40);
    QFont big = m_countdown->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.5);
    m_countdown->setFont(big);
    testLayout->addWidget(m_playButton);
    testLayout->addWidget(m_stopButton);
    testLayout->addWidget(m_countdown);
    testLayout->addStretch();
    grid->addWidget(test, 3, 0, 1, 4);
    grid->setColumnStretch(2, 1);
    outerLayout->addWidget(m_group);
    layout->addWidget(outer);
    layout->addStretch();
}

void SoundPage::connectWidgets()
{
    // The group follows the box even during refresh; only the edit is skipped then.
    connect(m_active, &QCheckBox::toggled, this, [this](bool on) {
        m_group->setVisible(on);
        if (m_updating)
            return;
        ProgramSettings changed = m_settings;
        changed.cb_sound_file1 = on;
        Q_EMIT edited(changed);
    });
    // The play button follows every keystroke, but the setting is emitted only when editing
    // finishes.
    connect(m_file, &QLineEdit::textChanged, this, &SoundPage::refreshPlayButton);
    connect(m_file, &QLineEdit::editingFinished, this, &SoundPage::fileEdited);
    connect(m_browse, &QPushButton::clicked, this, &SoundPage::browse);
    connect(m_delay, &QSpinBox::valueChanged, this, [this](int value) {
        if (m_updating)
            return;
        ProgramSettings changed = m_settings;
        changed.spin_sound_delay = value;
        Q_EMIT edited(changed);
    });
    connect(m_playButton, &QPushButton::clicked, this, &SoundPage::play);
    connect(m_stopButton, &QPushButton::clicked, this, &SoundPage::stop);
    connect(m_timer, &QTimer::timeout, this, &SoundPage::testTimerTick);
}

// Replaces both functions. An empty play function makes the ticks silent, because testTimerTick
// checks it before calling.
void SoundPage::setPlayer(std::function<void(const QString &)> play, std::function<void()> stop)
{
    m_play = std::move(play);
    m_stopSound = std::move(stop);
}

void SoundPage::refresh()
{
    m_updating = true;
    m_active->setChecked(m_settings.cb_sound_file1);
    m_group->setVisible(m_settings.cb_sound_file1);
    if (m_file->text() != m_settings.fil_sound_file)
        m_file->setText(m_settings.fil_sound_file);
    m_delay->setValue(m_settings.spin_sound_delay);
    m_updating = false;
    // This runs after m_updating is cleared, so the play button matches the refreshed path.
    refreshPlayButton();
}

void SoundPage::browse()
{
    // The dialog opens in the folder of the current path. A cancelled dialog leaves the field
    // unchanged.
    QString folder = QFileInfo(m_file->text()).absolutePath();
    const QString file = QFileDialog::getOpenFileName(
        this, QStringLiteral("Zvukový soubor (wav)"), folder, QStringLiteral("zvukové soubory wav (*.wav)"));
    if (file.isEmpty())
        return;
    m_file->setText(QDir::toNativeSeparators(file));
    // setText does not emit editingFinished, so the chosen file is passed on explicitly.
    fileEdited();
}

void SoundPage::fileEdited()
{
    // Leaving the field with the stored path unchanged emits nothing.
    if (m_updating || m_file->text() == m_settings.fil_sound_file)
        return;
    ProgramSettings changed = m_settings;
    changed.fil_sound_file = m_file->text();
    Q_EMIT edited(changed);
}

void SoundPage::refreshPlayButton()
{
    // While a test runs the play button stays disabled, whatever the path text does.
    if (!testRunning())
        m_playButton->setEnabled(QFileInfo(m_file->text()).isFile());
}

bool SoundPage::testRunning() const
{
    return m_timer->isActive();
}

void SoundPage::play()
{
    fileEdited(); // a name typed but not yet confirmed counts
    // The path is read from m_settings, not from the field, so a typed name counts only once
    // edited() has reached the settings owner.
    if (!QFileInfo(m_settings.fil_sound_file).isFile()) {
        Prompt::message(QStringLiteral("Zvolený wav soubor není platný, zvuk nelze přehrát !"),
            QStringLiteral("Neplatný soubor"), Prompt::Icon::Warning);
        return;
    }
    // The first sound comes one interval after PLAY, not at once. For example, a 500 ms delay
    // gives the first play at 0.5 s.
    m_timer->setInterval(m_settings.spin_sound_delay);
    m_counter = 0;
    m_playButton->setEnabled(false);
    m_delay->setEnabled(false);
    m_stopButton->setEnabled(true);
    m_timer->start();
}

void SoundPage::testTimerTick()
{
    // Counter 0 shows 10 and plays, and counter 9 shows 1 and plays the tenth time. The eleventh
    // tick finds 10 and stops, so at 500 ms the last play is at 5 s and the stop at 5.5 s.
    if (m_counter >= kTestPlays) {
        stop();
        return;
    }
    m_countdown->setText(QString::number(kTestPlays - m_counter));
    ++m_counter;
    if (m_play)
        m_play(m_settings.fil_sound_file);
}

void SoundPage::stop()
{
    if (m_stopSound)
        m_stopSound();
    m_countdown->clear();
    m_timer->stop();
    m_delay->setEnabled(true);
    m_stopButton->setEnabled(false);
    // This runs after the timer has stopped, so its testRunning check lets the button be
    // re-enabled.
    refreshPlayButton();
}
