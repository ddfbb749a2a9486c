#pragma once

#include <QAbstractTableModel>
#include <QColor>

class DataFlexGridCore;

// The rows of a grid's core as a table model: model row r is inner row r + 1 and model column
// c inner column c + 1. Texts are made only for the rows that are drawn. The vertical header is
// the row margin.
class DataFlexGridModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit DataFlexGridModel(const DataFlexGridCore& core, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void setSelectionColours(const QColor& background, const QColor& text);
    void setMarginColours(const QColor& lit, const QColor& plain);

    // Change notices the grid passes on from its core.
    void beginReset() { beginResetModel(); }
    void endReset() { endResetModel(); }
    void beginInsert(int row) { beginInsertRows(QModelIndex(), row, row); }
    void endInsert() { endInsertRows(); }
    void beginRemove(int row) { beginRemoveRows(QModelIndex(), row, row); }
    void endRemove() { endRemoveRows(); }
    void rowChanged(int row);
    void headerChanged();

    // The alignment of an alignment code (0-8 left/centre/right by top/centre/bottom, 9
    // general: numbers right, text left).
    static Qt::Alignment alignment(int code, const QString& text);

private:
    bool checkColumn(int col) const; // col counted from 1
    const DataFlexGridCore& m_core;
    QColor m_selectionBack, m_selectionText;
    QColor m_marginLit = Qt::white, m_marginPlain;
};
