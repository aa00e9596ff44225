#include "common/auditentry.h"

namespace AuditKind {

bool changesLap(const QString &kind)
{
    return kind == lapEdit || kind == lapAdd;
}

QString text(const QString &kind)
{
    if (kind == lapEdit)
        return QStringLiteral("Oprava času kola");
    if (kind == lapAdd)
        return QStringLiteral("Vložení kola");
    if (kind == driverName)
        return QStringLiteral("Oprava jména jezdce");
    if (kind == raceDelete)
        return QStringLiteral("Smazání závodu");
    if (kind == raceRecompute)
        return QStringLiteral("Přepočet závodu");
    if (kind == top10Name)
        return QStringLiteral("TOP 10: oprava jména");
    if (kind == top10Delete)
        return QStringLiteral("TOP 10: smazání záznamu");
    if (kind == recordEdit)
        return QStringLiteral("Rekord tratě: úprava");
    if (kind == recordReset)
        return QStringLiteral("Rekord tratě: vymazání");
    return kind;
}

} // namespace AuditKind

ManualLaps ManualLaps::of(const QList<AuditEntry> &entries)
{
    ManualLaps laps;
    for (const AuditEntry &e : entries) {
        // A race computed again has new lap numbers: the changes by hand it made again follow
        // its entry, with their laps as they are now.
        if (e.kind == AuditKind::raceRecompute)
            laps = ManualLaps();
        if (AuditKind::changesLap(e.kind) && e.kart > 0 && e.lap > 0)
            laps.insert(e.kart, e.lap);
    }
    return laps;
}
