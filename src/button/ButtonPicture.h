#pragma once

#include "ButtonExport.h"

#include <QByteArray>
#include <QPixmap>

// A picture of the button: an image and the kind it came as. The kind decides how the picture
// is drawn with a mask colour (a bitmap loses the mask colour, an icon keeps its own mask).
class BUTTON_EXPORT ButtonPicture
{
public:
    enum Kind { None = 0, Bitmap = 1, Metafile = 2, Icon = 3, EnhMetafile = 4, Other = 5 };

    ButtonPicture() = default;
    ButtonPicture(QPixmap pixmap, Kind kind);

    // Loads an image file; icons and cursors come as icons, everything else as bitmaps.
    static ButtonPicture FromFile(const QString& path);
    // The saved form (kind and PNG data); empty for an empty picture.
    static ButtonPicture FromBytes(const QByteArray& bytes);
    QByteArray toBytes() const;

    bool isEmpty() const { return m_pixmap.isNull(); }
    Kind kind() const { return isEmpty() ? None : m_kind; }
    const QPixmap& pixmap() const { return m_pixmap; }
    // Size in pixels of the control.
    QSize size() const;

    bool operator==(const ButtonPicture& other) const;

private:
    QPixmap m_pixmap;
    Kind m_kind = None;
};
