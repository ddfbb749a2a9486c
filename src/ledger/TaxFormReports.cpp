/*
 * Builds the business and instalment activity statement forms and the calculations report from the
 * BAS engine. FormReport has the figures worked out for the current user and dates, then reads
 * that user's stored BAS figures. It fills three fields per box (_desc, _code, _data) in the
 * chosen form's order, taking each description from the data file's rules where one is set, and
 * for the IAS it recomputes 8A, 8B and 9 from the IAS's own boxes. CalculationsReport runs the
 * calculations export into a RowCollector instead of a workbook and turns the captured worksheet
 * rows into report rows.
 */
#include "ledger/TaxFormReports.h"

#include "ledger/BasCalculation.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/SheetWriter.h"
#include "platform/Vb.h"
#include "platform/Money.h"

#include <QMap>
#include <QSqlQuery>

namespace TaxFormReports {

namespace {

// The boxes of each paper form in page order, with the words the form prints where no rule of
// the data file describes the box.
struct FormBox {
    // Matched against FieldCode after both are upper-cased.
    const char* code;
    // The fallback description, used when the rules give a blank one.
    const char* words;
};

// Any form name other than IAS, in any case, gets the BAS list.
const QList<FormBox>& boxesOf(const QString& form)
{
    static const QList<FormBox> bas = {
        {"G1", "Total sales"}, {"G2", "Export sales"}, {"G3", "Other GST-free sales"},
        {"G10", "Capital purchases"}, {"G11", "Non-capital purchases"}, {"G21", "ATO instalment amount"},
        {"G22", "Estimated net GST for the year"}, {"G23", "Varied amount payable for the quarter"},
        {"G24", "Reason code for variation"}, {"W1", "Total salary, wages and other payments"},
        {"W2", "Amount withheld from payments shown at W1"}, {"W4", "Amount withheld where no ABN is quoted"},
        {"W3", "Other amounts withheld"}, {"W5", "Total amounts withheld"}, {"1A", "GST on sales"},
        {"Prepaid", "Prepaid GST"}, {"4", "PAYG tax withheld"}, {"1B", "GST on purchases"},
        {"8A", "Total amount you owe the ATO"}, {"9", "Payment or refund"},
    };
    static const QList<FormBox> ias = {
        {"T7", "Instalment amount"}, {"T8", "Estimated tax for the year"},
        {"T9", "Varied amount payable for the quarter"}, {"T4", "Reason code for variation"},
        {"W1", "Total salary, wages and other payments"}, {"W2", "Amount withheld from payments shown at W1"},
        {"W4", "Amount withheld where no ABN is quoted"}, {"W3", "Other amounts withheld"},
        {"W5", "Total amounts withheld"}, {"T1", "PAYG instalment income"}, {"T2", "Instalment rate"},
        {"T3", "New varied rate"}, {"T11", "T1 x T2"}, {"F1", "ATO instalment amount"},
        {"F2", "Estimated FBT for the year"}, {"F3", "Varied amount payable for the quarter"},
        {"F4", "Reason code for variation"}, {"4", "PAYG tax withheld"}, {"1B", "GST on purchases"},
        {"5A", "PAYG income tax instalment"}, {"5B", "Credit from PAYG income tax instalment variation"},
        {"6A", "FBT instalment"}, {"6B", "Credit from FBT instalment variation"},
        {"7", "Deferred company/fund instalment"}, {"8A", "Total amount you owe the ATO"},
        {"8B", "Total amount the ATO owes you"}, {"9", "Payment or refund"},
    };
    return form.compare(QLatin1String("IAS"), Qt::CaseInsensitive) == 0 ? ias : bas;
}

// A figure in a form's box, which stands after a "$" cell of its own: "1,234.50".
QString boxFigure(double amount)
{
    QString text = Report::formatValue(amount, Report::Kind::Money);
    // Drops every "$" from the money format so the figure does not repeat the form's own "$" cell.
    return text.remove(QLatin1Char('$'));
}

struct Period {
    QDate start;
    QDate end;
};

Period periodOf(const ReportParameters& parameters)
{
    // Missing or unparseable dates give invalid QDates, which are passed on to the engine
    // unchanged.
    return {vb::DateFromSql(parameters.value(QStringLiteral("StartDate"))),
            vb::DateFromSql(parameters.value(QStringLiteral("EndDate")))};
}

// Keeps the cells of the worksheet pass row by row, so the report shows what the workbook does.
class RowCollector : public SheetWriter {
public:
    // One worksheet row: its cells by column number, whether SetRow made the row bold, and whether
    // a bold value was written in column 1.
    struct Line {
        QMap<int, QVariant> cells;
        bool boldRow = false;
        bool boldLabel = false;
    };
    // Keyed by row number, so iteration yields rows in sheet order whatever order they were
    // written in.
    QMap<int, Line> lines;

    void AddSheet(const QString&) override {}
    void WriteText(int row, int col, const QString& text, const CellStyle& style) override { put(row, col, text, style); }
    void WriteNumber(int row, int col, double value, const CellStyle& style) override { put(row, col, value, style); }
    void WriteDate(int row, int col, const QDate& date, const CellStyle& style) override { put(row, col, date, style); }
    void WriteFormula(int row, int col, const QString&, double result, const CellStyle& style) override
    {
        // A formula keeps only its computed result, so the report shows values.
        put(row, col, result, style);
    }
    // Row height is ignored; only boldness is kept.
    void SetRow(int row, double, const CellStyle& style) override { lines[row].boldRow = style.bold; }
    void SetColumnWidth(int, double) override {}
    void Close() override {}

private:
    // A later write to the same cell overwrites the earlier one, and boldLabel stays set once set.
    void put(int row, int col, const QVariant& value, const CellStyle& style)
    {
        Line& l = lines[row];
        l.cells[col] = value;
        if (col == 1 && style.bold)
            l.boldLabel = true;
    }
};

} // namespace

// The user's BAS figures, keyed by upper-cased field code. A null amount reads as 0, and a
// repeated code keeps the last row the query returns.
QHash<QString, double> StoredFigures(QSqlDatabase db, const QString& Username)
{
    QHash<QString, double> out;
    QSqlQuery q = Db::exec(db,
                           QStringLiteral("SELECT FieldCode, COALESCE(Amount, 0) FROM ZTaxFormTotals "
                                          "WHERE Username = ? AND FormCode = 'BAS'"),
                           {Username});
    while (q.next())
        out.insert(q.value(0).toString().toUpper(), q.value(1).toDouble());
    return out;
}

ReportModel FormReport::Build(const ReportParameters& parameters, QSqlDatabase db) const
{
    const Period period = periodOf(parameters);
    const QString user = env().UserName();
    // Called before StoredFigures, so the figures read are the ones worked out for these dates.
    BasCalculation::CalculateBasFigures(db, user, period.start, period.end);
    QHash<QString, double> figures = StoredFigures(db, user);
    if (m_form.toUpper() == QLatin1String("IAS")) {
        // The instalment statement's totals are of its own boxes, as printed (the BAS rules' 8A
        // and 8B hold the BAS's boxes).
        const auto box = [&](const char* code) { return Money::Cents(figures.value(QString::fromLatin1(code))); };
        // For example, 4 = 100, 5A = 200, 6A = 0 and 7 = 50 give 8A = 350; with 5B + 6B = 20, box
        // 9 is 330.
        figures.insert(QStringLiteral("8A"), box("4") + box("5A") + box("6A") + box("7"));
        figures.insert(QStringLiteral("8B"), box("5B") + box("6B"));
        figures.insert(QStringLiteral("9"), figures.value(QStringLiteral("8A")) - figures.value(QStringLiteral("8B")));
    }

    QHash<QString, QString> descriptions;
    // The descriptions come from the BAS rules for either form, matched by box code.
    QSqlQuery q = Db::exec(db, QStringLiteral("SELECT FieldCode, Description FROM BTaxFormRules WHERE FormCode = 'BAS'"));
    while (q.next())
        descriptions.insert(q.value(0).toString().toUpper(), q.value(1).toString());

    ReportModel model;
    model.title = m_form.toUpper() == QLatin1String("IAS") ? QStringLiteral("Instalment Activity Statement")
                                                           : QStringLiteral("Business Activity Statement");
    for (const FormBox& box : boxesOf(m_form)) {
        const QString code = QString::fromLatin1(box.code);
        const QString key = code.toUpper();
        const QString words = descriptions.value(key);
        // A blank or missing description falls back to the words the form prints.
        model.setField(code + QStringLiteral("_desc"), words.trimmed().isEmpty() ? QString::fromUtf8(box.words) : words);
        // Prepaid gets no _code field.
        if (code != QLatin1String("Prepaid"))
            model.setField(code + QStringLiteral("_code"), code);
        // A reason code for a variation is written by hand, not a figure.
        const bool reasonCode = QByteArray(box.words).startsWith("Reason code");
        // A box with no stored figure prints as zero.
        model.setField(code + QStringLiteral("_data"), reasonCode ? QString() : boxFigure(figures.value(key)));
    }
    // "Is 8A more than 1B ?" on the BAS, "... than 8B ?" on the IAS: one answer stays.
    const double owed = figures.value(QStringLiteral("8A"));
    const double owing = figures.value(m_form.toUpper() == QLatin1String("IAS") ? QStringLiteral("8B") : QStringLiteral("1B"));
    // On the BAS, 8A = 500 against 1B = 300 removes "refund", so "payment" stays. Equal amounts
    // remove "payment".
    model.removed << (owed > owing ? QStringLiteral("refund") : QStringLiteral("payment"));
    return model;
}

ReportModel CalculationsReport::Build(const ReportParameters& parameters, QSqlDatabase db) const
{
    const Period period = periodOf(parameters);
    const QString user = env().UserName();
    RowCollector sheet;
    // The export's sheet factory returns the collector, so every cell it writes lands in
    // sheet.lines.
    BasCalculation::ExportBasCalculations([&sheet]() -> SheetWriter& { return sheet; }, db, user, period.start,
                                          period.end);

    using K = Report::Kind;
    ReportModel model;
    model.title = QStringLiteral("BAS and IAS Calculations Report");
    Report::Section& s = model.addSection(QStringLiteral("Detail"), {{QStringLiteral("Description"), K::Text},
                                                                     {QStringLiteral("Date"), K::Date},
                                                                     {QStringLiteral("Details"), K::Text},
                                                                     {QStringLiteral("Amount"), K::Money}});
    // The workbook's columns: A the label or account, B the date, D the details, H the total.
    for (const RowCollector::Line& line : std::as_const(sheet.lines)) {
        // The workbook's column captions (text in the total column): the report heads its own columns.
        if (line.cells.value(8).typeId() == QMetaType::QString) continue;
        Report::Row row;
        // Columns 1, 2, 4 and 8 are A, B, D and H; every other column is dropped.
        row.cells = {line.cells.value(1), line.cells.value(2), line.cells.value(4), line.cells.value(8)};
        // A bold row with a total becomes a subtotal, and a bold row without one becomes a
        // caption. A row bold only in its label is a caption, and any other row keeps the default
        // style.
        if (line.boldRow)
            row.style = line.cells.contains(8) ? Report::Style::Subtotal : Report::Style::Caption;
        else if (line.boldLabel)
            row.style = Report::Style::Caption;
        s.rows.append(row);
    }
    return model;
}

} // namespace TaxFormReports
