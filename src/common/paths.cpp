#include "common/paths.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>

namespace {
QString g_root;

QString withSlash(const QString &path)
{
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

QString Paths::resolveRoot(const QString &commandLineDir)
{
    if (!commandLineDir.isEmpty())
        return withSlash(commandLineDir);
    const QString env = qEnvironmentVariable("LAPORA_HOME");
    if (!env.isEmpty())
        return withSlash(env);
    const QString appDir = QCoreApplication::applicationDirPath();
    const QFileInfo info(appDir);
    // A portable installation keeps its data beside the program, as on the original PC.
    if (!appDir.isEmpty() && info.isDir() && info.isWritable())
        return withSlash(appDir);
    QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty())
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return withSlash(data + QStringLiteral("/lapora"));
}

void Paths::init(const QString &root)
{
    g_root = withSlash(root);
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
QString Paths::log()
{
    return folder("log");
}

QString Paths::userStateFolder()
{
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return QDir::cleanPath(base) + QStringLiteral("/lapora/");
}

QString Paths::rootStateFolder()
{
    const QString root = QDir::cleanPath(QFileInfo(g_root).absoluteFilePath());
    const QByteArray hash = QCryptographicHash::hash(root.toUtf8(), QCryptographicHash::Sha256).toHex().left(12);
    QString name = QFileInfo(root).fileName();
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
    return userStateFolder() + (name.isEmpty() ? QString() : name + u'-') + QString::fromLatin1(hash) + u'/';
}
