#include "cashbook/DepreciationEntry.h"

#include "cashbook/CashbookRowRules.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/Prompt.h"
#include "platform/Services.h"
#include "platform/Vb.h"

#include <cmath>

namespace DepreciationEntry {

LinkColumns Columns(bool payment)
{
    using namespace CashbookRowRules;
    return payment ? LinkColumns{PayCol::Depreciation, PayCol::DepreciationNumber}
                   : LinkColumns{RecCol::Depreciation, RecCol::DepreciationNumber};
}

qint64 CellNumber(const QVariant& cell)
{
    if (vb::IsNull(cell)) return 0;
    const QString text = cell.toString().trimmed();
    return text.isEmpty() ? 0 : qint64(std::trunc(vb::Val(text)));
}

namespace {
void Refuse() { prompt().msgBox(QString::fromLatin1(InvalidEntryText), MsgBox::Exclamation, QString::fromLatin1(Title)); }
} // namespace

std::optional<Cells> Depreciate(QSqlDatabase db, qint64 current, const Purchase& entry)
{
    if (!entry.depreciate) {
        if (current != 0) Db::exec(db, QStringLiteral("DELETE FROM BDepreciation WHERE [Number] = ?"), {current});
        return Cells{false, 0};
    }
    const QDate start = vb::ParseDate(entry.startDate.trimmed());
    if (!start.isValid() || !vb::IsNumeric(entry.rate) || !vb::IsNumeric(entry.amount)) {
        Refuse();
        return std::nullopt;
    }
    const QVariantList values = {vb::SqlDate(start), entry.method, vb::ToNumber(entry.rate), vb::ToNumber(entry.amount)};
    if (current != 0) {
        Db::exec(db, QStringLiteral("UPDATE BDepreciation SET [Date] = ?, Method = ?, Rate = ?, StartingAmount = ? WHERE [Number] = ?"),
                 values + QVariantList{current});
        return Cells{true, current};
    }
    Transaction t(db);
    const qint64 number = env().NextNumber(QStringLiteral("Depreciation"));
    Db::exec(db, QStringLiteral("INSERT INTO BDepreciation ([Number], [Date], Method, Rate, StartingAmount) VALUES (?, ?, ?, ?, ?)"),
             QVariantList{number} + values);
    t.commit();
    return Cells{true, number};
}

std::optional<Cells> Sell(QSqlDatabase db, const Sale& entry)
{
    QVariant sold;
    if (entry.sell) {
        const QDate day = vb::ParseDate(entry.sellDate.trimmed());
        if (!day.isValid()) {
            Refuse();
            return std::nullopt;
        }
        sold = vb::SqlDate(day);
    }
    Db::exec(db, QStringLiteral("UPDATE BDepreciation SET SellDate = ? WHERE [Number] = ?"), {sold, entry.number});
    return Cells{entry.sell, entry.sell ? entry.number : 0};
}

} // namespace DepreciationEntry
