#pragma once

#include <QColor>
#include <QProxyStyle>

// The inner grid's style: the platform's own, with the grid-line colour the grid chooses
// (light grey, or the back colour while the blank row is shown).
class GridStyle : public QProxyStyle {
public:
    GridStyle();
    void setGridLineColour(const QColor& colour) { m_gridLines = colour; }
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;

private:
    QColor m_gridLines = QColor(0xC0, 0xC0, 0xC0);
};
