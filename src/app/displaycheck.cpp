#include "app/displaycheck.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <vector>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

const QString kVirtualDisplayOption = QStringLiteral("--virtual-display");

bool hasArgument(const QStringList &arguments, std::initializer_list<const char *> names)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        for (const char *name : names) {
            if (arguments.at(i) == QLatin1String(name))
                return true;
        }
    }
    return false;
}

// The help and the version are printed and the program ends: no window, no data root.
bool onlyPrints(const QStringList &arguments)
{
    return hasArgument(arguments, { "--help", "-h", "-?", "--help-all", "--version", "-v" });
}

} // namespace

DisplayCheck::Plan DisplayCheck::plan(
    const QStringList &arguments, const QProcessEnvironment &environment, const QString &xvfbRun)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // A platform named by the caller (offscreen in tests and services, a plugin of their choice)
    // is theirs to answer for; so is a display that is there.
    if (!environment.value(QStringLiteral("QT_QPA_PLATFORM")).isEmpty()
        || hasArgument(arguments, { "-platform", "--platform" }))
        return {};
    if (!environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty())
        return {};
    if (!environment.value(QStringLiteral("DISPLAY")).isEmpty())
        return { Mode::ScreenIfReachable, QString() };

    // The help and version texts need no window, but the application object that prints them
    // needs a platform.
    if (onlyPrints(arguments))
        return { Mode::Offscreen, QString() };

    const bool demo = hasArgument(arguments, { "--demo" });
    const bool alreadyUnderXvfb = environment.contains(QLatin1String(kVirtualDisplayMarker));
    QString why;
    if (hasArgument(arguments, { "--virtual-display" })) {
        if (alreadyUnderXvfb)
            why = QStringLiteral("Virtuální obrazovka (xvfb-run) se nespustila. ");
        else if (xvfbRun.isEmpty())
            why = QStringLiteral("Pro --virtual-display chybí program xvfb-run (balíček xvfb). ");
        else
            return { Mode::VirtualDisplay, QString() };
    }
    // The demo needs nobody at the screen: it runs without windows and says so once it has started.
    if (demo)
        return { Mode::Offscreen, why.isEmpty() ? QString() : why + QStringLiteral("Ukázka poběží bez oken.") };
    return { Mode::NoScreen,
        why
            + QStringLiteral("Lapora nemá obrazovku: není nastaven DISPLAY ani WAYLAND_DISPLAY. Spusťte ji "
                             "v grafickém prostředí, s volbou --virtual-display (xvfb-run), bez oken s "
                             "-platform offscreen, nebo ukázku s --demo.") };
#else
    Q_UNUSED(arguments)
    Q_UNUSED(environment)
    Q_UNUSED(xvfbRun)
    return {};
#endif
}

DisplayCheck::Plan DisplayCheck::unreachable(const QStringList &arguments, const QProcessEnvironment &environment)
{
    const QString why = QStringLiteral("Obrazovka DISPLAY=") + environment.value(QStringLiteral("DISPLAY"))
        + QStringLiteral(" neodpovídá (X server neběží nebo nepovoluje přístup). ");
    if (onlyPrints(arguments))
        return { Mode::Offscreen, QString() };
    if (hasArgument(arguments, { "--demo" }))
        return { Mode::Offscreen, why + QStringLiteral("Ukázka poběží bez oken.") };
    return { Mode::NoScreen,
        why
            + QStringLiteral("Spusťte Lapora v grafickém prostředí, bez DISPLAY s volbou --virtual-display "
                             "(xvfb-run), bez oken s -platform offscreen, nebo ukázku s --demo.") };
}

QString DisplayCheck::headlessLine(const QString &dataRoot, const QString &liveResultsAddress)
{
    QString line = QStringLiteral("Lapora běží bez obrazovky; ");
    if (!liveResultsAddress.isEmpty())
        line += QStringLiteral("živé výsledky: ") + liveResultsAddress + QStringLiteral("; ");
    return line + QStringLiteral("data: ") + QDir::toNativeSeparators(dataRoot);
}

QStringList DisplayCheck::withoutDisplayOptions(const QStringList &arguments)
{
    QStringList kept;
    for (const QString &argument : arguments) {
        if (argument != kVirtualDisplayOption)
            kept.append(argument);
    }
    return kept;
}

QString DisplayCheck::execUnderVirtualDisplay(const QString &xvfbRun, const QStringList &arguments)
{
#ifdef Q_OS_UNIX
    QString self = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    if (self.isEmpty() && !arguments.isEmpty())
        self = arguments.first();
    // The main window needs at least 1316 × 768; xvfb-run's own screen is smaller.
    QStringList command
        = { xvfbRun, QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1920x1080x24"), self };
    command += withoutDisplayOptions(arguments.mid(1));

    std::vector<QByteArray> bytes;
    bytes.reserve(size_t(command.size()));
    for (const QString &part : std::as_const(command))
        bytes.push_back(QFile::encodeName(part));
    std::vector<char *> argv;
    for (QByteArray &part : bytes)
        argv.push_back(part.data());
    argv.push_back(nullptr);
    ::setenv(kVirtualDisplayMarker, "1", 1);
    ::execv(argv[0], argv.data());
    // The marker stays: a second plan() now knows the virtual display did not come up.
    const int error = errno;
    return QString::fromLocal8Bit(std::strerror(error));
#else
    Q_UNUSED(xvfbRun)
    Q_UNUSED(arguments)
    return QStringLiteral("not supported on this system");
#endif
}
