#pragma once

#include "base/AppError.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <memory>

class ReportOptions;
class SheetWriter;

// The figures of the Business Activity Statement and the workbook that shows how each box was
// arrived at.
//
// The calculation stores one figure per box of the "BAS" rules for the user in the scratch table
// ZTaxFormTotals: account-list boxes from an account totals run over the period, computed boxes
// from their formulas. A formula is its text split at single blanks into tokens, read strictly
// from left to right without precedence: an operand token sets the running value, an operator
// token ("+", "-", "/", "*") combines it with the token after it, whatever that is. An operand
// holding a double quote is a number written between quotes; any other operand names a box.
// Boxes "1B", "3", "8A" and "9" get fixed treatment (see CalculateBasFigures).
namespace BasCalculation {

// A box whose formula cannot be worked out: a literal that is not a number, an operator with
// nothing after it, a division by 0. The description names the box and its formula.
class FormulaError : public AppError {
public:
    explicit FormulaError(const QString& description) : AppError(description) {}
};

// How the amount of a box is found while a formula is evaluated.
using BoxAmount = std::function<double(const QString& FieldCode)>;

// The value of one operand: a literal (a token holding a double quote: the token without its
// first and last characters, as a number), else the amount of the box it names (0 for an empty
// token). Raises FormulaError (without naming the box) for a literal that is not a number.
double OperandValue(const QString& Token, const BoxAmount& amount);
// The value of a formula, strictly left to right. Raises FormulaError for a literal that is not
// a number, an operator at the end and a division by 0.
double EvaluateFormula(const QString& Formula, const BoxAmount& amount);

// The value of one operand for the user: a literal, or the user's current figure of that "BAS"
// box (0 when it has none or its figure is Null). Raises FormulaError and DbError.
double GetTaxFormAmount(QSqlDatabase db, const QString& Username, const QString& Token);

// The calculation pass, in one transaction (joining the caller's): an account totals run over
// StartDate to EndDate (year start StartDate, options 45 and
// the tax forms' timing: accrued rows whole, assets by their rows); the user's ZTaxFormTotals replaced by
//  - each account-list box: |sum of RealAmount| of the listed accounts (Null when none of them
//    has a totals row, 0 for an empty list);
//  - each computed box (a Null formula gets no row), evaluated in an insert pass and again in an
//    update pass, so a box named before its own row exists is 0 in the first pass: a negative
//    value becomes 0 except for "3" and "9"; "8A" is remembered; "1B" adds the extra tax of the
//    period's payments and is remembered; "9" is |8A - 1B| whatever its formula gives; an empty
//    formula gives 0 in the insert pass.
// Raises FormulaError (naming the box and its formula) or DbError; nothing is changed then.
void CalculateBasFigures(QSqlDatabase db, const QString& Username, const QDate& StartDate, const QDate& EndDate);

// The worksheet pass: writes the user's stored figures into sheet (its sheet already added):
// every box whose figure is not 0, the account-list boxes first, by the first character of their
// code, the number after it and the code; then the period's unreconciled transactions.
// progress (when given) learns the position of each box among all boxes (0 to 1). Every line is
// to the cent (its tax is its total less its pre-tax part) and the totals are the sums of the
// lines as shown. The worksheet starts at firstRow.
// Raises DbError and SheetError.
void WriteBasWorksheet(SheetWriter& sheet, QSqlDatabase db, const QString& Username, const QDate& StartDate,
                       const QDate& EndDate, const std::function<void(double)>& progress = {}, int firstRow = 1);

// Both passes: the figures, and, only once they are stored, the worksheet into the sheet that
// Sheet gives. Raises as the two passes do.
void ExportBasCalculations(const std::function<SheetWriter&()>& Sheet, QSqlDatabase db, const QString& Username,
                           const QDate& StartDate, const QDate& EndDate,
                           const std::function<void(double)>& progress = {}, int firstRow = 1);

// "BAS Smith & Co 01-01-2004 to 31-03-2004": the workbook's name for a business and a period,
// without the business when it has no name; characters a file name cannot hold become "-".
QString WorkbookTitle(const QString& Name, const QString& BusinessName, const QDate& StartDate, const QDate& EndDate);

// The progress window of an export, shown while the object lives.
class ExportProgress {
public:
    virtual ~ExportProgress() = default;
    virtual void setLabel(const QString& text) = 0;
    virtual void setProgress(double fraction) = 0;
};
using ProgressWindow = std::function<std::unique_ptr<ExportProgress>()>;

// "BAS (05 Mar 2004)": the sheet's name for an export on that day.
QString SheetName(const QString& Name, const QDate& today);

// The workbook export by name: asks for the file (proposing, for "BAS", the WorkbookTitle of the
// business and the period with the day, "BAS Smith & Co 01-01-2004 to 31-03-2004 (05 Mar 2004).xlsx",
// else "IAS (05 Mar 2004).xlsx"), shows
// the progress window ("Exporting") and the busy pointer, and writes a workbook of one sheet
// named after the export and the day; only "BAS" fills it, for the period of Options (texts
// "dd/mm/yyyy"): the business name in A1, "BAS calculations for dd/mm/yyyy to dd/mm/yyyy" in A2
// and the worksheet from row 4. Returns the path written; "" when the save dialog was cancelled or the export
// failed. A failure is shown in a critical message; the progress window is gone, no workbook is
// left and the stored figures are as they were.
QString ExportToExcel(const QString& Name, const ReportOptions& Options, const ProgressWindow& progressWindow = {},
                      const QDate& today = QDate());

} // namespace BasCalculation
