/*
 * Turns one counted pass into the passings stream's JSON object. encode writes it compactly, with
 * no whitespace, which is the form LiveWebServer::addPassing takes.
 */
#include "web/passingjson.h"

#include "web/racejson.h"

#include <QJsonDocument>

QJsonObject PassingJson::build(const PassingRecord &pass)
{
    QJsonObject o;
    o.insert(QStringLiteral("seq"), pass.seq);
    o.insert(QStringLiteral("race"), pass.raceNumber);
    o.insert(QStringLiteral("kart"), pass.kart);
    o.insert(QStringLiteral("lap"), pass.lap);
    o.insert(QStringLiteral("lap_ms"), qint64(pass.lapTime));
    o.insert(QStringLiteral("total_ms"), qint64(pass.totalTime));
    o.insert(QStringLiteral("ramp"), pass.ramp);
    // The same isoTime as the race JSON, so passes and race share one time format.
    o.insert(QStringLiteral("time"), RaceJson::isoTime(pass.time));
    return o;
}

QByteArray PassingJson::encode(const PassingRecord &pass)
{
    return QJsonDocument(build(pass)).toJson(QJsonDocument::Compact);
}
