#pragma once

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>

// One connection to the central PostgreSQL through Qt's QPSQL driver, made from a libpq
// connection string. The string is parsed by libpq itself and handed to the driver as quoted
// keyword=value pairs, so a URI, a service name and keywords all work as they do in psql; the
// password, when the server asks for one, comes from the password file or the service file.
// Use it only on the thread that opened it.
class CentralConnection
{
public:
    CentralConnection();
    ~CentralConnection();
    CentralConnection(const CentralConnection &) = delete;
    CentralConnection &operator=(const CentralConnection &) = delete;

    // The keyword/value pairs of a connection string (empty values left out); *error is set to
    // libpq's words when it cannot be parsed.
    static QList<QPair<QString, QString>> parse(const QString &conninfo, QString *error);

    // Opens the connection; on a failure *error holds the server's or the network's reason.
    // A short connect time-out and TCP keep-alives are added unless the string sets them: a
    // server that went away must not hold the uploader for minutes.
    bool open(const QString &conninfo, QString *error);
    void close();
    bool isOpen() const;
    QSqlDatabase database() const;
    // The server's version as it reports it ("PostgreSQL 15.4 ...").
    QString serverVersion();

private:
    QString m_name;
};
