#pragma once

#include "common/timevalue.h"

#include <QList>
#include <QSet>
#include <QString>

// One manual change of a race or of the records, as the audit trail keeps it: when, what, which
// race, kart and lap, and the value before and after. The kinds are short stable texts that
// other tools may read; the description is the Czech text the windows show.
struct AuditEntry {
    lapora::DateTimeMs time = 0;
    QString kind; // one of AuditKind
    QString description;
    QString raceId; // empty when the change belongs to no race (a TOP 10 entry); a track record: the
                    // race that held the record replaced (empty for one entered by hand)
    int kart = 0; // 0: no kart
    int lap = 0; // 0: no lap
    QString oldValue;
    QString newValue;

    bool operator==(const AuditEntry &other) const = default;
};

namespace AuditKind {

// A lap time of the running race corrected by hand.
inline const QString lapEdit = QStringLiteral("lap_edit");
// A lap the ramps missed, added by hand to the running race.
inline const QString lapAdd = QStringLiteral("lap_add");
// A driver name of a stored race edited in the race history (one entry per kart).
inline const QString driverName = QStringLiteral("driver_name");
// A stored race deleted.
inline const QString raceDelete = QStringLiteral("race_delete");
// A stored race recomputed from its raw passes.
inline const QString raceRecompute = QStringLiteral("race_recompute");
// The name of a TOP 10 entry edited; a TOP 10 entry deleted.
inline const QString top10Name = QStringLiteral("top10_name");
inline const QString top10Delete = QStringLiteral("top10_delete");
// A track record entered by hand; the track record erased.
inline const QString recordEdit = QStringLiteral("record_edit");
inline const QString recordReset = QStringLiteral("record_reset");

// Whether the kind changes a lap time of the race (what prints mark).
bool changesLap(const QString &kind);
// The Czech name of the kind for lists ("Oprava času kola", ...); the kind itself when unknown.
QString text(const QString &kind);

} // namespace AuditKind

// The laps of a race that were changed by hand, looked up by kart and lap.
class ManualLaps
{
public:
    void insert(int kart, int lap) { m_laps.insert(key(kart, lap)); }
    bool contains(int kart, int lap) const { return m_laps.contains(key(kart, lap)); }
    bool isEmpty() const { return m_laps.isEmpty(); }
    qsizetype size() const { return m_laps.size(); }
    // The lap changes among the entries (those after the race's last recompute).
    static ManualLaps of(const QList<AuditEntry> &entries);

private:
    static qint64 key(int kart, int lap) { return qint64(kart) * 100000 + lap; }
    QSet<qint64> m_laps;
};
