#pragma once

#include <QStringList>

// Monitor 3's page in its web-data form, built when asked: what TCP server 2 sends to its
// clients. HtmlMonitors provides it; the application hands it to the TCP servers.
class WebDataSource
{
public:
    virtual ~WebDataSource() = default;
    // The page's lines (joined by CR LF when sent).
    virtual QStringList webDataLines() const = 0;
};
