#pragma once

#include "common/qrcode.h"

#include <QImage>
#include <QRectF>

#include <cmath>

// How many modules of `code` an image shows wrongly: each module is read at its centre inside
// `area` (the code without its quiet zone, in pixels), and a ring of two modules around the area
// must be light. 0 means a reader would see exactly this code there.
inline int qrMismatches(const QImage &image, const QRectF &area, const QrCode &code)
{
    if (code.isNull() || area.isEmpty())
        return -1;
    const double module = area.width() / code.size();
    auto darkAt = [&](double x, double y) {
        const int px = int(std::floor(x)), py = int(std::floor(y));
        if (!image.rect().contains(px, py))
            return false;
        return qGray(image.pixel(px, py)) < 128;
    };
    int wrong = 0;
    for (int y = 0; y < code.size(); ++y)
        for (int x = 0; x < code.size(); ++x)
            wrong += darkAt(area.left() + (x + 0.5) * module, area.top() + (y + 0.5) * module) != code.isDark(x, y);
    for (int i = -2; i < code.size() + 2; ++i)
        for (const int ring : { -2, -1, code.size(), code.size() + 1 }) {
            wrong += darkAt(area.left() + (i + 0.5) * module, area.top() + (ring + 0.5) * module);
            wrong += darkAt(area.left() + (ring + 0.5) * module, area.top() + (i + 0.5) * module);
        }
    return wrong;
}
