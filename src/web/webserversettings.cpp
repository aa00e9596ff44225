/*
 * Loads and saves the Web section of the ini file. It also turns those values into the server's
 * connection limits and the request parser's caps. visitKeys is the single key list walked by both
 * a reader and a writer, so load and save cover the same keys with the same ranges.
 */
#include "web/webserversettings.h"

#include "settings/programsettingsstore.h"
#include "common/inikeyreader.h"
#include "common/inikeywriter.h"

namespace {

const QString kWeb = QStringLiteral("Web");

// One table for load and save (see programsettings.cpp).
template <typename Settings, typename Visitor> void visitKeys(Settings &s, Visitor &&v)
{
    v.boolean(kWeb, "ch_web_server", s.ch_web_server);
    // Each integer key carries its allowed minimum and maximum, passed on to the visitor.
    v.integer(kWeb, "ed_web_port", s.ed_web_port, 1, 65535);
    v.integer(kWeb, "ed_web_max_clients", s.ed_web_max_clients, 1, 20000);
    v.integer(kWeb, "ed_web_idle_s", s.ed_web_idle_s, 5, 3600);
    v.integer(kWeb, "ed_web_max_request_line", s.ed_web_max_request_line, 256, 65536);
    v.integer(kWeb, "ed_web_max_headers", s.ed_web_max_headers, 1024, 1048576);
    v.integer(kWeb, "ed_web_max_body", s.ed_web_max_body, 0, 16777216);
    v.integer(kWeb, "ed_web_max_unanswered", s.ed_web_max_unanswered, 1, 100);
    v.integer(kWeb, "ed_web_send_cap_kb", s.ed_web_send_cap_kb, 64, 65536);
    v.integer(kWeb, "ed_web_max_memory_mb", s.ed_web_max_memory_mb, 256, 65536);
}

} // namespace

ServerLimits WebServerSettings::serverLimits() const
{
    ServerLimits l;
    l.maxConnections = ed_web_max_clients;
    // Seconds to milliseconds in 64 bits: 30 gives 30000.
    l.idleTimeoutMs = qint64(ed_web_idle_s) * 1000;
    l.maxUnanswered = ed_web_max_unanswered;
    // Kilobytes to bytes: 64 gives 65536.
    l.sendCap = qint64(ed_web_send_cap_kb) * 1024;
    return l;
}

HttpRequestParser::Limits WebServerSettings::requestLimits() const
{
    HttpRequestParser::Limits l;
    l.maxRequestLine = ed_web_max_request_line;
    l.maxHeaderBytes = ed_web_max_headers;
    l.maxBody = ed_web_max_body;
    return l;
}

WebServerSettings LoadWebServerSettings(const QString &iniPath)
{
    WebServerSettings s;
    // s starts from the struct's defaults before the reader visits each key.
    ProgramSettingsStore::readKeys(iniPath, [&s](const IniKeyReader &reader) { visitKeys(s, reader); });
    return s;
}

bool SaveWebServerSettings(const WebServerSettings &s, const QString &iniPath, QString *error)
{
    // The pane that saves tells the operator, with the reason.
    const SettingsSave saved
        = ProgramSettingsStore::writeKeys(iniPath, [&s](const IniKeyWriter &writer) { visitKeys(s, writer); });
    // The reason is copied only on failure and only when the caller asked for it.
    if (!saved && error)
        *error = saved.reason;
    return bool(saved);
}
