/*
 * Answers the table grid-line hint with the colour held in m_gridLines and passes every other
 * style hint to the proxied style.
 */
#include "controls/widgets/GridStyle.h"

GridStyle::GridStyle() = default;

int GridStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                         QStyleHintReturn* returnData) const
{
    if (hint == SH_Table_GridLineColor) return int(m_gridLines.rgba());
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
