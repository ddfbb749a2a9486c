/*
 * Turns the depreciation and sale dialogs' entries into a held AssetChange without writing
 * anything, and Apply later writes that change to BDepreciation inside a Transaction on the given
 * connection. Depreciate and Sell check the entered dates and numbers; on bad input they show the
 * refusal message and give nothing. Apply carries out the change's kind as a delete, an update, an
 * insert or a SellDate update, and None writes nothing. Apply also answers the row's link cells,
 * giving an insert the number it takes from the Depreciation counter.
 */
#include "cashbook/DepreciationEntry.h"

#include "cashbook/CashbookRowRules.h"
#include "platform/CounterNames.h"
#include "platform/Counters.h"
#include "platform/Db.h"
#include "platform/Prompt.h"
#include "platform/Services.h"
#include "platform/Vb.h"

#include <cmath>

namespace DepreciationEntry {

LinkColumns Columns(bool payment)
{
    using namespace CashbookRowRules;
    // Payment and receipt grids hold the two link cells at different positions, so the row kind
    // picks which pair of CashbookRowRules constants is answered.
    return payment ? LinkColumns{PayCol::Depreciation, PayCol::DepreciationNumber}
                   : LinkColumns{RecCol::Depreciation, RecCol::DepreciationNumber};
}

qint64 CellNumber(const QVariant& cell)
{
    // A Null cell and a blank one both read as 0, the "no asset" value that Depreciate takes as
    // current.
    if (vb::IsNull(cell)) return 0;
    const QString text = cell.toString().trimmed();
    // trunc drops any fraction toward zero: 12.7 gives 12 and -3.5 gives -3.
    return text.isEmpty() ? 0 : qint64(std::trunc(vb::Val(text)));
}

namespace {
// Both Depreciate and Sell show this message and then give nothing, so the caller has no change to
// hold.
void Refuse() { prompt().msgBox(nullptr, QString::fromLatin1(InvalidEntryText), MsgBox::Exclamation, QString::fromLatin1(Title)); }
} // namespace

std::optional<AssetChange> Depreciate(qint64 current, const Purchase& entry)
{
    using Kind = AssetChange::Kind;
    // Turning depreciation off needs no checks: an existing asset is to be deleted, and with none
    // there is nothing to do; either way the cells are cleared.
    if (!entry.depreciate) return AssetChange{current != 0 ? Kind::Delete : Kind::None, current, {}, Cells{false, 0}};
    const QDate start = vb::ParseDate(entry.startDate.trimmed());
    if (!start.isValid() || !vb::IsNumeric(entry.rate) || !vb::IsNumeric(entry.amount)) {
        Refuse();
        return std::nullopt;
    }
    // This order matches the ? marks of both the UPDATE and the INSERT in Apply, after the
    // insert's leading number.
    const QVariantList values = {vb::SqlDate(start), entry.method, vb::ToNumber(entry.rate), vb::ToNumber(entry.amount)};
    return AssetChange{current != 0 ? Kind::Update : Kind::Insert, current, values, Cells{true, current}};
}

std::optional<AssetChange> Sell(const Sale& entry)
{
    // Stays a null QVariant when the box is clear, so Apply writes Null into SellDate.
    QVariant sold;
    if (entry.sell) {
        const QDate day = vb::ParseDate(entry.sellDate.trimmed());
        if (!day.isValid()) {
            Refuse();
            return std::nullopt;
        }
        sold = vb::SqlDate(day);
    }
    // A clear box clears the row's link cells while still writing the chosen asset's SellDate.
    return AssetChange{AssetChange::Kind::Sell, entry.number, {sold}, Cells{entry.sell, entry.sell ? entry.number : 0}};
}

Cells Apply(QSqlDatabase db, const AssetChange& change)
{
    using Kind = AssetChange::Kind;
    Transaction t(db);
    // Copied so that only an insert changes the cells, replacing its 0 with the new number.
    Cells cells = change.cells;
    switch (change.kind) {
    case Kind::None: break;
    case Kind::Delete: Db::exec(db, QStringLiteral("DELETE FROM BDepreciation WHERE [Number] = ?"), {change.number}); break;
    case Kind::Update:
        Db::exec(db, QStringLiteral("UPDATE BDepreciation SET [Date] = ?, Method = ?, Rate = ?, StartingAmount = ? WHERE [Number] = ?"),
                 change.values + QVariantList{change.number});
        break;
    case Kind::Insert:
        cells.number = Counters::Next(db, CounterName::Depreciation);
        Db::exec(db, QStringLiteral("INSERT INTO BDepreciation ([Number], [Date], Method, Rate, StartingAmount) VALUES (?, ?, ?, ?, ?)"),
                 QVariantList{cells.number} + change.values);
        break;
    case Kind::Sell:
        // value(0) gives a null QVariant when values is empty, which clears SellDate.
        Db::exec(db, QStringLiteral("UPDATE BDepreciation SET SellDate = ? WHERE [Number] = ?"), {change.values.value(0), change.number});
        break;
    }
    t.commit();
    return cells;
}

} // namespace DepreciationEntry
