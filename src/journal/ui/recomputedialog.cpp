/*
 * A dialog that lets the operator change a stored race's minimum lap time and lap count, replay
 * the race from the journal with them, read the per-kart differences and store the result as a new
 * revision. The constructor asks RaceRecompute::find for the settings at the race's start and
 * fills the controls from them. recompute() replaces m_plan with a fresh replay, and
 * storeRevision() hands that plan to RaceRecompute::store after a confirmation. Any change to a
 * control disables the store button, so the button only stores a plan computed with the controls
 * as they now stand.
 */
#include "journal/ui/recomputedialog.h"

#include "common/prompt.h"
#include "store/racearchive.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("Přepočítat z deníku");

// With the limit on and 20 s this reads "kola kratší než 20 s se ignorují"; with the limit off,
// the seconds are not shown at all.
QString settingsText(const TrackSettings &track)
{
    const QString minimum = track.ch_kola_limit_ignore
        ? QStringLiteral("kola kratší než %1 s se ignorují").arg(track.ed_spodni_limit_kola)
        : QStringLiteral("minimální čas kola se nehlídá");
    return QStringLiteral("Při startu závodu: %1, počet kol %2, trať %3.")
        .arg(minimum)
        .arg(track.kola)
        .arg(track.nazev);
}

} // namespace

RecomputeDialog::RecomputeDialog(
    RaceArchive &archive, const QString &journalFolder, const QString &raceId, QWidget *parent)
    : QDialog(parent)
    , m_archive(archive)
    , m_journalFolder(journalFolder)
    , m_raceId(raceId)
{
    setWindowTitle(kCaption + QStringLiteral(" – závod ") + raceId);
    setObjectName(QStringLiteral("RecomputeDialog"));
    auto *layout = new QVBoxLayout(this);
    m_settingsAtStart = new QLabel(this);
    m_settingsAtStart->setWordWrap(true);
    layout->addWidget(m_settingsAtStart);

    auto *form = new QFormLayout;
    auto *minimumRow = new QHBoxLayout;
    m_minimumOn = new QCheckBox(QStringLiteral("Ignorovat kola kratší než"), this);
    m_minimumOn->setObjectName(QStringLiteral("ch_kola_limit_ignore"));
    m_minimumSeconds = new QSpinBox(this);
    m_minimumSeconds->setObjectName(QStringLiteral("ed_spodni_limit_kola"));
    // QSpinBox clamps a value from the journal that lies outside 1–59 s, or outside 1 to kMaxLaps
    // laps, when the controls are filled below.
    m_minimumSeconds->setRange(1, 59);
    m_minimumSeconds->setSuffix(QStringLiteral(" s"));
    minimumRow->addWidget(m_minimumOn);
    minimumRow->addWidget(m_minimumSeconds);
    minimumRow->addStretch();
    form->addRow(QStringLiteral("Minimální čas kola:"), minimumRow);
    m_laps = new QSpinBox(this);
    m_laps->setObjectName(QStringLiteral("kola"));
    m_laps->setRange(1, TrackSettings::kMaxLaps);
    form->addRow(QStringLiteral("Počet kol závodu:"), m_laps);
    layout->addLayout(form);

    m_recompute = new QPushButton(QStringLiteral("Přepočítat"), this);
    m_recompute->setObjectName(QStringLiteral("recompute"));
    layout->addWidget(m_recompute, 0, Qt::AlignLeft);
    m_summary = new QLabel(this);
    m_summary->setWordWrap(true);
    layout->addWidget(m_summary);
    m_differences = new QPlainTextEdit(this);
    m_differences->setReadOnly(true);
    m_differences->setObjectName(QStringLiteral("differences"));
    m_differences->setMinimumSize(560, 220);
    layout->addWidget(m_differences, 1);

    auto *buttons = new QDialogButtonBox(this);
    m_store = buttons->addButton(QStringLiteral("Uložit jako novou revizi"), QDialogButtonBox::AcceptRole);
    m_store->setObjectName(QStringLiteral("storeRevision"));
    m_store->setEnabled(false);
    buttons->addButton(QStringLiteral("Zavřít"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);

    connect(m_recompute, &QPushButton::clicked, this, &RecomputeDialog::recompute);
    // The dialog closes only when storing succeeded; a declined confirmation or a failed store
    // leaves it open with the same plan.
    connect(m_store, &QPushButton::clicked, this, [this] {
        if (storeRevision())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Another setting makes the shown outcome stale: it must be computed again before storing.
    const auto stale = [this] { m_store->setEnabled(false); };
    connect(m_minimumOn, &QCheckBox::toggled, this, stale);
    connect(m_minimumSeconds, &QSpinBox::valueChanged, this, stale);
    connect(m_laps, &QSpinBox::valueChanged, this, stale);

    // When the journal does not hold the race, its error replaces the settings line and the inputs
    // and recompute button are disabled; the store button is already off, so nothing can be
    // replayed or stored.
    m_plan = RaceRecompute::find(m_journalFolder, m_raceId);
    if (!m_plan.error.isEmpty()) {
        m_settingsAtStart->setText(m_plan.error);
        for (QWidget *w : { static_cast<QWidget *>(m_minimumOn), static_cast<QWidget *>(m_minimumSeconds),
                 static_cast<QWidget *>(m_laps), static_cast<QWidget *>(m_recompute) })
            w->setEnabled(false);
        return;
    }
    m_settingsAtStart->setText(settingsText(m_plan.trackAtStart));
    m_minimumOn->setChecked(m_plan.trackAtStart.ch_kola_limit_ignore);
    m_minimumSeconds->setValue(m_plan.trackAtStart.ed_spodni_limit_kola);
    m_laps->setValue(m_plan.trackAtStart.kola);
}

void RecomputeDialog::recompute()
{
    const bool minimumOn = m_minimumOn->isChecked();
    const int minimum = m_minimumSeconds->value();
    const int laps = m_laps->value();
    // The replay runs synchronously on the GUI thread, so the wait cursor is the only feedback.
    // The lambda captures the values read above by reference and is used only during this call.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_plan = RaceRecompute::recompute(m_journalFolder, m_archive, m_raceId, [&](TrackSettings &track) {
        track.ch_kola_limit_ignore = minimumOn;
        track.ed_spodni_limit_kola = minimum;
        track.kola = laps;
    });
    QApplication::restoreOverrideCursor();
    // Disabled first, so a failed or unchanged replay never leaves the button enabled for an
    // earlier plan.
    m_store->setEnabled(false);
    if (!m_plan.error.isEmpty()) {
        m_summary->setText(m_plan.error);
        m_differences->clear();
        return;
    }
    if (m_plan.differences.isEmpty()) {
        m_summary->setText(QStringLiteral("Přepočtený závod se od uloženého neliší."));
        m_differences->clear();
        return;
    }
    // The count shown is of karts whose laps differ, taken from kartChanges, while the decision to
    // offer storing rests on the lap-by-lap differences list.
    m_summary->setText(QStringLiteral("Rozdíly proti uloženému závodu (%1 kár):").arg(m_plan.kartChanges.size()));
    m_differences->setPlainText(m_plan.kartChanges.join(u'\n'));
    m_store->setEnabled(true);
}

bool RecomputeDialog::storeRevision()
{
    // Repeats the button's conditions because the method is public: a plan with an error, without
    // a stored recomputed race, or with no differences is refused.
    if (!m_plan.ok() || m_plan.differences.isEmpty())
        return false;
    if (Prompt::question(QStringLiteral("Uložit přepočtený závod %1 místo uloženého? Uložený závod zůstane v "
                                        "archivu jako předchozí revize.")
                             .arg(m_raceId),
            kCaption)
        != Prompt::Button::Yes)
        return false;
    QString why;
    if (!RaceRecompute::store(m_archive, m_plan, &why)) {
        Prompt::message(QStringLiteral("Přepočtený závod se nepodařilo uložit: ") + why, kCaption, Prompt::Icon::Error);
        return false;
    }
    m_stored = true;
    Q_EMIT raceStored(m_raceId);
    return true;
}
