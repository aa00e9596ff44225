#pragma once

#include "monitors/webdatasource.h"

// TCP server 2's page in a test: the lines of the list it refers to, as they are when asked.
class ListWebData : public WebDataSource
{
public:
    explicit ListWebData(const QStringList &lines)
        : m_lines(lines)
    {
    }

    QStringList webDataLines() const override { return m_lines; }

private:
    const QStringList &m_lines;
};
