#include "ClientFormDrops.h"
#include "InvoicesScreenFixture.h"
#include "ReportRows.h"
#include "UserInput.h"

#include "controls/widgets/DataFlexGrid.h"
#include "controls/widgets/RecordNavigator.h"
#include "invoices/InvoiceLineRules.h"
#include "invoices/InvoiceReports.h"
#include "invoices/LedgerReports.h"
#include "invoices/screens/frmInvoices.h"
#include "invoices/screens/frmSelectClient.h"
#include "ledger/TaxFormReports.h"
#include "ledger/TaxFormRules.h"

#include <QPushButton>
#include <QSqlQuery>

namespace {

namespace LR = InvoiceLineRules;

// Two debtor invoices of Acme written on the invoice screen as the user writes them: invoice 1 of
// 15 January 2025 with a line of 110.00, invoice 2 of 10 February 2025 with a line of 55.00 and
// freight of 10.00 with its 1.00 of GST. Acme owes 176.00.
class InvoiceDateBooksTest : public InvoicesScreenFixture {
protected:
    void SetUp() override
    {
        InvoicesScreenFixture::SetUp();
        services.clock = [] { return QDateTime(QDate(2025, 4, 20), QTime(9, 0)); };
        TaxFormRules::UpdateTaxformAccountLists(db());
        client("ACME", "Acme Pty Ltd", "30-I");
    }
    frmInvoices* open()
    {
        auto* w = make<frmInvoices>("frmInvoices");
        w->setProperty("Table", "D");
        show(w);
        return w;
    }
    // Add new for Acme, the date typed over today's, and one line of price plus GST.
    void newInvoice(frmInvoices* w, const QString& date, const QString& price)
    {
        whenShown("frmSelectClient", [](QWidget* s) {
            auto* select = static_cast<frmSelectClient*>(s);
            select->cboClient->setEditText("Acme Pty Ltd");
            select->cmdOk->click();
        });
        ASSERT_TRUE(UserInput::click(w->cmdAddNew));
        ASSERT_TRUE(QTest::qWaitFor([w] { return w->focusWidget() == w->txtDate; }, kPatienceMs));
        ASSERT_TRUE(ClientFormDrops::toFront(w)); // back from the client's question
        ASSERT_TRUE(w->txtDate->hasFocus());
        ASSERT_TRUE(UserInput::type(date));
        ASSERT_TRUE(UserInput::click(w->cmdAddLine));
        w->dgLines->setColumnValue(LR::DescriptionCol, "Catering");
        w->dgLines->setColumnValue(LR::AccountCol, "1001.1");
        typeGridCell(w->dgLines, LR::DateCol, date);
        typeGridCell(w->dgLines, LR::QtyCol, "1");
        typeGridCell(w->dgLines, LR::PriceCol, price);
    }
    // Writes the two invoices on the screen, leaves invoice 2 by the arrow and closes the screen.
    void writeInvoices()
    {
        frmInvoices* w = open();
        newInvoice(w, "15/01/2025", "100");
        if (testing::Test::HasFatalFailure()) return;
        newInvoice(w, "10/02/2025", "50");
        if (testing::Test::HasFatalFailure()) return;
        ASSERT_TRUE(UserInput::click(w->txtFreight));
        ASSERT_TRUE(UserInput::type("10"));
        ASSERT_TRUE(UserInput::click(w->txtPurchaseOrder));
        ASSERT_TRUE(UserInput::click(w->adoSource->cmdPrevious));
        ASSERT_TRUE(UserInput::click(w->txtDate));
        ASSERT_TRUE(UserInput::key(Qt::Key_Escape));
        ASSERT_TRUE(closes(w));
        ASSERT_TRUE(prompt.messages.isEmpty()) << prompt.messages.value(0).text.toStdString();
        QSqlQuery q = Db::exec(db(), "SELECT [Number], [Date], Client, Freight, FreightTax, "
                                     "(SELECT SUM(TotalDue) FROM DInvoiceLines l WHERE l.InvoiceNumber = i.[Number]) "
                                     "FROM DInvoices i ORDER BY [Number]");
        QStringList stored;
        while (q.next())
            stored << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                  QString::number(q.value(3).toDouble()), QString::number(q.value(4).toDouble()),
                                  QString::number(q.value(5).toDouble())}
                          .join(' ');
        ASSERT_EQ(stored, (QStringList{"1 2025-01-15 ACME 0 0 110", "2 2025-02-10 ACME 10 1 55"}));
    }

    // What the books say of the invoices: Acme's statement and every client's, the aged summary, and
    // under the accruals model the GST report and the activity statement's figures of the quarter.
    QStringList books()
    {
        QStringList out;
        ReportParameters statement;
        statement.set("Spec", "D");
        statement.set("StartDate", "01/02/2025");
        statement.set("EndDate", "31/03/2025");
        statement.set("Detail", 0);
        for (const char* who : {"ACME", ""}) {
            statement.set("Number", who);
            out << QStringLiteral("Statement of \"%1\"").arg(who) << rowsOf(InvoiceReports::Statement().Build(statement, db()));
        }
        ReportParameters aged;
        aged.set("Spec", "D");
        out << "Aged summary" << rowsOf(LedgerReports::AgedSummary().Build(aged, db()));
        env().SaveSetting("AccountingModel", "Accruals Accounting");
        ReportParameters quarter;
        quarter.set("StartDate", "01/01/2025");
        quarter.set("EndDate", "31/03/2025");
        out << "GST report" << rowsOf(LedgerReports::TaxReport().Build(quarter, db()));
        TaxFormReports::FormReport("BAS").Build(quarter, db());
        const QHash<QString, double> figures = TaxFormReports::StoredFigures(db(), env().UserName());
        for (const char* box : {"G1", "1A"}) out << QStringLiteral("BAS %1 %2").arg(box).arg(figures.value(box), 0, 'f', 2);
        env().SaveSetting("AccountingModel", "Cash Accounting");
        return out;
    }
};

// Invoice 2's date emptied on the screen (Ctrl+A, Delete) and the invoice left, by the arrow or by
// Esc: the statements, the ageing and the accruals figures are those of the invoice untouched.
TEST_F(InvoiceDateBooksTest, AnInvoiceLeftWithItsDateEmptiedKeepsItsPlaceInTheBooks)
{
    writeInvoices();
    if (HasFatalFailure()) return;
    const QStringList untouched = books();
    // Acme owes 176.00 on both statements: 110.00 brought forward and February's 66.00. The ageing
    // puts February's invoice in its month. Under accruals invoice 2 counts 55.00 and its freight's
    // 11.00, GST 6.00 of the 16.00 collected.
    const QString all = untouched.join('\n');
    EXPECT_EQ(untouched.count("2/0: - | Total Acme Pty Ltd | - | 66 | 0 | 0 | 176"), 2) << all.toStdString();
    for (const char* row : {"0/0: ACME | Acme Pty Ltd | 176 | - | - | 66 | 110 | - | -",
                            "0/0: 2025-02-10 | 2 | Acme Pty Ltd | 60 | 6 | 66", "BAS G1 176.00", "BAS 1A 16.00"})
        EXPECT_TRUE(untouched.contains(row)) << row << "\n" << all.toStdString();

    for (const bool byEscape : {false, true}) {
        SCOPED_TRACE(byEscape ? "Esc" : "the navigator's arrow");
        prompt.messages.clear();
        const QPointer<frmInvoices> w = open();
        ASSERT_EQ(w->adoSource->Caption(), " invoice 2 of 2");
        ASSERT_TRUE(UserInput::click(w->txtDate));
        ASSERT_TRUE(UserInput::key(Qt::Key_A, Qt::ControlModifier));
        ASSERT_TRUE(UserInput::key(Qt::Key_Delete));
        ASSERT_TRUE(byEscape ? UserInput::key(Qt::Key_Escape) : UserInput::click(w->adoSource->cmdPrevious));
        QApplication::processEvents();
        EXPECT_EQ(books(), untouched);
        ASSERT_EQ(prompt.messages.size(), 1);
        EXPECT_EQ(prompt.messages[0].text, "The date you have entered is invalid. Please check the value and try again.");
        ASSERT_TRUE(w && w->isVisible());
        ASSERT_TRUE(UserInput::click(w->txtDate));
        ASSERT_TRUE(UserInput::key(Qt::Key_Escape));
        ASSERT_TRUE(closes(QPointer<QWidget>(w.data())));
        EXPECT_EQ(books(), untouched);
    }
}

} // namespace
