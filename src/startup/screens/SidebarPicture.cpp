/*
 * Paints the side picture as a pixmap of the requested size: a top-to-bottom blue gradient, faint
 * white rings and the program's name turned to read upward.
 */
#include "SidebarPicture.h"

#include <QLinearGradient>
#include <QPainter>

namespace SidebarPicture {

QPixmap make(const QSize& size, int bottomSpace)
{
    QPixmap pm(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0.0, QColor(16, 46, 96));
    g.setColorAt(1.0, QColor(38, 112, 150));
    p.fillRect(pm.rect(), g);

    // A few soft rings for depth.
    p.setPen(QPen(QColor(255, 255, 255, 28), 2));
    for (int i = 0; i < 4; ++i) {
        const int r = size.width() / 2 + i * size.width() / 3;
        p.drawEllipse(QPoint(size.width() / 4, size.height() / 5), r, r);
    }

    QFont f(QStringLiteral("Verdana"));
    f.setBold(true);
    // Font size follows the tighter limit: width 110 and height 290 give min(55, 32) = 32 pixels,
    // and never less than 12.
    f.setPixelSize(qMax(12, qMin(size.width() / 2, size.height() / 9)));
    p.setFont(f);
    p.setPen(QColor(255, 255, 255, 220));
    p.translate(size.width() / 2.0, size.height() - 12 - bottomSpace);
    // After the rotation, x runs up the picture and y across it, so the text box spans the height
    // and is centred on the width.
    p.rotate(-90);
    const QRect text(0, -size.width() / 2, size.height() - 24 - bottomSpace, size.width());
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Quorvel"));
    return pm;
}

} // namespace SidebarPicture
