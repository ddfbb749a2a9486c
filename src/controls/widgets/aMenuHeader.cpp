/*
 * Draws the main menu's band on top of aFormHeader's fields. The constructor enlarges the
 * inherited font to 18 points and replaces the band colour. paintEvent paints in place of the base
 * class: a left-to-right gradient, the edge line, the caption, and an optional 8-point second
 * line. The two lines are centred together as one block. sizeHint adds the second line's height to
 * the base hint.
 */
#include "controls/widgets/aMenuHeader.h"

#include <QLinearGradient>
#include <QPainter>

aMenuHeader::aMenuHeader(QWidget* parent) : aFormHeader(parent)
{
    QFont f = font();
    f.setPointSizeF(18);
    setFont(f);
    // This runs after the base constructor, so it overwrites the band colour that aFormHeader set.
    m_band = QColor(0x12, 0x3A, 0x5E);
}

void aMenuHeader::setSubCaption(const QString& text)
{
    m_subCaption = text;
    update();
}

QSize aMenuHeader::sizeHint() const
{
    QSize s = aFormHeader::sizeHint();
    // Only a non-empty second line adds its line height plus 4 pixels, so a menu header without
    // one keeps the base height.
    if (!m_subCaption.isEmpty()) s.rheight() += QFontMetrics(QFont(QStringLiteral("Verdana"), 8)).height() + 4;
    return s;
}

void aMenuHeader::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    QLinearGradient g(r.topLeft(), r.topRight());
    g.setColorAt(0, m_band);
    g.setColorAt(1, m_band.lighter(160));
    p.fillRect(r, g);
    p.fillRect(QRect(r.left(), r.bottom() - 2, r.width(), 3), m_edge);
    p.setPen(m_text);
    const QFontMetrics big(font());
    QFont small(QStringLiteral("Verdana"), 8);
    const QFontMetrics sm(small);
    const int total = big.height() + (m_subCaption.isEmpty() ? 0 : sm.height() + 2);
    int top = (r.height() - 3 - total) / 2;
    p.setFont(font());
    p.drawText(QRect(16, top, r.width() - 24, big.height()), Qt::AlignLeft | Qt::AlignVCenter,
               big.elidedText(m_caption, Qt::ElideRight, r.width() - 24));
    if (!m_subCaption.isEmpty()) {
        p.setFont(small);
        // The second line sits 2 pixels below the caption and is indented 2 pixels further.
        p.drawText(QRect(18, top + big.height() + 2, r.width() - 26, sm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   sm.elidedText(m_subCaption, Qt::ElideRight, r.width() - 26));
    }
}
