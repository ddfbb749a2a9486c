/*
 * Turns an image file or a saved byte array into a picture with its kind, saves it back to bytes
 * and compares pictures. The saved form is the kind as a 32-bit integer followed by the image as
 * PNG, the order that FromBytes reads. A failed load gives an empty picture.
 */
#include "ButtonPicture.h"

#include <QBuffer>
#include <QDataStream>
#include <QFileInfo>
#include <QImage>

ButtonPicture::ButtonPicture(QPixmap pixmap, Kind kind)
    : m_pixmap(std::move(pixmap))
    , m_kind(kind)
{
}

ButtonPicture ButtonPicture::FromFile(const QString& path)
{
    QPixmap pixmap;
    if (!pixmap.load(path))
        return {};
    const QString suffix = QFileInfo(path).suffix().toLower();
    // The suffix is lowercased first, so "ICON.ICO" also loads as an icon.
    const bool icon = suffix == QLatin1String("ico") || suffix == QLatin1String("cur");
    return ButtonPicture(pixmap, icon ? Icon : Bitmap);
}

ButtonPicture ButtonPicture::FromBytes(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return {};
    QDataStream in(bytes);
    qint32 kind = None;
    QByteArray png;
    in >> kind >> png;
    QPixmap pixmap;
    // Truncated bytes or data that is not PNG give an empty picture.
    if (in.status() != QDataStream::Ok || !pixmap.loadFromData(png, "PNG"))
        return {};
    return ButtonPicture(pixmap, static_cast<Kind>(kind));
}

QByteArray ButtonPicture::toBytes() const
{
    if (isEmpty())
        return {};
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    m_pixmap.save(&buffer, "PNG");
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << qint32(m_kind) << png;
    return bytes;
}

QSize ButtonPicture::size() const
{
    return isEmpty() ? QSize() : m_pixmap.deviceIndependentSize().toSize();
}

bool ButtonPicture::operator==(const ButtonPicture& other) const
{
    if (kind() != other.kind())
        return false;
    // Two empty pictures compare equal, since kind() reports None for both.
    if (isEmpty())
        return true;
    // Both pixmaps are converted to ARGB32 so that equal pixels in different formats compare
    // equal.
    return m_pixmap.toImage().convertToFormat(QImage::Format_ARGB32)
        == other.m_pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}
