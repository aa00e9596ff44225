/*
 * Draws a text's QR code with libqrencode: UTF-8 bytes, error level M, smallest fitting version,
 * case-sensitive. Each dark module (low data bit set) becomes a black scale-sized square on white.
 */
#include "web/qrimage.h"

#include <QPainter>

#include <qrencode.h>

#include <memory>

QImage qrImage(const QString &text, int scale)
{
    const QByteArray bytes = text.toUtf8();
    std::unique_ptr<QRcode, void (*)(QRcode *)> code(
        QRcode_encodeString(bytes.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), QRcode_free);
    if (!code || scale < 1)
        return QImage();
    const int quiet = 4;
    // Example: a 25-module code with the quiet zone on both sides gives 33 modules, 198 pixels at
    // scale 6.
    const int modules = code->width + 2 * quiet;
    QImage image(modules * scale, modules * scale, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x)
            if (code->data[y * code->width + x] & 1)
                painter.fillRect((x + quiet) * scale, (y + quiet) * scale, scale, scale, Qt::black);
    return image;
}
