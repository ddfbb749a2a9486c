/*
 * Tests the BAS figures end to end: the formula evaluator, the run that stores each user's box
 * totals in ZTaxFormTotals from the rules in BTaxFormRules, the worksheet written from those
 * stored figures, and the export to an .xlsx file by name. BasFiguresTest seeds posting rules and
 * gives helpers to add boxes, post reconciled rows, run the calculation over the first quarter of
 * 2004 and read one figure back. BasWorksheetTest adds a RecordingSheetWriter and cell lookups by
 * row and column. BasExportTest drives the whole export with a scripted prompt and a logging
 * progress window. Each test sets up its rows and boxes first, because calculate(), write() and
 * exportBas() read whatever is stored at the moment they run.
 */
#include "LedgerFixture.h"
#include "Patience.h"
#include "RecordingSheetWriter.h"

#include "ledger/BasCalculation.h"
#include "ledger/TaxFormRules.h"
#include "platform/AppEnvironment.h"
#include "platform/ReportOptions.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>

using BasCalculation::FormulaError;

namespace {

// Box figures by code, for the evaluator alone.
BasCalculation::BoxAmount boxes(const QMap<QString, double>& figures)
{
    // The map is captured by value, so the returned function stays usable after the argument goes
    // away. A code that is not in the map reads 0, which is why "NOSUCH" and the empty formula
    // evaluate to 0.
    return [figures](const QString& code) { return figures.value(code, 0.0); };
}

} // namespace

TEST(BasFormulaTest, FormulasReadStrictlyLeftToRight)
{
    // Only these four codes have values, so any other token, including "+" when it is read as a
    // box, is worth 0.
    const auto amount = boxes({{"A", 2}, {"B", 3}, {"C", 4}, {"G1", 110}});
    struct Case {
        const char* formula;
        double expected;
    };
    const Case cases[] = {
        {"A + B * C", 20},     // (A + B) x C
        {"A B", 3},            // an operand replaces the running value
        {"- A", -2},           // an operator first starts from 0
        {"G1 / \"11\"", 10},   // a literal between quotes
        {"A + \"1.5\"", 3.5},
        {"A  + B", 3},         // two blanks: an empty token, worth 0, then "+ B" adds to it
        {"A + + B", 3},        // "+" takes the next token whatever it is: the box "+" is 0, then B
        {"NOSUCH", 0},
        {"", 0},
    };
    // The formula is streamed into the failure message so a broken case names itself.
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(BasCalculation::EvaluateFormula(c.formula, amount), c.expected) << c.formula;

    // Each of these must throw FormulaError rather than give a number: a literal that is not a
    // number, an operator with nothing after it, division by a zero literal or by a box worth 0,
    // an unclosed quote, and an empty literal.
    for (const char* bad : {"G1 / \"x\"", "G1 /", "G1 / \"0\"", "G1 / NOSUCH", "\"", "A + \"\""})
        EXPECT_THROW(BasCalculation::EvaluateFormula(bad, amount), FormulaError) << bad;
}

// The BAS figures over the ledger fixture's chart, with posting rules for 1001 and 4001.
class BasFiguresTest : public LedgerFixture {
protected:
    void SetUp() override
    {
        LedgerFixture::SetUp();
        // Emptying the rules leaves each test with only the boxes it adds through box().
        Db::exec(db(), "DELETE FROM BTaxFormRules");
        // Rows on 1001 and 4001 need these rules to be counted; account 9999 in the worksheet test
        // has no rule and is left out of the unreconciled section.
        rule("1001", "", "", QVariant());
        rule("4001", "", "", QVariant());
    }
    void box(const QString& field, const QVariant& formula, const QVariant& accountList = QVariant(),
             const QString& description = QStringLiteral("Box"), bool nonStandard = false)
    {
        // Every box is stored under form 'BAS'. A null QVariant formula is bound as SQL NULL, and
        // the run then writes no row for that box.
        Db::exec(db(), "INSERT INTO BTaxFormRules (FormCode, FieldCode, Description, Formula, AccountList, NonStandard) "
                       "VALUES ('BAS', ?, ?, ?, ?, ?)",
                 {field, description, formula, accountList, nonStandard ? 1 : 0});
    }
    qint64 reconciled(const QString& date, const QString& account, double amount, bool payment,
                      const QString& details = QString())
    {
        // The sign given to row() is -1 for a payment and 1 for a receipt. The row is marked
        // reconciled on its own date, so that date decides whether the run counts it.
        return row(date, account, amount, payment ? -1 : 1,
                   {{"Payment", payment ? 1 : 0}, {"Reconciled", 1}, {"ReconciledDate", date}, {"Details", details}});
    }
    void calculate(const QString& from = "2004-01-01", const QString& to = "2004-03-31")
    {
        // The dates are parsed as ISO, so a string that is not in yyyy-MM-dd form gives an invalid
        // QDate.
        BasCalculation::CalculateBasFigures(db(), "Tester", QDate::fromString(from, Qt::ISODate),
                                            QDate::fromString(to, Qt::ISODate));
    }
    QVariant figure(const QString& field, const QString& user = "Tester")
    {
        // Gives an invalid QVariant when the box has no row and a valid null one when the row's
        // Amount is NULL; the tests tell these two apart.
        return Db::scalar(db(), "SELECT Amount FROM ZTaxFormTotals WHERE Username = ? AND FormCode = 'BAS' AND FieldCode = ?",
                          {user, field});
    }
    int figures(const QString& user = "Tester")
    {
        // Counts the user's rows for every form code, not only 'BAS'.
        return Db::scalar(db(), "SELECT COUNT(*) FROM ZTaxFormTotals WHERE Username = ?", {user}).toInt();
    }
};

TEST_F(BasFiguresTest, AccountListAndComputedBoxesFollowTheirRules)
{
    // A refund out of the income account: its totals row reads -110.
    reconciled("2004-02-10", "1001", 110, true);
    // A payment of 33 out of 4001, which G11 reads.
    reconciled("2004-02-11", "4001", 33, true);
    // Extra tax: only payments the run counts (presented in the period) count.
    const QList<QPair<QString, QVariant>> presented = {{"Reconciled", 1}, {"ReconciledDate", "2004-02-12"}};
    // Extra-tax rows carry a zero amount. This payment, presented inside the period, adds its 7 to
    // 1B.
    row("2004-02-12", "4001", 0, -1, QList<QPair<QString, QVariant>>{{"Payment", 1}, {"ExtraTax", 7}} + presented);
    // A receipt presented in the period: its 100 of extra tax stays out of 1B, which reads only 7.
    row("2004-02-12", "1001", 0, 1, QList<QPair<QString, QVariant>>{{"Payment", 0}, {"ExtraTax", 100}} + presented);
    // Never reconciled, so its 50 is not counted.
    row("2004-02-12", "4001", 0, -1, {{"Payment", 1}, {"ExtraTax", 50}});
    // Reconciled after 31 March, outside the period, so its 1000 is not counted.
    row("2004-04-01", "4001", 0, -1, {{"Payment", 1}, {"ExtraTax", 1000}, {"Reconciled", 1}, {"ReconciledDate", "2004-04-01"}});

    // An "{Account List}" box sums the totals of the quoted, comma-separated account codes in
    // AccountList.
    box("G1", "{Account List}", "\"1001\"");
    box("G11", "{Account List}", "\"4001\",\"4001\"");
    box("G2", "{Account List}", "");
    box("G3", "{Account List}", "\"NOSUCH\"");
    // Traced: G1 is -110, and -110 / 11 gives -10.
    box("1A", "G1 / \"11\"");
    // N works out to 0 - 5 = -5 and is then raised to 0; box "3" runs the same formula and keeps
    // -5.
    box("N", "\"0\" - \"5\"");
    box("3", "\"0\" - \"5\"");
    box("8A", "1A");
    // With an empty formula, 1B takes only the period's extra tax on payments: 7.
    box("1B", "");
    // The formula "999" is overridden: 9 becomes |8A - 1B| = |-10 - 7| = 17.
    box("9", "\"999\"");
    box("NULL", QVariant());
    // Each of X, Y and F refers to a box inserted after it, to show how far a single update pass
    // resolves forward references.
    box("X", "Y");
    box("Y", "Z");
    box("Z", "\"5\"");
    box("F", "LATER");
    box("LATER", "\"4\"");
    calculate();

    // Confirms that the refund reached ZAccountTotals as -110, which is the figure G1 reads.
    const double rows1001 = Db::scalar(db(), "SELECT SUM(RealAmount) FROM ZAccountTotals WHERE Username = 'Tester' "
                                             "AND Account = '1001'").toDouble();
    EXPECT_DOUBLE_EQ(rows1001, -110.0);
    struct Case {
        const char* field;
        double expected;
    };
    const Case cases[] = {
        {"G1", -110}, // the refund counts against the sales box
        {"G11", 33},  // a code listed twice counts once; purchases by what was paid
        {"G2", 0},    // an empty list
        {"1A", -10},  // G1 / "11": the GST given back
        {"N", 0},     // a negative computed box becomes 0 ...
        {"3", -5},    // ... except "3" and the GST boxes
        {"8A", -10},
        {"1B", 7},    // an empty formula: the extra tax of the period's payments
        {"9", 17},    // |8A - 1B|, whatever its formula gives
        {"Z", 5},
        {"Y", 5},     // a forward reference has its figure after the update pass
        {"X", 0},     // a chain of two is still one pass behind
        {"F", 4},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(figure(c.field).toDouble(), c.expected) << c.field;
    EXPECT_TRUE(figure("G3").isNull()) << "no listed account has a totals row";
    EXPECT_TRUE(figure("G3").isValid());
    EXPECT_FALSE(figure("NULL").isValid()) << "a Null formula gets no row";
    // GetTaxFormAmount reads 0 both for a box with no row and for a NULL amount, evaluates a
    // quoted literal directly, and reads only the named user's figures.
    EXPECT_DOUBLE_EQ(BasCalculation::GetTaxFormAmount(db(), "Tester", "NULL"), 0.0);
    EXPECT_DOUBLE_EQ(BasCalculation::GetTaxFormAmount(db(), "Tester", "G3"), 0.0);
    EXPECT_DOUBLE_EQ(BasCalculation::GetTaxFormAmount(db(), "Tester", "\"2.5\""), 2.5);
    EXPECT_DOUBLE_EQ(BasCalculation::GetTaxFormAmount(db(), "Other", "G1"), 0.0) << "another user's figures";
}

TEST_F(BasFiguresTest, OneBAddsTheExtraTaxToItsFormulaAndNineIsTheDistance)
{
    // Dated the 12th but presented on the 13th, still inside the period, so its 7 counts.
    row("2004-02-12", "4001", 0, -1, {{"Payment", 1}, {"ExtraTax", 7}, {"Reconciled", 1}, {"ReconciledDate", "2004-02-13"}});
    box("8A", "\"30\"");
    box("1B", "\"50\"");
    box("9", "\"0\" - \"999\"");
    // 1B is its formula's 50 plus the extra tax of 7, giving 57. Box 9 ignores its own formula:
    // |30 - 57| = 27.
    calculate();
    EXPECT_DOUBLE_EQ(figure("1B").toDouble(), 57);
    EXPECT_DOUBLE_EQ(figure("9").toDouble(), 27);
}

// Box 9 is worked out from 8A and 1B as printed, each to the cent, so the form's own lines add up
// (663.766 and 180.644 print as 663.77 and 180.64: 483.13, where the unrounded distance prints
// 483.12).
TEST_F(BasFiguresTest, NineIsTheDistanceOfTheFiguresAsPrinted)
{
    struct Case {
        const char* owed;
        const char* paid;
        double nine;
    } cases[] = {
        {"663.766", "180.644", 483.13},
        {"1.125", "0.374", 0.76},  // up and down: 1.13 - 0.37
        {"0.374", "1.125", 0.76},  // a refund is the same distance
    };
    for (const Case& c : cases) {
        // Each case starts from no rules so the previous case's boxes do not carry over.
        Db::exec(db(), "DELETE FROM BTaxFormRules");
        box("8A", QStringLiteral("\"%1\"").arg(c.owed));
        box("1B", QStringLiteral("\"%1\"").arg(c.paid));
        // An empty formula is enough, since box 9 is worked out from 8A and 1B whatever its
        // formula says.
        box("9", "");
        calculate();
        // Traced for the second case: 1.125 prints as 1.13 and 0.374 as 0.37, which gives 0.76;
        // the unrounded 0.751 would give 0.75.
        EXPECT_DOUBLE_EQ(figure("9").toDouble(), c.nine) << c.owed << " " << c.paid;
    }
}

TEST_F(BasFiguresTest, AFormulaThatCannotBeWorkedOutChangesNothing)
{
    reconciled("2004-02-10", "1001", 110, false);
    box("G1", "{Account List}", "\"1001\"");
    // A figure stored by an earlier run, which must still be there after every failed run.
    Db::exec(db(), "INSERT INTO ZTaxFormTotals (Username, FormCode, FieldCode, Amount) VALUES ('Tester', 'BAS', 'OLD', 1)");
    const QStringList before = dump("ZTaxFormTotals");
    const QStringList totalsBefore = dump("ZAccountTotals");
    for (const char* formula : {"G1 / \"x\"", "G1 /", "G1 / \"0\""}) {
        // Only 1A is replaced each round, so G1 keeps its account-list rule.
        Db::exec(db(), "DELETE FROM BTaxFormRules WHERE FieldCode = '1A'");
        box("1A", formula);
        try {
            calculate();
            // Reaching this line means the run returned normally instead of throwing.
            ADD_FAILURE() << formula << " was worked out";
        } catch (const FormulaError& e) {
            // The error text must name the box and quote its formula.
            EXPECT_TRUE(e.description().contains("box 1A")) << e.description().toStdString();
            EXPECT_TRUE(e.description().contains(formula)) << e.description().toStdString();
        }
        // Both tables must match their earlier dumps exactly, so a failed run leaves neither
        // partial totals nor a missing OLD row.
        EXPECT_EQ(dump("ZTaxFormTotals"), before) << formula;
        EXPECT_EQ(dump("ZAccountTotals"), totalsBefore) << formula;
    }
}

// The worksheet of the stored figures, through the recording writer.
class BasWorksheetTest : public BasFiguresTest {
protected:
    // Collects everything WriteBasWorksheet writes. `sheet` points into it and is set only by
    // write().
    RecordingSheetWriter book;
    const RecordingSheetWriter::Sheet* sheet = nullptr;

    void write()
    {
        // The worksheet is written from the stored figures, so the calculation has to run first.
        // The "BAS" sheet has to exist before the writer is called.
        calculate();
        book.AddSheet("BAS");
        BasCalculation::WriteBasWorksheet(book, db(), "Tester", QDate(2004, 1, 1), QDate(2004, 3, 31),
                                          [this](double f) { progress << f; });
        sheet = book.sheet("BAS");
        // An ASSERT in a void helper returns only from the helper, and the test then carries on.
        ASSERT_NE(sheet, nullptr);
    }
    QStringList columnA() const
    {
        // Cells are keyed by (row, column) with columns counted from 1. Because the map is
        // ordered, the texts come out in row order.
        QStringList texts;
        for (auto it = sheet->cells.constBegin(); it != sheet->cells.constEnd(); ++it)
            if (it.key().second == 1) texts << it.value().value.toString();
        return texts;
    }
    int rowOf(const QString& text) const
    {
        // Gives the first row, in row order, whose column A reads exactly `text`. Returns 0 when
        // there is none, which the tests read as missing.
        for (auto it = sheet->cells.constBegin(); it != sheet->cells.constEnd(); ++it)
            if (it.key().second == 1 && it.value().value.toString() == text) return it.key().first;
        return 0;
    }
    const RecordingSheetWriter::Cell* at(int row, int col) const
    {
        const auto it = sheet->cells.constFind({row, col});
        // nullptr when nothing was written at that cell.
        return it == sheet->cells.constEnd() ? nullptr : &*it;
    }
    // Tests the row's own style, which is separate from the bold of a single cell.
    bool boldLine(int row) const { return sheet->rows.contains(row) && sheet->rows[row].style.bold; }

    QList<double> progress;
};

TEST_F(BasWorksheetTest, BoxesAccountsAndTheUnreconciledSection)
{
    reconciled("2004-02-10", "1001", 110, false, "Sale one");
    reconciled("2004-02-20", "1001", 220, false, "Sale two");
    reconciled("2004-03-01", "4001", 11, true, "Stationery");
    reconciled("2004-03-02", "4001", 22, true, "Postage");
    // Reconciled before the period starts, so it must not appear anywhere.
    reconciled("2003-12-31", "1001", 5000, false, "Outside the period");
    // Not reconciled, on an account with a rule, so it belongs in the unreconciled section.
    row("2004-03-05", "1001", 44, 1, {{"Details", "Not reconciled"}});
    // An account with no posting rule, so its unreconciled row stays off the sheet.
    Db::exec(db(), "INSERT INTO BAccounts (Account, ParentAccount, Description, TaxCode) VALUES ('9999', '0', 'No rule', 'GST')");
    row("2004-03-06", "9999", 66, 1, {{"Details", "No posting rule"}});

    // The boxes are inserted out of their sheet order, to show that the sheet sorts them itself.
    box("G10", "{Account List}", "\"4001\"", "Capital purchases");
    // A non-standard box: its heading shows only the description.
    box("G2", "{Account List}", "\"1001\",\"4001\"", "Mixed", true);
    box("G1", "{Account List}", "\"1001\"", "Total sales");
    box("G3", "{Account List}", "", "Nothing");
    box("1A", "G1 / \"11\"", QVariant(), "GST on sales");
    // A description of blanks only.
    box("7", "\"3\"", QVariant(), "  ");
    // A box whose figure is zero writes no lines.
    box("ZERO", "\"0\"", QVariant(), "Zero");
    write();

    const QStringList a = columnA();
    // Account-list boxes first, G2 before G10; the zero boxes write nothing.
    const int g1 = rowOf("Total sales (G1)");
    const int g2 = rowOf("Mixed");
    const int g10 = rowOf("Capital purchases (G10)");
    ASSERT_GT(g1, 0);
    ASSERT_GT(g2, g1);
    ASSERT_GT(g10, g2);
    EXPECT_LT(g10, rowOf("1A (GST on sales) = G1 / \"11\""));
    EXPECT_FALSE(a.contains("Nothing (G3)"));
    EXPECT_FALSE(a.join("|").contains("ZERO"));
    EXPECT_FALSE(a.contains("Mixed (G2)")) << "a non-standard box shows no code";

    // A heading is bold in A only; a total line is bold over the row.
    EXPECT_TRUE(at(g1, 1)->style.bold);
    EXPECT_FALSE(boldLine(g1));
    const int accountTotal = rowOf("Total for 1001 - Account 1001");
    const int boxTotal = rowOf("Total for Total sales (G1)");
    ASSERT_GT(accountTotal, g1);
    // The box total sits two rows below the last account total.
    EXPECT_EQ(boxTotal, accountTotal + 2);
    EXPECT_TRUE(boldLine(accountTotal));
    EXPECT_TRUE(boldLine(boxTotal));
    // 110 + 220 = 330 including GST, which splits into 330 / 11 = 30 of GST and 300 excluding it.
    EXPECT_DOUBLE_EQ(at(boxTotal, 8)->value.toDouble(), 330);
    EXPECT_DOUBLE_EQ(at(boxTotal, 6)->value.toDouble(), 300);
    EXPECT_NEAR(at(boxTotal, 7)->value.toDouble(), 30, 1e-9);
    // The captions of the columns under the heading, bold, the figures' right aligned.
    const QStringList captions = {"Account", "Date", "Reconciled", "Details", "Tax Code", "Excl. GST", "GST", "Total"};
    // The caption rows sit two below the G1 heading and two below the unreconciled heading.
    for (int row : {g1 + 2, rowOf("Unreconciled transactions") + 2})
        for (int col = 1; col <= 8; ++col) {
            SCOPED_TRACE(col);
            ASSERT_NE(at(row, col), nullptr);
            EXPECT_EQ(at(row, col)->value.toString(), captions[col - 1]);
            EXPECT_TRUE(at(row, col)->style.bold);
            EXPECT_EQ(at(row, col)->style.align, col >= 6 ? CellStyle::Right : CellStyle::General);
        }
    // The lines: the first below the captions, dates as date cells, no bold.
    const int first = g1 + 3;
    EXPECT_EQ(at(first, 1)->value.toString(), "1001 - Account 1001");
    EXPECT_EQ(at(first, 2)->kind, RecordingSheetWriter::Cell::Date);
    EXPECT_EQ(at(first, 2)->value.toDate(), QDate(2004, 2, 10));
    EXPECT_EQ(at(first, 2)->style.numberFormat, "dd/mm/yyyy");
    EXPECT_EQ(at(first, 2)->style.align, CellStyle::Left);
    EXPECT_EQ(at(first, 4)->value.toString(), "Sale one");
    EXPECT_EQ(at(first, 5)->value.toString(), "GST");
    EXPECT_DOUBLE_EQ(at(first, 6)->value.toDouble(), 100);
    EXPECT_NEAR(at(first, 7)->value.toDouble(), 10, 1e-9);
    EXPECT_FALSE(at(first, 1)->style.bold);
    EXPECT_FALSE(boldLine(first));

    // The mixed box: one total per account, the box total over both.
    const int mixedTotal = rowOf("Total for Mixed");
    ASSERT_GT(mixedTotal, 0);
    // Both accounts add up under the mixed box: 330 from 1001 and 11 + 22 = 33 from 4001, giving
    // 363.
    EXPECT_DOUBLE_EQ(at(mixedTotal, 8)->value.toDouble(), 330 + 33);

    // Computed boxes: the code, the description in brackets, the formula; the figure in H.
    const int computed = rowOf("1A (GST on sales) = G1 / \"11\"");
    ASSERT_GT(computed, 0);
    EXPECT_DOUBLE_EQ(at(computed, 8)->value.toDouble(), 30);
    EXPECT_TRUE(boldLine(computed));
    EXPECT_GT(rowOf("7  = \"3\""), 0) << "a blank description leaves the brackets out";

    // The unreconciled section: only the row with a rule, and its total.
    const int unreconciled = rowOf("Unreconciled transactions");
    const int unreconciledTotal = rowOf("Total for unreconciled transactions");
    ASSERT_GT(unreconciled, computed);
    EXPECT_TRUE(boldLine(unreconciled));
    // The only unreconciled line, three rows below its heading like the lines of a box.
    EXPECT_EQ(at(unreconciled + 3, 4)->value.toString(), "Not reconciled");
    EXPECT_DOUBLE_EQ(at(unreconciledTotal, 8)->value.toDouble(), 44);
    EXPECT_FALSE(a.join("|").contains("9999"));
    EXPECT_FALSE(a.join("|").contains("Outside"));

    // Every amount in F to H carries the money format, right aligned.
    int money = 0;
    for (auto it = sheet->cells.constBegin(); it != sheet->cells.constEnd(); ++it) {
        // Only cells in columns F to H that are not text are counted and checked.
        if (it.key().second < 6 || it.key().second > 8 || it.value().kind == RecordingSheetWriter::Cell::Text) continue;
        ++money;
        EXPECT_EQ(it.value().style.numberFormat, "[$$-C09]#,##0.00;-[$$-C09]#,##0.00");
        EXPECT_EQ(it.value().style.align, CellStyle::Right);
    }
    EXPECT_GT(money, 20);
    EXPECT_EQ(sheet->widths.value(1), 20);
    EXPECT_EQ(sheet->widths.value(2), 15);
    EXPECT_EQ(sheet->widths.value(5), 10);
    EXPECT_EQ(sheet->widths.value(8), 15);

    // Seven fractions are reported, and the last one is 1.0.
    ASSERT_EQ(progress.size(), 7);
    EXPECT_DOUBLE_EQ(progress.last(), 1.0);
}

TEST_F(BasWorksheetTest, TheUnreconciledSectionIsAlwaysWritten)
{
    box("G1", "{Account List}", "\"1001\"", "Total sales");
    write();
    // With no rows, G1's figure is zero and it writes nothing, while the unreconciled section
    // still writes its heading, captions and total.
    EXPECT_EQ(columnA(), QStringList({"Unreconciled transactions", "Account", "Total for unreconciled transactions"}));
    const int total = rowOf("Total for unreconciled transactions");
    EXPECT_DOUBLE_EQ(at(total, 8)->value.toDouble(), 0);
}

TEST_F(BasWorksheetTest, LinesAreHeldToTheCentSoTheTotalsAddUpAsShown)
{
    // 1.05 with GST is 0.954545... before tax: each line shows 0.95 and 0.10, and the totals
    // are the sums of what is shown, not of the unrounded parts (2.86 and 0.29).
    for (const char* day : {"2004-02-10", "2004-02-11", "2004-02-12"}) reconciled(day, "1001", 1.05, false, "Sale");
    box("G1", "{Account List}", "\"1001\"", "Total sales");
    write();

    const int first = rowOf("Total sales (G1)") + 3; // under the column captions
    for (int line = first; line < first + 3; ++line) {
        EXPECT_DOUBLE_EQ(at(line, 6)->value.toDouble(), 0.95);
        EXPECT_DOUBLE_EQ(at(line, 7)->value.toDouble(), 0.10);
        EXPECT_DOUBLE_EQ(at(line, 8)->value.toDouble(), 1.05);
    }
    // 3 x 0.95 = 2.85, 3 x 0.10 = 0.30 and 3 x 1.05 = 3.15, at both the account total and the box
    // total.
    for (const QString total : {"Total for 1001 - Account 1001", "Total for Total sales (G1)"}) {
        const int row = rowOf(total);
        ASSERT_GT(row, 0) << total.toStdString();
        EXPECT_DOUBLE_EQ(at(row, 6)->value.toDouble(), 2.85) << total.toStdString();
        EXPECT_DOUBLE_EQ(at(row, 7)->value.toDouble(), 0.30) << total.toStdString();
        EXPECT_DOUBLE_EQ(at(row, 8)->value.toDouble(), 3.15) << total.toStdString();
    }
}

// The export by name, with the program's own .xlsx writer.
class BasExportTest : public BasFiguresTest {
protected:
    // Logs that it was built, every label and fraction, and that it was destroyed, so the tests
    // can check that the window is shown first and unloaded last.
    struct Window : BasCalculation::ExportProgress {
        explicit Window(QStringList& log) : log(log) { log << "shown"; }
        ~Window() override { log << "unloaded"; }
        void setLabel(const QString& text) override { log << "label " + text; }
        void setProgress(double fraction) override { log << QString::number(fraction); }
        QStringList& log;
    };
    QString exportBas(const QString& name = "BAS")
    {
        ReportOptions options;
        options.StartDate = "01/01/2004";
        options.EndDate = "31/03/2004";
        // The factory builds the progress window only when the export asks for one. The last date
        // stands for today and appears as "05 Mar 2004" in the file name and the sheet name.
        return BasCalculation::ExportToExcel(name, options, [this] { return std::make_unique<Window>(log); },
                                             QDate(2004, 3, 5));
    }
    // Hidden and .tmp names are listed as well, so a leftover temporary file makes the comparison
    // fail.
    QStringList files() const { return QDir(dir.path()).entryList({"*.xlsx", "*.tmp", ".*.tmp"}, QDir::Files | QDir::Hidden); }
    QStringList log;
};

TEST_F(BasExportTest, TheWorkbookIsWrittenAndReadsBack)
{
    reconciled("2004-02-10", "1001", 110, false, "Sale one");
    box("G1", "{Account List}", "\"1001\"", "Total sales");
    const QString path = dir.filePath("quarter.xlsx");
    // The scripted answer to the save dialog.
    prompt.texts = {path};
    EXPECT_EQ(exportBas(), path);
    ASSERT_EQ(prompt.questions.size(), 1);
    EXPECT_EQ(prompt.questions[0].kind, "save");
    EXPECT_EQ(prompt.questions[0].extra, "BAS 01-01-2004 to 31-03-2004 (05 Mar 2004).xlsx");
    EXPECT_EQ(log.first(), "shown");
    EXPECT_TRUE(log.contains("label Exporting"));
    EXPECT_EQ(log.last(), "unloaded");
    // The pointer is set to busy and then back to normal.
    EXPECT_EQ(prompt.pointer, QStringList({"busy", "normal"}));
    EXPECT_TRUE(prompt.messages.isEmpty());

    // Read back with Python's zipfile: the sheet's name and the texts of the lines.
    QProcess python;
    // Needs python3 on the PATH. It prints the parts of the zip that hold the sheet name, the
    // shared texts and the number formats.
    python.start("python3", {"-c",
                             "import sys, zipfile\n"
                             "z = zipfile.ZipFile(sys.argv[1])\n"
                             "print(z.read('xl/workbook.xml').decode())\n"
                             "print(z.read('xl/sharedStrings.xml').decode())\n"
                             "print(z.read('xl/styles.xml').decode())\n",
                             path});
    ASSERT_TRUE(python.waitForFinished(kPatienceMs));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QString out = QString::fromUtf8(python.readAllStandardOutput());
    EXPECT_TRUE(out.contains("name=\"BAS (05 Mar 2004)\"")) << out.toStdString();
    EXPECT_TRUE(out.contains("Total for Total sales (G1)"));
    EXPECT_TRUE(out.contains("Total for unreconciled transactions"));
    EXPECT_TRUE(out.contains("[$$-C09]#,##0.00;-[$$-C09]#,##0.00"));
    EXPECT_EQ(files(), QStringList({"quarter.xlsx"}));
}

TEST_F(BasExportTest, TheWorkbookSaysWhoseFiguresAndForWhichPeriod)
{
    env().SaveSetting("BusinessName", "Smith & Co: Pty/Ltd");
    reconciled("2004-02-10", "1001", 110, false, "Sale one");
    box("G1", "{Account List}", "\"1001\"", "Total sales");
    const QString path = dir.filePath("quarter.xlsx");
    prompt.texts = {path};
    EXPECT_EQ(exportBas(), path);
    ASSERT_EQ(prompt.questions.size(), 1);
    // In the suggested file name, ':' and '/' become '-', while the cell in column A keeps the
    // name as entered.
    EXPECT_EQ(prompt.questions[0].extra, "BAS Smith & Co- Pty-Ltd 01-01-2004 to 31-03-2004 (05 Mar 2004).xlsx");

    // The cells of column A by row, read back from the file.
    QProcess python;
    // Prints each shared-string cell in column A with its reference. The text is printed as stored
    // in the XML, so '&' shows as "&amp;".
    python.start("python3", {"-c",
                             "import sys, zipfile, re\n"
                             "z = zipfile.ZipFile(sys.argv[1])\n"
                             "strings = re.findall(r'<t[^>]*>([^<]*)</t>', z.read('xl/sharedStrings.xml').decode())\n"
                             "sheet = z.read('xl/worksheets/sheet1.xml').decode()\n"
                             "for ref, body in re.findall(r'<c r=\"(A[0-9]+)\"[^>]*t=\"s\"[^>]*>(.*?)</c>', sheet):\n"
                             "    print(ref, strings[int(re.search(r'<v>([0-9]+)</v>', body).group(1))])\n",
                             path});
    ASSERT_TRUE(python.waitForFinished(kPatienceMs));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QStringList cells = QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    ASSERT_GE(cells.size(), 3);
    EXPECT_EQ(cells[0], "A1 Smith &amp; Co: Pty/Ltd");
    EXPECT_EQ(cells[1], "A2 BAS calculations for 01/01/2004 to 31/03/2004");
    // A3 is blank.
    EXPECT_EQ(cells[2], "A4 Total sales (G1)") << "the worksheet starts below a blank row";
}

TEST_F(BasExportTest, CancelWritesNothing)
{
    box("G1", "{Account List}", "\"1001\"", "Total sales");
    // A null answer from the save dialog means cancel.
    prompt.texts = {QVariant()};
    EXPECT_EQ(exportBas(), "");
    EXPECT_TRUE(files().isEmpty());
    // No progress window was shown.
    EXPECT_TRUE(log.isEmpty());
    EXPECT_FALSE(figure("G1").isValid()) << "nothing was calculated";
}

TEST_F(BasExportTest, AFailedCalculationLeavesNoWorkbookAndTheFiguresAsTheyWere)
{
    box("G1", "{Account List}", "\"1001\"", "Total sales");
    box("1A", "G1 / \"x\"", QVariant(), "GST on sales");
    // A stored figure that the failed run must leave alone; the dump afterwards still holds only
    // this row.
    Db::exec(db(), "INSERT INTO ZTaxFormTotals (Username, FormCode, FieldCode, Amount) VALUES ('Tester', 'BAS', 'OLD', 1)");
    prompt.texts = {dir.filePath("quarter.xlsx")};
    EXPECT_EQ(exportBas(), "");
    ASSERT_EQ(prompt.messages.size(), 1);
    // Only the icon bits of the message flags are compared.
    EXPECT_EQ(prompt.messages[0].flags & 0xF0, int(MsgBox::Critical));
    EXPECT_TRUE(prompt.messages[0].text.contains("box 1A")) << prompt.messages[0].text.toStdString();
    EXPECT_TRUE(prompt.messages[0].text.contains("G1 / \"x\""));
    EXPECT_EQ(log.last(), "unloaded");
    EXPECT_EQ(prompt.pointer, QStringList({"busy", "normal"}));
    EXPECT_TRUE(files().isEmpty());
    EXPECT_EQ(dump("ZTaxFormTotals").size(), 1);
}

TEST_F(BasExportTest, OnlyBasFillsTheSheet)
{
    // The recording writer is gone with the export; keep what it saw.
    QStringList names;
    int cells = -1;
    // The export's writer is replaced. Keeper copies the sheet names and the first sheet's cell
    // count in its destructor, because the export destroys the writer before it returns.
    services.sheetWriter = [&](const QString&) {
        struct Keeper : RecordingSheetWriter {
            QStringList* names;
            int* cells;
            ~Keeper() override
            {
                *names = sheetNames();
                *cells = sheets.isEmpty() ? -1 : int(sheets[0].cells.size());
            }
        };
        auto w = std::make_unique<Keeper>();
        w->names = &names;
        w->cells = &cells;
        return w;
    };
    prompt.texts = {dir.filePath("ias.xlsx")};
    EXPECT_EQ(exportBas("IAS"), dir.filePath("ias.xlsx"));
    // An "IAS" export makes a dated sheet of that name, and the next line expects that sheet to
    // hold no cells.
    EXPECT_EQ(names, QStringList({"IAS (05 Mar 2004)"}));
    EXPECT_EQ(cells, 0);
}
