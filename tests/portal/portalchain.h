#pragma once

// A chain of two tracks in a database of the test cluster, filled through the real upload from
// two tracks' local archives, for the tests of the results site.

#include "central/centralconnection.h"
#include "central/centralschema.h"
#include "central/centralupload.h"
#include "race/racedata.h"
#include "race/racestate.h"
#include "store/centraloutbox.h"
#include "store/racearchive.h"
#include "store/storefixture.h"
#include "store/tablenames.h"
#include "support/pgcluster.h"

#include <QStringList>

#include <memory>

struct PortalChainRace {
    int year, month, day, hour, minute;
    int number;
    QStringList drivers; // kart 1, 2, ...
};

struct PortalChain {
    QString database;
    // The race ids in the order stored: BRNO1's races, then PRAHA's.
    QStringList raceIds;

    // BRNO1 ("Hala Brno"): 5. 12. 2026 races 1 and 2, 7. 12. race 3; PRAHA ("Praha Letňany"):
    // 5. 12. race 1, 10. 12. race 2. Kart k of race n drives four laps; lap 2 is its best,
    // 30 000 + 1000 n + 10 k ms, the others 400 + lap ms longer, its zero lap 5 s. Kart 1 has one
    // PIT visit.
    static QList<PortalChainRace> brno()
    {
        return { { 2026, 12, 5, 10, 0, 1, { "Jan Novák", "Eva Dvořáková", "<script>alert(1)</script>" } },
            { 2026, 12, 5, 11, 0, 2, { "Petr Malý", "JAN NOVAK", "Jiří O'Neill" } },
            { 2026, 12, 7, 18, 0, 3, { "Anna Svobodová", "Tomáš Černý", "Karel Novotný" } } };
    }
    static QList<PortalChainRace> praha()
    {
        return { { 2026, 12, 5, 10, 30, 1, { "Jan Novák", "Lucie Bílá", "Martin Král" } },
            { 2026, 12, 10, 15, 0, 2, { "Ondřej Šťastný", "Ivana Horáková", "Marek Novotný" } } };
    }
    static int lapMs(int number, int kart, int lap)
    {
        return 30000 + 1000 * number + 10 * kart + (lap == 2 ? 0 : 400 + lap);
    }

    PortalChain()
    {
        QString error;
        database = TestPgCluster::createDatabase(&error);
        if (database.isEmpty())
            qFatal("creating a test database failed: %s", qPrintable(error));
        if (!upload(QStringLiteral("BRNO1"), QStringLiteral("Hala Brno"), brno(), &error)
            || !upload(QStringLiteral("PRAHA"), QStringLiteral("Praha Letňany"), praha(), &error))
            qFatal("seeding the chain failed: %s", qPrintable(error));
    }
    ~PortalChain() { TestPgCluster::dropDatabase(database); }

    QString conninfo() const { return TestPgCluster::conninfo(database); }
    QString value(const QString &sql) const { return TestPgCluster::scalar(database, sql); }

    // Stores the races in a new local archive of the track and uploads them; returns their ids.
    bool upload(const QString &code, const QString &name, const QList<PortalChainRace> &races, QString *error)
    {
        StoreFixture f;
        for (const PortalChainRace &r : races)
            raceIds.append(store(f, r));
        CentralConnection server;
        if (!server.open(conninfo(), error))
            return false;
        CentralUpload upload(*f.archive, server,
            { CentralOutbox::installationId(f.archive->database()), code, name, QStringLiteral("1.0.0") });
        if (!CentralSchema::upgrade(server.database(), error) || !upload.registerInstallation(error))
            return false;
        bool failed = false;
        const int sent = upload.sendPending(1000, &failed, error);
        return !failed && sent == races.size();
    }

    static QString store(StoreFixture &f, const PortalChainRace &r)
    {
        RaceState race = StoreFixture::race(StoreFixture::at(r.year, r.month, r.day, r.hour, r.minute), r.number);
        auto data = std::make_unique<RaceData>();
        for (int kart = 1; kart <= r.drivers.size(); ++kart) {
            data->setLap(0, kart, 5000);
            data->PassCount[kart] = 5;
            for (int lap = 1; lap <= 4; ++lap)
                data->setLap(lap, kart, lapMs(r.number, kart, lap));
            data->DriverName[kart] = r.drivers[kart - 1];
        }
        SaveRaceExtras extras;
        extras.version = QStringLiteral("1.0.0");
        extras.savedAt = race.EndTime;
        PitEvent pit;
        pit.kart = 1;
        pit.direction = QStringLiteral("IN");
        pit.visitNumber = 1;
        pit.entryTime = lapora::hms(r.hour, r.minute + 5, 0);
        pit.exitTime = lapora::hms(r.hour, r.minute + 5, 30);
        pit.lapsSoFar = 2;
        pit.status = QStringLiteral("OK");
        pit.ramp = 2;
        QString error;
        if (!f.archive->saveRace(
                TableNames::monthTableName(race.RaceDate), race, *data, { pit }, extras, nullptr, &error))
            qFatal("storing a test race failed: %s", qPrintable(error));
        return race.RaceId;
    }
};
