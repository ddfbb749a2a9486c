/*
 * Supports the sub-detail lines of a cashbook row. LinesQuery reads the lines, Columns turns the
 * month grid's columns into editable sub-detail columns, and AddUp totals the lines in
 * ten-thousandths of a dollar. Leave uses AddUp first, then reloads the parent, asks the
 * Discrepancy question when the sum and the parent's Amount differ, and writes the parent's Amount
 * and HasChildren in a single Update.
 */
#include "cashbook/SplitRules.h"

#include "cashbook/CashbookRowRules.h"
#include "platform/Prompt.h"
#include "platform/Recordset.h"
#include "platform/Services.h"
#include "platform/Vb.h"

#include <cmath>

namespace SplitRules {

CashbookRecord::Statement LinesQuery(qint64 parentNumber)
{
    // The parent number is the statement's only bound value, and MonthOrder is appended as its
    // ORDER BY.
    return {QStringLiteral("SELECT * FROM BTransactions WHERE ParentNumber = ?") + CashbookRecord::MonthOrder, {parentNumber}};
}

QList<ColumnDef> Columns(bool payment)
{
    QList<ColumnDef> columns = CashbookRowRules::Columns(payment);
    // Each column is a copy of the month grid's column, so the month grid's own definitions stay
    // as they are.
    for (int i = 0; i < columns.size(); ++i) {
        columns[i].Caption = i == 0 ? QString::fromLatin1(FirstCaption) : QString();
        columns[i].Locked = false;
        columns[i].Updateable = true;
        columns[i].BackColor = 0;
    }
    return columns;
}

// Rounds to the nearest unit, for example 12.34 becomes 123400, so comparing two amounts ignores
// the noise of binary doubles.
qint64 CurrencyUnits(double amount) { return std::llround(amount * 10000.0); }

Sum AddUp(Recordset& lines)
{
    Sum sum;
    // An empty recordset returns the zero sum without calling MoveFirst.
    if (lines.RecordCount() == 0) return sum;
    for (lines.MoveFirst(); !lines.isEOF(); lines.MoveNext()) {
        ++sum.lines;
        const QString code = vb::Nz(lines.Value(QStringLiteral("ReferenceCode"))).toString();
        // PAYG and SUPER lines, matched with case ignored, raise the line count but not the units.
        // For example, a 100.00 line and a PAYG 20.00 line give 1000000 units and 2 lines.
        if (code.compare(QLatin1String(CashbookRecord::Withholding), Qt::CaseInsensitive) == 0
            || code.compare(QLatin1String(CashbookRecord::Superannuation), Qt::CaseInsensitive) == 0)
            continue;
        sum.units += CurrencyUnits(vb::Nz(lines.Value(QStringLiteral("Amount")), 0).toDouble());
    }
    return sum;
}

QString DiscrepancyText(double total, double parentAmount)
{
    const QString money = QStringLiteral("$#,##0.00");
    // The difference is taken from rounded units and is total minus parent: lines of 105.50 under
    // a parent of 100 show 5.50.
    const double difference = double(CurrencyUnits(total) - CurrencyUnits(parentAmount)) / 10000.0;
    return QStringLiteral("The total of the sub-detail transactions you have entered (%1) "
                          "does not match the consolidated total entered on the previous screen (%2).\n\n"
                          "Click OK to adjust the consolidated figure by %3 to match the sub-details amount, "
                          "or click Cancel to continue editing the sub-details.")
        .arg(vb::FormatNumber(total, money), vb::FormatNumber(parentAmount, money), vb::FormatNumber(difference, money));
}

bool Leave(Recordset& parent, Recordset& lines)
{
    // The lines of a reversal or of a banking are read-only: nothing to check or to write.
    if (CashbookRecord::IsReadOnlyCode(vb::Nz(parent.Value(QStringLiteral("ReferenceCode"))).toString())) return true;
    const Sum sum = AddUp(lines);
    // Storing a line has set the row's HasChildren in the data file already: read it again.
    parent.Resync();
    const double amount = vb::Nz(parent.Value(QStringLiteral("Amount")), 0).toDouble();
    bool close = true;
    bool adjust = false;
    // With no lines there is no question, and HasChildren is written false. Cancel keeps the level
    // open but still writes HasChildren.
    if (sum.lines >= 1 && CurrencyUnits(amount) != sum.units) {
        const int answer = prompt().msgBox(nullptr, DiscrepancyText(sum.total(), amount),
                                           int(MsgBox::OKCancel) | int(MsgBox::Information) | int(MsgBox::DefaultButton2),
                                           QString::fromLatin1(DiscrepancyTitle));
        adjust = answer == MsgBox::OK;
        close = adjust;
    }
    if (adjust) parent.setValue(QStringLiteral("Amount"), sum.total());
    parent.setValue(QStringLiteral("HasChildren"), sum.lines >= 1);
    try {
        parent.Update();
    } catch (...) {
        // Pending edits are discarded so the parent is not left mid-edit before the error goes up.
        parent.CancelUpdate();
        throw;
    }
    return close;
}

} // namespace SplitRules
