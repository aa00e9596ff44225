#pragma once

#include <QImage>
#include <QString>

// The QR code of a text (the page's address) as a black-on-white image with a quiet zone of four
// modules, each module `scale` pixels. A null image when the text cannot be encoded.
QImage qrImage(const QString &text, int scale = 6);
