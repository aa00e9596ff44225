#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// The modules of a QR code (error correction level M, bytes of the UTF-8 text), without the
// quiet zone. Null when the text cannot be encoded (empty, or too long for a QR code).
class QrCode
{
public:
    static QrCode encode(const QString &text);

    bool isNull() const { return m_size == 0; }
    // Modules on a side.
    int size() const { return m_size; }
    bool isDark(int x, int y) const { return m_dark.at(y * m_size + x) != 0; }

private:
    int m_size = 0;
    QByteArray m_dark; // one byte a module, row by row
};

// The QR code of a text (the page's address) as a black-on-white image with a quiet zone of four
// modules, each module `scale` pixels. A null image when the text cannot be encoded.
QImage qrImage(const QString &text, int scale = 6);
