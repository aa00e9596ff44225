/*
 * Builds, serialises and parses the LED sign's fixed 216-byte record. build() fills the header
 * from the race and adds one entry per kart on track from the standings. encode() and decode() put
 * each field at a fixed little-endian offset: a 16-byte header followed by twenty 10-byte entries.
 * logLines() renders a record as readable text.
 */
#include "tcp/ledrecord.h"

#include "race/racedata.h"
#include "race/racestate.h"
#include "race/standings.h"

#include <QtEndian>

namespace {

constexpr qint64 kDayMs = 24LL * 3600 * 1000;

// Writes sizeof(T) bytes at the offset; callers keep offset plus size within kSize.
template <typename T> void put(QByteArray &out, int offset, T value)
{
    qToLittleEndian<T>(value, out.data() + offset);
}

template <typename T> T get(const QByteArray &in, int offset)
{
    return qFromLittleEndian<T>(in.constData() + offset);
}

QString twoDigits(quint32 v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

} // namespace

TLedZnackaData TLedZnackaData::build(
    const RaceState &race, const RaceData &data, bool running, int par1, int par2, lapora::DateTimeMs now)
{
    TLedZnackaData r;
    r.stav = running ? 1 : 0;
    r.zavod = quint16(race.RaceNumber);
    if (running) {
        // The sign shows the distance to the planned end; past it the same clock counts up.
        qint64 left = race.PlannedEnd - now;
        if (left < 0)
            left = -left;
        r.konec = quint32((left % kDayMs) / 1000);
    }
    r.par1 = quint16(par1);
    r.par2 = quint16(par2);

    const std::shared_ptr<const Standings> shared = Standings::of(data, race.AutostartKart);
    const Standings &standings = *shared;
    // Only karts on track get an entry, in kart-number order and at most kMaxEntries of them. kar
    // counts the filled entries; the rest stay zero.
    for (int kart = 1; kart <= RaceData::kMaxKart && r.kar < kMaxEntries; ++kart) {
        const KartStats &s = standings.kart(kart);
        if (!s.onTrack)
            continue;
        Entry &e = r.entries[r.kar++];
        e.cislo = quint16(kart);
        e.kola = quint16(s.validLaps);
        // For example, a lastLap of 83456 ms gives cas_s 83 and cas_ms 456.
        e.cas_s = quint32(s.lastLap / 1000);
        e.cas_ms = quint16(s.lastLap % 1000);
    }
    return r;
}

QByteArray TLedZnackaData::encode() const
{
    // Zero-filled, so entries beyond kar go out as zeros.
    QByteArray out(kSize, '\0');
    put<quint16>(out, 0, id);
    put<quint16>(out, 2, stav);
    put<quint16>(out, 4, zavod);
    put<quint32>(out, 6, konec);
    put<quint16>(out, 10, par1);
    put<quint16>(out, 12, par2);
    put<quint16>(out, 14, kar);
    for (int i = 0; i < kMaxEntries; ++i) {
        // Entry i starts at 16 + 10·i. The last entry, i = 19, starts at 206 and ends at 216.
        const int at = 16 + i * 10;
        put<quint16>(out, at, entries[i].cislo);
        put<quint16>(out, at + 2, entries[i].kola);
        put<quint32>(out, at + 4, entries[i].cas_s);
        put<quint16>(out, at + 8, entries[i].cas_ms);
    }
    return out;
}

bool TLedZnackaData::decode(const QByteArray &in, TLedZnackaData *out)
{
    // Only the size is checked; id and kar are taken as they come.
    if (in.size() != kSize || !out)
        return false;
    TLedZnackaData r;
    r.id = get<quint16>(in, 0);
    r.stav = get<quint16>(in, 2);
    r.zavod = get<quint16>(in, 4);
    r.konec = get<quint32>(in, 6);
    r.par1 = get<quint16>(in, 10);
    r.par2 = get<quint16>(in, 12);
    r.kar = get<quint16>(in, 14);
    for (int i = 0; i < kMaxEntries; ++i) {
        const int at = 16 + i * 10;
        r.entries[i].cislo = get<quint16>(in, at);
        r.entries[i].kola = get<quint16>(in, at + 2);
        r.entries[i].cas_s = get<quint32>(in, at + 4);
        r.entries[i].cas_ms = get<quint16>(in, at + 8);
    }
    *out = r;
    return true;
}

QStringList TLedZnackaData::logLines() const
{
    QStringList lines;
    // konec is shown as hours:minutes:seconds; for example, 3725 gives 01:02:05.
    lines.append(QStringLiteral("id=%1, stav=%2, zavod=%3, konec=%4:%5:%6, par1=%7, par2=%8, kar=%9")
                     .arg(id)
                     .arg(stav)
                     .arg(zavod)
                     .arg(twoDigits(konec / 3600), twoDigits(konec / 60 % 60), twoDigits(konec % 60))
                     .arg(par1)
                     .arg(par2)
                     .arg(kar));
    // Capped by kMaxEntries as well, since a decoded kar can exceed it.
    for (int i = 0; i < kar && i < kMaxEntries; ++i) {
        const Entry &e = entries[i];
        // The lap is shown as minutes:seconds.milliseconds, and whole hours drop out through % 60.
        // For example, cas_s 83 with cas_ms 7 gives 01:23.007.
        lines.append(QStringLiteral("%1,  %2,  %3:%4.%5 ")
                         .arg(e.cislo)
                         .arg(e.kola)
                         .arg(twoDigits(e.cas_s / 60 % 60), twoDigits(e.cas_s % 60))
                         .arg(e.cas_ms, 3, 10, QLatin1Char('0')));
    }
    return lines;
}
