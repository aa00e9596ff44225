/*
 * Decides where the program's data lives and hands out the folders under it: resolveRoot() gathers
 * the sources from the process, chooseRoot() applies the order of precedence, and init() stores
 * the result in a file-level root that every folder getter builds on. The getters read that root
 * as it stands, so before init() they give relative paths such as "data2/". The state folders lie
 * outside the root and are keyed by its path.
 */
#include "common/paths.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

namespace {
// The root with its trailing slash, set only by init().
QString g_root;

QString withSlash(const QString &path)
{
    // absolutePath resolves a relative path against the current folder and cleanPath folds "..",
    // "." and doubled slashes, so one folder named two ways gives one root.
    QString p = QDir::cleanPath(QDir(path).absolutePath());
    if (!p.endsWith(QLatin1Char('/')))
        p += QLatin1Char('/');
    return p;
}

QString folder(const char *name)
{
    return g_root + QLatin1String(name) + QLatin1Char('/');
}
} // namespace

QString Paths::chooseRoot(const RootSources &sources)
{
    if (!sources.commandLineDir.isEmpty())
        return withSlash(sources.commandLineDir);
    if (!sources.homeVariable.isEmpty())
        return withSlash(sources.homeVariable);
    // A portable installation keeps its data beside the program, as on the original PC; an
    // installed one shares its folder with every other program of the system.
    if (!sources.programDir.isEmpty() && sources.programDirWritable && !isInstalledProgramDir(sources.programDir))
        return withSlash(sources.programDir);
    // As the XDG base directories say: a relative $XDG_DATA_HOME is invalid and ignored.
    const QString data = !sources.xdgDataHome.isEmpty() && QDir::isAbsolutePath(sources.xdgDataHome)
        ? sources.xdgDataHome
        : sources.home + QStringLiteral("/.local/share");
    // With XDG_DATA_HOME=/data the root is /data/lapora/; with the variable unset or relative and
    // home /home/x, it is /home/x/.local/share/lapora/.
    return withSlash(data + QStringLiteral("/lapora"));
}

bool Paths::isInstalledProgramDir(const QString &programDir)
{
    // An empty or relative folder is never taken for an installed one.
    if (programDir.isEmpty() || QDir::isRelativePath(programDir))
        return false;
    const QString clean = QDir::cleanPath(programDir);
    // Both /usr itself and anything below it count, but /usrlocal does not, since the prefix
    // includes the slash.
    return clean == QLatin1String("/usr") || clean.startsWith(QLatin1String("/usr/"));
}

QString Paths::resolveRoot(const QString &commandLineDir)
{
    RootSources sources;
    sources.commandLineDir = commandLineDir;
    sources.homeVariable = qEnvironmentVariable("LAPORA_HOME");
    sources.programDir = QCoreApplication::applicationDirPath();
    const QFileInfo info(sources.programDir);
    // The executable's folder counts as writable only when it exists as a directory the process
    // may write to.
    sources.programDirWritable = !sources.programDir.isEmpty() && info.isDir() && info.isWritable();
    sources.xdgDataHome = qEnvironmentVariable("XDG_DATA_HOME");
    sources.home = QDir::homePath();
    return chooseRoot(sources);
}

void Paths::init(const QString &root)
{
    g_root = withSlash(root);
    // The root is made before the folders inside it; mkpath results are ignored.
    QDir().mkpath(g_root);
    for (const QString &name : folderNames())
        QDir().mkpath(g_root + name);
}

QStringList Paths::folderNames()
{
    return { QStringLiteral("data2"), QStringLiteral("ini"), QStringLiteral("pts"), QStringLiteral("cfg"),
        QStringLiteral("html"), QStringLiteral("temp"), QStringLiteral("RunBackup"), QStringLiteral("log") };
}

QString Paths::root()
{
    return g_root;
}
QString Paths::data2()
{
    return folder("data2");
}
QString Paths::ini()
{
    return folder("ini");
}
QString Paths::pts()
{
    return folder("pts");
}
QString Paths::cfg()
{
    return folder("cfg");
}
QString Paths::html()
{
    return folder("html");
}
QString Paths::temp()
{
    return folder("temp");
}
QString Paths::runBackup()
{
    return folder("RunBackup");
}
QString Paths::journal()
{
    return folder("denik");
}
QString Paths::log()
{
    return folder("log");
}

QString Paths::userStateFolder()
{
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    // A relative XDG_STATE_HOME is ignored, like a relative XDG_DATA_HOME.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return QDir::cleanPath(base) + QStringLiteral("/lapora/");
}

QString Paths::rootStateFolder()
{
    const QString root = QDir::cleanPath(QFileInfo(g_root).absoluteFilePath());
    // The root is cleaned without its trailing slash before hashing, and the first 12 hex digits
    // of its SHA-256 tell apart two roots with the same last folder name.
    const QByteArray hash = QCryptographicHash::hash(root.toUtf8(), QCryptographicHash::Sha256).toHex().left(12);
    // The last folder of the root's path; it is empty for "/", and then the name and its dash are
    // left out.
    QString name = QFileInfo(root).fileName();
    // Every character other than ASCII letters, digits, dot, underscore and dash becomes an
    // underscore, so a name with spaces or accents still gives a plain folder name.
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
    return userStateFolder() + (name.isEmpty() ? QString() : name + u'-') + QString::fromLatin1(hash) + u'/';
}
