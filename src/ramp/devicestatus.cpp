/*
 * Turns a ramp's or relay's stored status into display text only when it is asked for. The
 * firmware, clock and voltage texts stay empty until replied is set, and their formatting is left
 * to ReplyDecoder and TimeText. The static lookups map an index 0..3 to its label.
 */
#include "ramp/devicestatus.h"

#include "common/timetext.h"
#include "ramp/replydecoder.h"

QString RampStatus::firmware() const
{
    return replied ? ReplyDecoder::firmwareText(fwMajor, fwMinor) : QString();
}

QString RampStatus::clock() const
{
    return replied ? lapora::TimeText::dateAndTime(clockTime) : QString();
}

QString RampStatus::voltage() const
{
    return replied ? ReplyDecoder::voltageText(voltageTenths) : QString();
}

QString RelayStatus::firmware() const
{
    return replied ? ReplyDecoder::firmwareText(fwMajor, fwMinor) : QString();
}

QString RampStatus::flagText(int bit)
{
    // A bit outside 0..3 gives an empty text.
    switch (bit) {
    case 0:
        return QStringLiteral("Čas není nastaven !");
    case 1:
        return QStringLiteral("Plný bufer !");
    case 2:
        return QStringLiteral("Zkrat na vstupu !");
    case 3:
        return QStringLiteral("Kmitání na datovém vstupu !");
    default:
        return QString();
    }
}

QString RelayStatus::inputText(int input)
{
    switch (input) {
    case 0:
        return QStringLiteral("1 Start");
    case 1:
        return QStringLiteral("2 Stop");
    case 2:
        return QStringLiteral("3 Stop bez Tisku");
    case 3:
        return QStringLiteral("4 IN4");
    default:
        return QString();
    }
}

QString RelayStatus::inputName(int input)
{
    // The same inputs as inputText, without the number and with "tisku" in lower case.
    switch (input) {
    case 0:
        return QStringLiteral("Start");
    case 1:
        return QStringLiteral("Stop");
    case 2:
        return QStringLiteral("Stop bez tisku");
    case 3:
        return QStringLiteral("IN4");
    default:
        return QString();
    }
}
