/*
 * Builds and drives the drill-down stack of account grids that the account tree screens share.
 * Each open level keeps its own recordset in m_levels, indexed like the grids of dgAccounts. A
 * subclass opens a level through bindLevel, which binds the recordset to its grid and sends row
 * clicks and row marks back here. Closing a level unbinds its grid before that level's recordset
 * and every deeper one are dropped. The detail buttons move down and up the stack, and
 * LevelsChanged keeps them enabled to match its depth.
 */
#include "accounts/screens/AccountTreeScreen.h"

#include "controls/widgets/ScreenKit.h"

#include "controls/ColumnDef.h"
#include "controls/screens/frmPicker.h"
#include "controls/widgets/DataFlexGrid.h"
#include "controls/widgets/DrillDownGrids.h"
#include "platform/AppEnvironment.h"
#include "platform/Recordset.h"

#include <QKeySequence>
#include <QPushButton>
#include <QVBoxLayout>
#include <QTableView>

AccountTreeScreen::AccountTreeScreen(const QString& name, const QString& title, QWidget* parent)
    : RecordScreen(name, title, parent)
{
    dgAccounts = new DrillDownGrids(this, QStringLiteral("dgAccounts"), QStringLiteral("%1."));
    auto* body = new QWidget(this);
    auto* margins = new QVBoxLayout(body);
    margins->setContentsMargins(8, 8, 8, 0);
    margins->addWidget(dgAccounts);
    addBody(body);
    // Resizing to Index drops this level's recordset and every deeper one; for example, closing
    // level 2 of four leaves levels 0 and 1. The grid is unbound first so it never holds a freed
    // recordset.
    dgAccounts->ClosingLevel = [this](int Index) {
        LevelClosing(Index);
        dgAccounts->grid(Index)->setRecordset(nullptr);
        if (Index < int(m_levels.size())) m_levels.resize(size_t(Index));
    };
    connect(dgAccounts, &DrillDownGrids::levelsChanged, this, [this] { LevelsChanged(); });
}

AccountTreeScreen::~AccountTreeScreen()
{
    // m_levels is destroyed after this body but before the grids, which are child widgets, so each
    // grid is unbound here to keep it from pointing at freed recordsets.
    for (int i = 0; i < dgAccounts->Count(); ++i) dgAccounts->grid(i)->setRecordset(nullptr);
}

void AccountTreeScreen::addDetailButtons(bool right)
{
    cmdLessDetail = addButton(QStringLiteral("cmdLessDetail"), QStringLiteral("\u00ab"), [this] { dgAccounts->CloseTop(); }, right);
    cmdDetailLevel = addButton(QStringLiteral("cmdDetailLevel"), QStringLiteral("Details"), [] {}, right);
    cmdMoreDetail = addButton(QStringLiteral("cmdMoreDetail"), QStringLiteral("\u00bb"), [this] { dgAccounts->MoreDetail(); }, right);
    for (QPushButton* b : {cmdLessDetail, cmdMoreDetail}) b->setFixedWidth(32);
    Kit::reachByShortcut(cmdLessDetail, QStringLiteral("Less detail"), QKeySequence(Qt::ALT | Qt::Key_Left));
    Kit::reachByShortcut(cmdMoreDetail, QStringLiteral("More detail"), QKeySequence(Qt::ALT | Qt::Key_Right));
    // Only level 0 is open at first, so there is nothing to close yet; LevelsChanged enables the
    // button once a deeper level opens.
    cmdLessDetail->setEnabled(false);
}

Recordset* AccountTreeScreen::Level(int index) const
{
    return index >= 0 && index < int(m_levels.size()) ? m_levels[size_t(index)].get() : nullptr;
}

QVariant AccountTreeScreen::current(int index, const QString& field) const
{
    Recordset* rs = Level(index);
    // A level whose Open failed still has a recordset in its slot, so the check also needs the
    // recordset to be open and on a row, not just present.
    if (!rs || !rs->IsOpen() || rs->isEOF() || rs->isBOF()) return QVariant();
    return rs->Value(field);
}

void AccountTreeScreen::bindLevel(int index, DataFlexGrid* grid, const QString& sql, const QVariantList& values,
                                  const QList<ColumnDef>& columns)
{
    if (int(m_levels.size()) <= index) m_levels.resize(size_t(index) + 1);
    // Unbinding first matters, because the move below destroys any recordset this level held
    // before.
    grid->setRecordset(nullptr);
    auto rs = std::make_unique<Recordset>();
    // Every level reads and writes on the data file's one connection.
    const bool opened = guarded([&] { rs->Open(env().Connection(), sql, values); });
    // The recordset is kept even when Open failed, so Level returns it and current gives an
    // invalid value for it; the grid is bound only to an open one.
    m_levels[size_t(index)] = std::move(rs);
    if (opened) grid->setRecordset(m_levels[size_t(index)].get());
    grid->setColumnSet(columns);
    DataFlexGridEvents& e = grid->events();
    e.RowClick = [this, index](Recordset& Row) { dgAccounts->RowClicked(index, Row.Value("HasChildren").toBool()); };
    e.Current = [this, index](Recordset& Row, QString& MarginText, quint32& BgColour, QString&) {
        RowMarks(index, Row, MarginText, BgColour);
    };
    if (opened) guarded([grid] { grid->Populate(); });
}

void AccountTreeScreen::showPickerAtCell(frmPicker* picker, DataFlexGrid* grid)
{
    QTableView* t = grid->innerGrid();
    const QRect cell = t->visualRect(t->currentIndex());
    const QPoint bottomRight = t->viewport()->mapToGlobal(cell.bottomRight());
    const QPoint topLeft = t->viewport()->mapToGlobal(cell.topLeft());
    // Right-aligns the picker with the cell. With the cell's right edge at x=500 and a
    // 200-pixel-wide picker, left is 301, and pixels 301 to 500 span exactly 200.
    const int left = bottomRight.x() - picker->width() + 1;
    picker->PlaceAt(QRect(QPoint(left, topLeft.y()), QPoint(bottomRight.x(), bottomRight.y())), false);
}

void AccountTreeScreen::RowMarks(int, Recordset& Row, QString& MarginText, quint32&)
{
    // Rows without sub-accounts keep whatever margin text they arrived with.
    if (Row.Value(QStringLiteral("HasChildren")).toBool()) MarginText = DrillDownGrids::ClosedMark();
}

void AccountTreeScreen::LevelsChanged()
{
    if (cmdMoreDetail) cmdMoreDetail->setEnabled(true);
    if (cmdLessDetail) cmdLessDetail->setEnabled(dgAccounts->DeepestIndex() > 0);
}

bool AccountTreeScreen::ConfirmClose()
{
    if (!dgAccounts->CommitTop()) return false;
    // Closes levels from the deepest up to, but not including, level 0. If any level refuses, the
    // window stays open, with the deeper levels already closed.
    while (dgAccounts->DeepestIndex() > 0)
        if (!dgAccounts->CloseTop()) return false;
    return true;
}
