#pragma once

#include <QHeaderView>

// The header row and the row margin of the inner grid: flat cells in the button-face colour
// (or the colour the model gives, such as the lit margin of the current row), with a grid line
// on their right and lower edges and the text aligned as the model says.
class GridHeaderView : public QHeaderView {
public:
    GridHeaderView(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};
