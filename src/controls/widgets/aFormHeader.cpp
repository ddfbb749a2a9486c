/*
 * Paints the title band of a window. The constructor sets a bold 14-point Verdana font and the
 * colours. Each setter stores its value and calls update, so the change shows at the next paint.
 * paintEvent fills the band, draws a three-pixel edge line along the bottom and then the caption,
 * cut short to fit. Both size hints are measured from the same font.
 */
#include "controls/widgets/aFormHeader.h"

#include <QPainter>

aFormHeader::aFormHeader(QWidget* parent)
    : QWidget(parent), m_band(0x1F, 0x4E, 0x79), m_text(Qt::white), m_edge(0xF2, 0xA9, 0x00)
{
    // paintEvent fills the whole of rect() before drawing, so Qt need not clear the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    QFont f(QStringLiteral("Verdana"));
    f.setPointSizeF(14);
    f.setBold(true);
    setFont(f);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void aFormHeader::setCaption(const QString& caption)
{
    m_caption = caption;
    update();
}

void aFormHeader::setBandColor(const QColor& colour)
{
    m_band = colour;
    update();
}

void aFormHeader::setCaptionColor(const QColor& colour)
{
    m_text = colour;
    update();
}

QSize aFormHeader::sizeHint() const
{
    const QFontMetrics fm(font());
    // The width is the caption's width plus 32 pixels and the height is the font's line height
    // plus 20. For example, a caption 200 pixels wide asks for 232.
    return QSize(fm.horizontalAdvance(m_caption) + 32, fm.height() + 20);
}

QSize aFormHeader::minimumSizeHint() const { return QSize(40, QFontMetrics(font()).height() + 20); }

void aFormHeader::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, m_band);
    // The rectangle starts at bottom() - 2 and is 3 pixels high, so the edge line covers the last
    // three pixel rows.
    p.fillRect(QRect(r.left(), r.bottom() - 2, r.width(), 3), m_edge);
    p.setPen(m_text);
    p.setFont(font());
    // The text box loses 3 pixels at the bottom, so the caption centres above the edge line. The
    // elision width of width - 24 matches the 14-pixel left and 10-pixel right insets.
    p.drawText(r.adjusted(14, 0, -10, -3), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               QFontMetrics(font()).elidedText(m_caption, Qt::ElideRight, r.width() - 24));
}
