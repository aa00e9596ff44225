/*
 * Encodes a text with libqrencode into a square grid of module flags and paints that grid as an
 * image. qrImage calls QrCode::encode, then draws only the dark modules on white, shifted in by
 * the quiet zone.
 */
#include "common/qrcode.h"

#include <QPainter>

#include <qrencode.h>

#include <memory>

QrCode QrCode::encode(const QString &text)
{
    QrCode out;
    const QByteArray bytes = text.toUtf8();
    // The encoder reads a NUL-terminated C string, so an embedded NUL would cut the text short;
    // such texts give a null code, as empty ones do.
    if (bytes.isEmpty() || bytes.contains('\0'))
        return out;
    std::unique_ptr<QRcode, void (*)(QRcode *)> code(
        QRcode_encodeString(bytes.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), QRcode_free);
    if (!code || code->width <= 0)
        return out;
    out.m_size = code->width;
    out.m_dark.resize(qsizetype(code->width) * code->width);
    for (qsizetype i = 0; i < out.m_dark.size(); ++i)
        out.m_dark[i] = char(code->data[i] & 1);
    return out;
}

QImage qrImage(const QString &text, int scale)
{
    const QrCode code = QrCode::encode(text);
    if (code.isNull() || scale < 1)
        return QImage();
    const int quiet = 4;
    // Example: a 21-module code at scale 6 gives (21 + 8) * 6 = 174 pixels a side.
    const int modules = code.size() + 2 * quiet;
    QImage image(modules * scale, modules * scale, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 0; y < code.size(); ++y)
        for (int x = 0; x < code.size(); ++x)
            if (code.isDark(x, y))
                painter.fillRect((x + quiet) * scale, (y + quiet) * scale, scale, scale, Qt::black);
    return image;
}
