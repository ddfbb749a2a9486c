/*
 * Works out the figures of the "BAS" boxes and writes the workbook that shows where they came
 * from. ExportToExcel asks for the file and hands ExportBasCalculations a function that opens the
 * sheet. ExportBasCalculations first runs CalculateBasFigures, which fills the user's
 * ZTaxFormTotals rows from an account totals run and from the box formulas. Only then does it open
 * the sheet and run WriteBasWorksheet, which reads those stored rows back. SheetPass holds the row
 * cursor that every write shares, and readLines splits each transaction line into cents, so the
 * shown totals add up.
 */
#include "ledger/BasCalculation.h"

#include "ledger/AccountTotals.h"
#include "ledger/TaxFormRules.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/Prompt.h"
#include "platform/ReportModel.h"
#include "platform/ReportOptions.h"
#include "platform/Services.h"
#include "platform/SheetWriter.h"
#include "platform/SystemRoles.h"
#include "platform/Vb.h"
#include "platform/Money.h"

#include <QSqlQuery>
#include <cmath>

namespace BasCalculation {

namespace {

const QString kBas = QStringLiteral("BAS");
// The same options go to CalculateAccountTotals and to ExtraTaxOfPeriod, so the prepaid GST added
// to 1B belongs to the same rows the run counted.
const int kBasOptions = 45 | TotalsOptions::TaxFormTiming;

// A computed box below 0 is raised to 0, except the GST boxes and the totals that carry them (a
// refund or a reversal counts against its own box, so 1A and 1B are the GST the period
// collected and paid, less what it gave back), and box 3.
bool raisedToZero(const QString& code)
{
    // A code that starts with "G", or is one of the listed codes, keeps its negative value. For
    // example, "G11" at -50 stays -50, while a box "5A" at -50 is stored as 0.
    return !(code.startsWith(u'G') || code == u"1A" || code == u"1B" || code == u"3" || code == u"8A" || code == u"8B"
             || code == u"9");
}

QString placeholders(qsizetype count)
{
    // Builds one "?" per value for an IN list: 3 gives "?, ?, ?". Callers only pass a count from a
    // list they have checked is not empty, so the IN list is never left empty.
    QStringList marks;
    marks.reserve(count);
    for (qsizetype i = 0; i < count; ++i) marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

bool isOperator(const QString& token)
{
    return token == u"+" || token == u"-" || token == u"/" || token == u"*";
}

// The user's stored figure of a "BAS" box; no row and Null both read as 0.
BoxAmount storedFigures(QSqlDatabase db, const QString& Username)
{
    // The lambda copies db and Username, so it can outlive the caller's arguments. Each call runs
    // its own query, so a formula always sees the rows as they stand at that moment. When a box
    // has more than one row, the earliest row is read.
    return [db, Username](const QString& code) {
        return Db::scalar(db,
                          QStringLiteral("SELECT Amount FROM ZTaxFormTotals WHERE Username = ? AND FormCode = ? "
                                         "AND FieldCode = ? ORDER BY rowid LIMIT 1"),
                          {Username, kBas, code})
            .toDouble();
    };
}

QString boxFailure(const QString& fieldCode, const QString& formula, const QString& why)
{
    // Callers pass the reason that EvaluateFormula raised, so the message names the box, its
    // formula and the cause together.
    return QStringLiteral("The figure of box %1 cannot be calculated from its formula %2\r\n\r\n%3")
        .arg(fieldCode, formula, why);
}

// ---- the worksheet's look ---------------------------------------------------------------------

const QString kMoney = QStringLiteral("[$$-C09]#,##0.00;-[$$-C09]#,##0.00");
// Used only for the Date and Reconciled columns, which get QDate values from dateOf.
const QString kDate = QStringLiteral("dd/mm/yyyy");

CellStyle plain(bool bold = false)
{
    CellStyle s;
    s.bold = bold;
    return s;
}
CellStyle money(bool bold = false)
{
    CellStyle s = plain(bold);
    s.numberFormat = kMoney;
    s.align = CellStyle::Right;
    return s;
}
CellStyle dateStyle()
{
    CellStyle s;
    s.numberFormat = kDate;
    s.align = CellStyle::Left;
    return s;
}

// One transaction line of the workbook.
struct Line {
    QString AccountName;
    QVariant Date;
    QVariant ReconciledDate;
    QVariant Details;
    QVariant TaxCode;
    QVariant PreTax;
    QVariant Tax;
    QVariant Total;
};

// Running sums of the lines that have been written, one set per account and one set for the whole
// list.
struct Sums {
    double PreTax = 0;
    double Tax = 0;
    double Total = 0;
    // The lines are in cents, and so are their sums: what the sheet shows adds up.
    void add(const Line& l)
    {
        // Each step rounds to the cent, so the total matches the column of shown cents and not the
        // sum of unrounded values. A line with a Null amount adds 0.
        PreTax = Money::Cents(PreTax + l.PreTax.toDouble());
        Tax = Money::Cents(Tax + l.Tax.toDouble());
        Total = Money::Cents(Total + l.Total.toDouble());
    }
};

// The inner joins drop any row whose account has no tax code in UTaxCodes or no posting rule. The
// ORDER BY keeps each account's rows adjacent, which writeLines relies on to group them. Within an
// account, rows are ordered by date, then by reference number, or by row number when the reference
// number is 0.
QString linesSql(const QString& where)
{
    // Leaf rows of accounts that have a known tax code and a posting rule.
    return QStringLiteral(
               "SELECT t.Account || ' - ' || COALESCE(a.Description, '') AS AccountName, t.[Date], t.ReconciledDate, "
               "t.Details, a.TaxCode, c.Rate, t.Amount "
               "FROM BTransactions AS t INNER JOIN BAccounts AS a ON a.Account = t.Account "
               "INNER JOIN UTaxCodes AS c ON c.Code = a.TaxCode "
               "INNER JOIN BAccountRules AS r ON r.Account = t.Account "
               "WHERE t.HasChildren = 0 AND %1 "
               "ORDER BY t.Account, t.SortDate, "
               "CASE WHEN t.ReferenceNumber = 0 THEN t.[Number] ELSE t.ReferenceNumber END, t.ReferenceCode")
        .arg(where);
}

QVariant dateOf(const QVariant& v)
{
    // Only the first ten characters are read as an ISO date, so a stored date with a time after it
    // reads as the date alone. Text that does not parse gives Null, which leaves the cell empty.
    if (v.isNull()) return {};
    const QDate d = QDate::fromString(v.toString().left(10), Qt::ISODate);
    return d.isValid() ? QVariant(d) : QVariant();
}

QList<Line> readLines(QSqlDatabase db, const QString& where, const QVariantList& values)
{
    QList<Line> lines;
    QSqlQuery q = Db::exec(db, linesSql(where), values);
    while (q.next()) {
        Line l;
        l.AccountName = q.value(0).toString();
        l.Date = dateOf(q.value(1));
        l.ReconciledDate = dateOf(q.value(2));
        l.Details = q.value(3);
        l.TaxCode = q.value(4);
        if (!q.value(6).isNull()) {
            // Each line to the cent, its tax what is left of the total after the pre-tax part, so
            // a line's parts add up to it and the column totals to the lines shown.
            const double total = Money::Cents(q.value(6).toDouble());
            // Worked example: a total of 10.00 at rate 0.1 gives 10 / 1.1 = 9.0909, so the pre-tax
            // part is 9.09 and the tax is 10.00 - 9.09 = 0.91. A Null rate counts as 0, so all of
            // the total is pre-tax.
            const double rate = q.value(5).isNull() ? 0.0 : q.value(5).toDouble();
            const double preTax = Money::Cents(total / (1 + rate));
            l.Total = total;
            l.PreTax = preTax;
            l.Tax = Money::Cents(total - preTax);
        }
        // A row with a Null amount is still listed, but its money cells stay Null, so SheetPass
        // writes nothing in them.
        lines.append(l);
    }
    return lines;
}

// Writes worksheet cells through one shared cursor. row is the next row to write, and every helper
// that finishes a line moves it on.
class SheetPass {
public:
    explicit SheetPass(SheetWriter& sheet) : m_sheet(sheet) {}

    int row = 1;

    void text(int col, const QVariant& v, const CellStyle& style = plain())
    {
        // A Null value writes no cell at all, so the cell stays blank instead of showing 0 or
        // empty text.
        if (!v.isNull()) m_sheet.WriteText(row, col, v.toString(), style);
    }
    void number(int col, const QVariant& v, const CellStyle& style)
    {
        if (!v.isNull()) m_sheet.WriteNumber(row, col, v.toDouble(), style);
    }
    void date(int col, const QVariant& v)
    {
        if (!v.isNull()) m_sheet.WriteDate(row, col, v.toDate(), dateStyle());
    }
    // A line bold over A to Z: the label in A, the sums in F to H.
    void totalLine(const QString& label, const Sums& sums)
    {
        boldRow();
        text(1, label, plain(true));
        number(6, sums.PreTax, money(true));
        number(7, sums.Tax, money(true));
        number(8, sums.Total, money(true));
        // Moves two rows, which leaves one blank row after every total line.
        row += 2;
    }
    void boldRow() { m_sheet.SetRow(row, 15, plain(true)); }
    // The captions of the line columns, bold, on a row of their own over the lines.
    void columnHeadings()
    {
        static const char* const captions[] = {"Account", "Date", "Reconciled", "Details", "Tax Code", "Excl. GST", "GST", "Total"};
        for (int col = 1; col <= 8; ++col) {
            CellStyle style = plain(true);
            // The money columns, F to H, are right-aligned so the headings sit over their figures.
            if (col >= 6) style.align = CellStyle::Right;
            text(col, QString::fromLatin1(captions[col - 1]), style);
        }
        row += 1;
    }

    // The lines grouped by account, each account closed by its total; returns their sums.
    Sums writeLines(const QList<Line>& lines)
    {
        Sums all;
        Sums account;
        QString current;
        bool any = false;
        for (const Line& l : lines) {
            // A new account starts when the name changes. This first closes the previous account
            // with its total line, then resets the per-account sums. An empty list writes nothing
            // and returns zero sums, and the caller still writes a total line of 0.
            if (!any || l.AccountName != current) {
                if (any) totalLine(QStringLiteral("Total for ") + current, account);
                current = l.AccountName;
                account = Sums();
                any = true;
            }
            account.add(l);
            all.add(l);
            text(1, l.AccountName);
            date(2, l.Date);
            date(3, l.ReconciledDate);
            text(4, l.Details);
            text(5, l.TaxCode);
            number(6, l.PreTax, money());
            number(7, l.Tax, money());
            number(8, l.Total, money());
            row += 1;
        }
        if (any) totalLine(QStringLiteral("Total for ") + current, account);
        return all;
    }

    SheetWriter& m_sheet;
};

} // namespace

double OperandValue(const QString& Token, const BoxAmount& amount)
{
    // Worked example: the token "0.1" in quotes drops its first and last characters and reads as
    // 0.1. A lone quote leaves empty text, which is not a number and raises FormulaError. Infinite
    // or NaN values are refused as well.
    if (Token.contains(u'"')) {
        const QString literal = Token.size() >= 2 ? Token.mid(1, Token.size() - 2).trimmed() : QString();
        bool ok = false;
        const double value = literal.toDouble(&ok);
        if (!ok || !std::isfinite(value))
            throw FormulaError(QStringLiteral("%1 is not a number.").arg(Token));
        return value;
    }
    // An empty token counts as 0. Splitting at single blanks makes one, for example from two
    // blanks in a row or from an empty formula.
    if (Token.isEmpty()) return 0.0;
    return amount(Token);
}

double EvaluateFormula(const QString& Formula, const BoxAmount& amount)
{
    // Worked example: "G1 + G2 * "0.1"" with G1 = 100 and G2 = 10 gives (100 + 10) * 0.1 = 11, not
    // 100 + 1. There is no precedence. A token that is not an operator replaces the running value
    // instead of combining with it.
    const QStringList tokens = Formula.split(u' ');
    double value = 0.0;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const QString& token = tokens[i];
        if (!isOperator(token)) {
            value = OperandValue(token, amount);
            continue;
        }
        if (i + 1 >= tokens.size())
            throw FormulaError(QStringLiteral("The operator %1 at its end has nothing to work on.").arg(token));
        // The token after an operator is always taken as its operand and skipped, even when it is
        // itself an operator. In that case it is looked up as a box name.
        const double operand = OperandValue(tokens[++i], amount);
        if (token == u"+") value += operand;
        else if (token == u"-") value -= operand;
        else if (token == u"*") value *= operand;
        else {
            // Only an exact 0 is refused. The message names the token that gave the 0, not the
            // box.
            if (operand == 0.0)
                throw FormulaError(QStringLiteral("%1 is worth 0, and nothing can be divided by 0.").arg(tokens[i]));
            value /= operand;
        }
    }
    return value;
}

double GetTaxFormAmount(QSqlDatabase db, const QString& Username, const QString& Token)
{
    // Used to read a single operand, either a literal or the user's stored figure for a box.
    return OperandValue(Token, storedFigures(db, Username));
}

void CalculateBasFigures(QSqlDatabase db, const QString& Username, const QDate& StartDate, const QDate& EndDate)
{
    // Everything below runs inside this transaction. Only the commit at the end makes the deleted
    // rows and the new rows stand. A FormulaError or DbError raised before then leaves the user's
    // previous figures as they were.
    Transaction transaction(db);
    // Tax-inclusive, reconciled rows under the cash model, no payroll provisions, no unpaid
    // invoices under the cash model (45); and money counted when it moves, as the statements'
    // bank and GST take it: an accrued row whole, never the share of its days in the period, and
    // an asset at what was paid for it, never at its written-down value.
    CalculateAccountTotals(db, Username, StartDate, StartDate, EndDate, kBasOptions);
    // All of the user's box rows are cleared first. The account-list rows must be inserted before
    // the computed boxes, because their formulas read the stored rows through storedFigures.
    Db::exec(db, QStringLiteral("DELETE FROM ZTaxFormTotals WHERE Username = ?"), {Username});

    const QString marker = QString::fromLatin1(TaxFormRules::AccountListFormula);
    QList<QPair<QString, QString>> listBoxes;
    {
        QSqlQuery q = Db::exec(db,
                               QStringLiteral("SELECT FieldCode, AccountList FROM BTaxFormRules "
                                              "WHERE FormCode = ? AND Formula = ? ORDER BY rowid"),
                               {kBas, marker});
        while (q.next()) listBoxes.append({q.value(0).toString(), q.value(1).isNull() ? QString() : q.value(1).toString()});
    }
    // Each account counts on its usual side: a sales account by what it received, a purchase
    // account by what was paid on it (its data entry role, or else the side of the bank in its
    // posting rule, or else the side its report role keeps its balance on). A refund or a
    // reversal counts against the box, which is negative when they outweigh the period's own.
    // The collected amounts are money received less money paid, turned round on asset and
    // liability accounts. An account with nothing that tells its side counts by its size.
    const QString bank = AppEnvironment::GetSystemAccount(db, SystemRole::CashAtBank);
    for (const auto& [code, list] : listBoxes) {
        const QStringList accounts = TaxFormRules::ListItems(list);
        QVariant amount = 0.0;
        if (!accounts.isEmpty()) {
            // The values follow the order of the placeholders in the statement: the bank account
            // twice for the rule sides, then the user, then the listed accounts.
            QVariantList values{bank, bank, Username};
            for (const QString& a : accounts) values << a;
            // Worked example: an account whose data entry role is 'P', whose report role is 'E'
            // and whose RealAmount is -300 adds (-1)(-300)(1) = 300. An account with role 'R' and
            // report role 'A' at 200 adds (1)(200)(-1) = -200. An account outside the chart with
            // no rule falls to abs(RealAmount). When none of the listed accounts has a totals row,
            // SUM returns Null and the box is stored as Null.
            amount = Db::scalar(db,
                                QStringLiteral(
                                    "SELECT SUM(COALESCE(CASE WHEN a.DataEntryRole = 'R' THEN 1 WHEN a.DataEntryRole = 'P' THEN -1 "
                                    "WHEN r.CreditAccount = ? THEN 1 WHEN r.DebitAccount = ? THEN -1 "
                                    "WHEN a.ReportRole IN ('I', 'L', 'P') THEN 1 WHEN a.ReportRole IN ('A', 'E', 'C') "
                                    "THEN -1 END * z.RealAmount * CASE WHEN a.ReportRole IN ('A', 'L') THEN -1 ELSE 1 END, "
                                    "abs(z.RealAmount))) "
                                    "FROM ZAccountTotals AS z LEFT JOIN BAccounts AS a ON a.Account = z.Account "
                                    "LEFT JOIN BAccountRules AS r ON r.rowid = (SELECT x.rowid FROM BAccountRules AS x "
                                    "WHERE x.Account = z.Account LIMIT 1) "
                                    "WHERE z.Username = ? AND z.Account IN (%1)")
                                    .arg(placeholders(accounts.size())),
                                values);
        }
        // A box whose list is empty is stored as 0 rather than Null.
        Db::exec(db,
                 QStringLiteral("INSERT INTO ZTaxFormTotals (Username, FormCode, FieldCode, Amount) VALUES (?, ?, ?, ?)"),
                 {Username, kBas, code, amount});
    }

    // The prepaid GST of the payments (under accruals of the creditor lines) the run counted.
    const double extraTax = ExtraTaxOfPeriod(db, Username, StartDate, StartDate, EndDate, kBasOptions);

    // Account-list boxes are left out here, because their rows were written above. A Null formula
    // is also left out, so that box gets no row at all.
    QList<QPair<QString, QString>> computed;
    {
        QSqlQuery q = Db::exec(db,
                               QStringLiteral("SELECT FieldCode, Formula FROM BTaxFormRules WHERE FormCode = ? "
                                              "AND Formula IS NOT NULL AND Formula <> ? ORDER BY rowid"),
                               {kBas, marker});
        while (q.next()) computed.append({q.value(0).toString(), q.value(1).toString()});
    }
    const BoxAmount amount = storedFigures(db, Username);
    double figure8A = 0.0;
    double figure1B = 0.0;
    // Why two passes: in the first pass, a formula that names a box inserted later in rowid order
    // reads it as 0. The second pass sees every row. Example: with A = B + "1" and B = "5", the
    // first pass stores A = 1 and B = 5, and the second pass updates A to 6.
    for (const bool insertPass : {true, false}) {
        for (const auto& [code, formula] : computed) {
            double value = 0.0;
            // An empty formula is stored as 0 in the first pass without being evaluated. In the
            // second pass it evaluates to 0 as well.
            if (!(insertPass && formula.isEmpty())) {
                try {
                    value = EvaluateFormula(formula, amount);
                } catch (const FormulaError& e) {
                    throw FormulaError(boxFailure(code, formula, e.description()));
                }
                if (value < 0 && raisedToZero(code)) value = 0.0;
                if (code == u"8A") figure8A = value;
                if (code == u"1B") {
                    // The prepaid GST is added to a freshly evaluated value in each pass, not to
                    // the stored row, so it is added only once to what the box holds.
                    value += extraTax;
                    figure1B = value;
                }
                // The distance of the two figures as the form prints them, so its lines add up.
                if (code == u"9") value = Money::Cents(std::fabs(Money::Cents(figure8A) - Money::Cents(figure1B)));
            }
            if (insertPass)
                Db::exec(db,
                         QStringLiteral("INSERT INTO ZTaxFormTotals (Username, FormCode, FieldCode, Amount) "
                                        "VALUES (?, ?, ?, ?)"),
                         {Username, kBas, code, value});
            else
                Db::exec(db,
                         QStringLiteral("UPDATE ZTaxFormTotals SET Amount = ? WHERE Username = ? AND FormCode = ? "
                                        "AND FieldCode = ?"),
                         {value, Username, kBas, code});
        }
    }
    transaction.commit();
}

void WriteBasWorksheet(SheetWriter& sheet, QSqlDatabase db, const QString& Username, const QDate& StartDate,
                       const QDate& EndDate, const std::function<void(double)>& progress, int firstRow)
{
    struct Box {
        QString FieldCode;
        QString Description;
        QString Formula;
        bool NonStandard = false;
        QString AccountList;
        double Amount = 0;
    };
    const QString marker = QString::fromLatin1(TaxFormRules::AccountListFormula);
    QList<Box> boxes;
    {
        // The inner join keeps only boxes that have a stored row, so CalculateBasFigures must have
        // run for the user first. Account-list boxes come first, then codes by their first
        // character and their number. For example, G1, G2 and G10 come out in that order instead
        // of G1, G10, G2.
        QSqlQuery q = Db::exec(db,
                               QStringLiteral(
                                   "SELECT r.FieldCode, r.Description, r.Formula, r.NonStandard, r.AccountList, z.Amount "
                                   "FROM BTaxFormRules AS r INNER JOIN ZTaxFormTotals AS z ON z.FieldCode = r.FieldCode "
                                   "AND z.FormCode = r.FormCode AND z.Username = ? "
                                   "ORDER BY CASE WHEN r.Formula = ? THEN 0 ELSE 1 END, substr(r.FieldCode, 1, 1), "
                                   "val(substr(r.FieldCode, 2)), r.FieldCode"),
                               {Username, marker});
        while (q.next())
            boxes.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                          q.value(3).toInt() != 0, q.value(4).toString(), q.value(5).toDouble()});
    }
    const QString from = vb::SqlDate(StartDate);
    // The end bound is the day after EndDate and the comparison is "<". This keeps rows that carry
    // a time on the last day inside the period.
    const QString dayAfter = vb::SqlDate(EndDate.addDays(1));

    SheetPass pass(sheet);
    pass.row = firstRow;
    for (int i = 0; i < boxes.size(); ++i) {
        const Box& box = boxes[i];
        // A box whose figure is 0 writes nothing, but it still counts toward the progress fraction
        // below.
        if (box.Amount != 0) {
            if (box.Formula == marker) {
                // A non-standard box shows its description without its code in brackets.
                const QString heading = box.Description
                                        + (box.NonStandard ? QString() : QStringLiteral(" (%1)").arg(box.FieldCode));
                pass.text(1, heading, plain(true));
                pass.row += 2;
                pass.columnHeadings();
                const QStringList accounts = TaxFormRules::ListItems(box.AccountList);
                QList<Line> lines;
                if (!accounts.isEmpty()) {
                    QVariantList values{from, dayAfter};
                    for (const QString& a : accounts) values << a;
                    // Only reconciled rows whose reconciled date falls in the period are read,
                    // which matches the cash basis of the BAS run.
                    lines = readLines(db,
                                      QStringLiteral("t.Reconciled <> 0 AND t.ReconciledDate >= ? AND "
                                                     "t.ReconciledDate < ? AND t.Account IN (%1)")
                                          .arg(placeholders(accounts.size())),
                                      values);
                }
                pass.totalLine(QStringLiteral("Total for ") + heading, pass.writeLines(lines));
            } else {
                const QString description = box.Description.trimmed().isEmpty()
                                                ? QString()
                                                : QStringLiteral("(%1)").arg(box.Description);
                pass.boldRow();
                pass.text(1, box.FieldCode + u' ' + description + QStringLiteral(" = ") + box.Formula, plain(true));
                pass.number(8, box.Amount, money(true));
                pass.row += 2;
            }
        }
        // Reports i + 1 of the box count, so the last box reports 1. With no boxes the loop never
        // runs, so no division by 0 happens.
        if (progress) progress(double(i + 1) / double(boxes.size()));
    }

    pass.boldRow();
    pass.text(1, QStringLiteral("Unreconciled transactions"), plain(true));
    pass.row += 2;
    pass.columnHeadings();
    // Unreconciled rows are chosen by their own date rather than their reconciled date, and they
    // come from every account that has a tax code and a rule.
    const Sums unreconciled =
        pass.writeLines(readLines(db, QStringLiteral("t.Reconciled = 0 AND t.[Date] >= ? AND t.[Date] < ?"),
                                  {from, dayAfter}));
    pass.totalLine(QStringLiteral("Total for unreconciled transactions"), unreconciled);

    const double widths[] = {20, 15, 15, 20, 10, 15, 15, 15};
    // The widths are applied after all the writing and cover only columns A to H.
    for (int col = 1; col <= 8; ++col) sheet.SetColumnWidth(col, widths[col - 1]);
}

void ExportBasCalculations(const std::function<SheetWriter&()>& Sheet, QSqlDatabase db, const QString& Username,
                           const QDate& StartDate, const QDate& EndDate, const std::function<void(double)>& progress,
                           int firstRow)
{
    CalculateBasFigures(db, Username, StartDate, EndDate);
    // Sheet is called only after the figures are committed. If the calculation raises, no sheet is
    // ever opened.
    WriteBasWorksheet(Sheet(), db, Username, StartDate, EndDate, progress, firstRow);
}

QString WorkbookTitle(const QString& Name, const QString& BusinessName, const QDate& StartDate, const QDate& EndDate)
{
    QString title = Name;
    // A business name made only of blanks adds nothing, so the title is just the name and the
    // period.
    if (!BusinessName.trimmed().isEmpty()) title += u' ' + BusinessName.trimmed();
    title += u' ' + vb::FormatDate(StartDate, QStringLiteral("dd-mm-yyyy")) + QStringLiteral(" to ")
             + vb::FormatDate(EndDate, QStringLiteral("dd-mm-yyyy"));
    // A business name may hold what a file name cannot.
    return FileNameFromTitle(title);
}

QString SheetName(const QString& Name, const QDate& today)
{
    return Name + u' ' + vb::FormatDate(today, QStringLiteral("(dd mmm yyyy)"));
}

QString ExportToExcel(const QString& Name, const ReportOptions& Options, const ProgressWindow& progressWindow,
                      const QDate& today)
{
    // An invalid today falls back to the services' date, which keeps the sheet name and the
    // proposed file name on a real day.
    const QDate day = today.isValid() ? today : services().today();
    const QDate start = QDate::fromString(Options.StartDate, QStringLiteral("dd/MM/yyyy"));
    const QDate end = QDate::fromString(Options.EndDate, QStringLiteral("dd/MM/yyyy"));
    const bool bas = Name == kBas;
    // A period that does not parse, or whose start is after its end, drops the business and the
    // dates from the proposed name. For "BAS" it is then raised as an error inside the try block.
    const bool period = start.isValid() && end.isValid() && start <= end;
    // The business name is read only for "BAS", which is the only export that shows it.
    const QString business = bas ? AppEnvironment::GetSetting(env().Connection(), QStringLiteral("BusinessName")) : QString();
    const QString path = AskWorkbookPath(bas && period ? WorkbookTitle(Name, business, start, end) : Name, day);
    // An empty path means the save dialog was cancelled, so nothing is shown and nothing is
    // written.
    if (path.isEmpty()) return {};

    std::unique_ptr<ExportProgress> progress;
    try {
        if (progressWindow) progress = progressWindow();
        if (progress) {
            progress->setLabel(QStringLiteral("Exporting"));
            progress->setProgress(0);
        }
        prompt().busy(true);
        // The busy pointer is switched off in a destructor, so it is restored on every exit from
        // the try block, including an exception, before the message is shown.
        struct Pointer {
            ~Pointer() { prompt().busy(false); }
        } pointer;

        std::unique_ptr<SheetWriter> book;
        const auto openSheet = [&]() -> SheetWriter& {
            // The book is opened inside this function so that a "BAS" export creates the file only
            // when ExportBasCalculations asks for the sheet.
            book = NewSheetWriter(path);
            book->AddSheet(SheetName(Name, day));
            return *book;
        };
        if (bas) {
            if (!period)
                throw AppError(QStringLiteral("The period from %1 to %2 is not a valid period.")
                                   .arg(Options.StartDate, Options.EndDate));
            // Whose figures and which period, above the worksheet, as the printed form says.
            const auto titledSheet = [&]() -> SheetWriter& {
                SheetWriter& sheet = openSheet();
                CellStyle bold;
                bold.bold = true;
                // Row 3 stays blank, because the worksheet is written from row 4.
                sheet.WriteText(1, 1, business, bold);
                sheet.WriteText(2, 1,
                                QStringLiteral("BAS calculations for %1 to %2")
                                    .arg(start.toString(QStringLiteral("dd/MM/yyyy")),
                                         end.toString(QStringLiteral("dd/MM/yyyy"))),
                                CellStyle());
                return sheet;
            };
            ExportBasCalculations(
                titledSheet, env().Connection(), env().UserName(), start, end,
                [&](double fraction) {
                    if (progress) progress->setProgress(fraction);
                },
                4);
        } else {
            openSheet();
        }
        // For "BAS", book is set by the time this line runs: ExportBasCalculations always calls
        // Sheet unless it raises, and a raise skips this line.
        book->Close();
    } catch (const std::exception& e) {
        // The progress window is closed before the message appears, so the message is not left
        // behind it.
        progress.reset();
        const AppError* app = dynamic_cast<const AppError*>(&e);
        // An AppError shows its own description. Any other std::exception shows the text from
        // what(), read in the local 8-bit encoding.
        const QString why = app ? app->description() : QString::fromLocal8Bit(e.what());
        prompt().msgBox(nullptr, QStringLiteral("The %1 workbook could not be written.\r\n\r\n%2").arg(Name, why),
                        int(MsgBox::OKOnly) | int(MsgBox::Critical), QStringLiteral("Export"));
        return {};
    }
    return path;
}

} // namespace BasCalculation
