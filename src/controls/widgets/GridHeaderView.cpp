/*
 * Paints each header section itself: a fill, lines on the right and bottom edges, and the caption
 * only when the section is tall enough to show it.
 */
#include "controls/widgets/GridHeaderView.h"

#include <QPainter>

GridHeaderView::GridHeaderView(Qt::Orientation orientation, QWidget* parent)
    : QHeaderView(orientation, parent)
{
    setSectionsClickable(false);
    setHighlightSections(false);
}

void GridHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!rect.isValid() || !model()) return;
    painter->save();
    const QVariant background = model()->headerData(logicalIndex, orientation(), Qt::BackgroundRole);
    // A background the model does not give, or one that cannot become a colour, falls back to the
    // palette's button colour.
    const QColor fill = background.canConvert<QColor>() ? background.value<QColor>() : palette().color(QPalette::Button);
    painter->fillRect(rect, fill);
    painter->setPen(palette().color(QPalette::Dark));
    // Only the right and bottom edges are drawn; the neighbouring sections supply the other lines.
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());

    const QString text = model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
    // A header lower than half a line of text (a sub-level's quarter-line header) shows no
    // sliver of its caption.
    if (!text.isEmpty() && rect.height() * 2 >= fontMetrics().height()) {
        const QVariant align = model()->headerData(logicalIndex, orientation(), Qt::TextAlignmentRole);
        // Without an alignment from the model, the caption is centred. Word wrap lets a two-line
        // header spread its caption over both lines.
        const int flags = align.isValid() ? align.toInt() : int(Qt::AlignCenter);
        painter->setPen(palette().color(QPalette::ButtonText));
        painter->setFont(font());
        painter->drawText(rect.adjusted(3, 1, -4, -1), flags | Qt::TextWordWrap, text);
    }
    painter->restore();
}
