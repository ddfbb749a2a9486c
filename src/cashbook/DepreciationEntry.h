#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <optional>

// What confirming the cashbook's depreciation dialog (a purchase marked as a depreciable asset)
// and its asset sale dialog (a receipt tied to the asset it sold) writes: the asset row of
// BDepreciation and the two link cells of the grid's current row, both when the row is stored.
namespace DepreciationEntry {

// The link cells of the grids: Depreciation and DepreciationNumber (payments 12 and 13,
// receipts 10 and 11), at every level.
struct LinkColumns {
    int flag = 0;
    int number = 0;
};
LinkColumns Columns(bool payment);

// The asset number a DepreciationNumber cell holds; an empty cell reads as 0.
qint64 CellNumber(const QVariant& cell);

// The link cells to write.
struct Cells {
    bool depreciation = false;
    qint64 number = 0;
};

inline constexpr char Title[] = "Depreciation";
inline constexpr char InvalidEntryText[] = "Please enter a valid start date, rate and amount.";

// The depreciation dialog's entries.
struct Purchase {
    bool depreciate = false; // "... starting from" rather than "... do not depreciate"
    QString startDate;
    int method = 1;
    QString rate;            // per cent
    QString amount;
};
// The asset write of a confirmed dialog. It is held until the cashbook row is stored and then
// written in the row's transaction (Apply), so a row that is discarded leaves no asset behind and
// no purchase names a deleted asset.
struct AssetChange {
    enum class Kind { None, Insert, Update, Delete, Sell };
    Kind kind = Kind::None;
    qint64 number = 0;   // the asset (an insert is numbered when it is written)
    QVariantList values; // Insert, Update: start date, method, rate, amount; Sell: the sale date or Null
    Cells cells;         // the link cells the row gets (an insert's number once written)
};

// Confirmed on a row whose asset is current (0: none). Depreciated: the asset row is to be
// updated, or inserted under the next "Depreciation" number; not depreciated: the asset row is to
// be deleted and the cells cleared. A start date that is not a date or a rate or amount that is
// not a number is refused with a message (nothing is given). Writes nothing.
std::optional<AssetChange> Depreciate(qint64 current, const Purchase& entry);

// The sale dialog's entries.
struct Sale {
    bool sell = false;       // "Sell this asset ?.." ticked
    qint64 number = 0;       // the asset chosen
    QString sellDate;
};
// Confirmed: the asset's SellDate is to become the sale date, or Null when the box is clear. A
// sale date that is not a date while the box is ticked is refused with a message. Writes nothing.
std::optional<AssetChange> Sell(const Sale& entry);

// Writes a held change (joining the caller's transaction) and gives the row's link cells.
// Raises DbError.
Cells Apply(QSqlDatabase db, const AssetChange& change);

} // namespace DepreciationEntry
