#pragma once

#include "support/pgcluster.h"

#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>

// The PostgreSQL of a benchmark: LAPORA_BENCH_PG (a connection string whose password is in the
// password file), or else a throw-away cluster started with the tests' script and stopped when
// this object goes.
class BenchPgServer
{
public:
    BenchPgServer() = default;
    BenchPgServer(const BenchPgServer &) = delete;
    BenchPgServer &operator=(const BenchPgServer &) = delete;
    ~BenchPgServer()
    {
        if (m_ownCluster)
            QProcess::execute(QStringLiteral("bash"),
                { QStringLiteral(LAPORA_PGCLUSTER_SCRIPT), QStringLiteral("stop"), m_state.path() });
    }

    // The connection string; empty (and said on stderr) when no server could be had.
    QString start()
    {
        const QString given = qEnvironmentVariable("LAPORA_BENCH_PG");
        if (!given.isEmpty())
            return given;
        qputenv("LAPORA_TEST_PG_STATE", QFile::encodeName(m_state.path()));
        if (QProcess::execute(QStringLiteral("bash"),
                { QStringLiteral(LAPORA_PGCLUSTER_SCRIPT), QStringLiteral("start"), m_state.path() })
            != 0) {
            std::fprintf(stderr, "could not start a PostgreSQL cluster\n");
            return QString();
        }
        m_ownCluster = true;
        QString why;
        if (!TestPgCluster::available(&why)) {
            std::fprintf(stderr, "%s\n", qPrintable(why));
            return QString();
        }
        return TestPgCluster::conninfo();
    }

private:
    QTemporaryDir m_state;
    bool m_ownCluster = false;
};
