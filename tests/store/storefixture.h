/*
 * Shared scaffolding for the store tests. storeTime turns a calendar date and a time of day into a
 * DateTimeMs. operator== lets QCOMPARE match PassBackupRow values field by field. StoreFixture
 * gives each test a temporary data root with the archive (data2) and the run backup (RunBackup)
 * open, and a ManualClock installed as the global clock for the fixture's lifetime. Its static
 * helpers build a race header and lap times, and count reads a scalar.
 */
#pragma once

#include "common/clock.h"
#include "common/timevalue.h"
#include "race/racedata.h"
#include "race/racestate.h"
#include "store/racearchive.h"
#include "store/runbackup.h"

#include <QDate>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

inline lapora::DateTimeMs storeTime(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return lapora::fromQDate(QDate(y, mo, d)) + lapora::hms(h, mi, s, ms);
}

inline bool operator==(const PassBackupRow &a, const PassBackupRow &b)
{
    return a.raceId == b.raceId && a.ignored == b.ignored && a.passTime == b.passTime && a.lapTime == b.lapTime
        && a.autostartKart == b.autostartKart && a.lapIndex == b.lapIndex && a.kart == b.kart && a.accu == b.accu;
}

// A data root of its own with the archive and the backup databases open, and a manual clock.
struct StoreFixture {
    QTemporaryDir dir;
    ManualClock clock;
    std::unique_ptr<RaceArchive> archive;
    std::unique_ptr<RunBackup> backup;

    explicit StoreFixture(lapora::DateTimeMs now = storeTime(2007, 3, 15, 12, 30))
        : clock(now)
    {
        // Installed before the databases open, so anything they stamp uses the manual time.
        Clock::install(&clock);
        archive = std::make_unique<RaceArchive>(dir.path() + QStringLiteral("/data2"));
        backup = std::make_unique<RunBackup>(dir.path() + QStringLiteral("/RunBackup"));
        QString error;
        // A failed open ends the whole test run, printing the error.
        if (!archive->open(&error) || !backup->open(&error))
            qFatal("store fixture: %s", qPrintable(error));
    }
    ~StoreFixture()
    {
        // The databases close before the clock is uninstalled, and before dir, destroyed after
        // this body, removes the folder.
        archive.reset();
        backup.reset();
        Clock::install(nullptr);
    }

    static lapora::DateTimeMs at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
    {
        return storeTime(y, mo, d, h, mi, s, ms);
    }

    // A race started at `start`, ten minutes long, on track "Hala".
    static RaceState race(lapora::DateTimeMs start, int number = 1)
    {
        RaceState r;
        r.StartTime = start;
        r.RaceDate = lapora::dateOnly(start);
        r.Duration = lapora::hms(0, 10, 0);
        r.PlannedEnd = start + r.Duration;
        // EndTime lies 1:02.5 past PlannedEnd.
        r.EndTime = start + lapora::hms(0, 11, 2, 500);
        r.CoolDown = lapora::hms(0, 1, 0);
        r.VirtualDuration = lapora::hms(0, 12, 0);
        // yyMMddHHmm: the default start, 15.3.2007 12:30, gives 0703151230.
        r.RaceId = lapora::toQDateTime(start).toString(QStringLiteral("yyMMddHHmm"));
        r.RaceNumber = number;
        r.TrackName = QStringLiteral("Hala");
        r.RaceLaps = 2000;
        r.LapLength = 350;
        return r;
    }

    // Kart k drives `laps` laps of 30 s + k ms (its zero lap 5 s + k ms).
    static void drive(RaceData &data, int kart, int laps)
    {
        // Lap n of kart k takes 30000 + k + n ms; kart 4 gets 5004, 30005, 30006, 30007. PassCount
        // includes the zero lap, so three laps give 4.
        data.setLap(0, kart, 5000 + kart);
        data.PassCount[kart] = laps + 1;
        for (int lap = 1; lap <= laps; ++lap)
            data.setLap(lap, kart, 30000 + kart + lap);
    }

    int count(StoreDatabase &db, const QString &sql, const QVariantList &values = {})
    {
        bool ok = false;
        const int n = db.scalar(sql, values, &ok).toInt();
        // -1 on failure keeps an error apart from a real count of 0.
        if (!ok)
            return -1;
        return n;
    }
};
