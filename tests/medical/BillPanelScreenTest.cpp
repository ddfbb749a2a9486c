#include "Patience.h"
#include "TimesheetScreenFixture.h"

#include "BillTablesSnapshot.h"
#include "ClientFormDrops.h"
#include "GridClicks.h"
#include "ProgramMessages.h"
#include "UserInput.h"
#include "WindowActivation.h"

#include "controls/PickerValue.h"
#include "medical/BillPosting.h"
#include "medical/BillStore.h"
#include "invoices/screens/frmInvoices.h"
#include "medical/screens/BillPanel.h"
#include "platform/AppEnvironment.h"
#include "platform/ReportBuilder.h"
#include "platform/Vb.h"
#include "platform/ReportRenderer.h"
#include "platform/Services.h"
#include "platform/widgets/ReportPainter.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QSqlRecord>
#include <QTableView>
#include <functional>

// The bill under an appointment, driven through the appointment book: Dr Adams is inactive, so
// Dr Baker (BoundColumn 1) has the first column and Dr Chen the second. Item 23 of the schedule
// costs 45.00: a 30.00 rebate and a 15.00 gap, 40.00 for veterans.
class BillPanelScreenTest : public TimesheetScreenTest {
protected:
    void SetUp() override
    {
        TimesheetScreenTest::SetUp();
        const qint64 adams = practitioner("Dr Adams");
        baker = practitioner("Dr Baker");
        practitioner("Dr Chen");
        Practitioners::SetActive(db(), adams, false);
        Db::exec(db(), "INSERT INTO MPrices (ItemCode, Description, Fee, Medicare, Gap, Repat) VALUES ('23', 'Consultation', 45, 30, 15, 40)");
        for (const auto& [code, name] : {std::pair{"SMITH", "Smith"}, {"MEDI", "Medicare Australia"}, {"DVA", "Veterans"}})
            client(code, name);
        env().SaveSetting("MedicareClient", "MEDI");
        env().SaveSetting("RepatClient", "DVA");
    }
    // Books the patient with Dr Baker at that time and shows the sheet again.
    void book(const QString& time, const QString& name)
    {
        Db::exec(db(), "UPDATE MTimesheetLines SET Client_1 = ? WHERE LineNumber = ?", {name, slot(time)});
        ASSERT_TRUE(form->CommitChanges(false));
    }
    void pressBill(int row, int col)
    {
        go(row, col);
        ASSERT_TRUE(UserInput::click(form->toggleBill));
    }
    DataFlexGrid* lines() { return form->dgBill; }
    QString cell(int row, int col) { return lines()->core().cellText(row + 1, col + 1); }
    // Types into a cell of the bill and leaves it with Enter, as a user does.
    void billType(int row, int col, const QString& text)
    {
        ASSERT_TRUE(UserInput::clickCell(lines()->innerGrid(), row, col));
        UserInput::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        if (!text.isEmpty()) QTest::keyClicks(QApplication::focusWidget(), text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    // A new line of item 23 with that billing code.
    void addLine(int row, const QString& code)
    {
        ASSERT_TRUE(UserInput::click(form->Bill->cmdAddLine));
        billType(row, 0, "23");
        billType(row, 2, code);
    }
    QStringList invoiceLines(qint64 invoice)
    {
        QStringList out;
        QSqlQuery q = Db::exec(db(), "SELECT Description, TotalDue FROM DInvoiceLines WHERE InvoiceNumber = ? ORDER BY LineNumber",
                               {invoice});
        while (q.next()) out << QStringLiteral("%1|%2").arg(q.value(0).toString()).arg(q.value(1).toDouble());
        return out;
    }
    QString snapshot() { return BillTablesSnapshot(db()); }
    // Every bill line as stored.
    QString storedLines()
    {
        QString out;
        QSqlQuery q = Db::exec(db(), "SELECT * FROM MBillLines ORDER BY LineNumber");
        while (q.next())
            for (int i = 0; i < q.record().count(); ++i) out += q.value(i).toString() + (i + 1 < q.record().count() ? "|" : "\n");
        return out;
    }
    // A line of item 23 of the bill under that code with that Total, as a line of an earlier build
    // stands in the file; its number.
    qint64 storedLine(qint64 bill, const QString& code, double total)
    {
        return StoredBillLine(db(), bill,
                              {.ItemCode = "23",
                               .Description = "Consultation",
                               .BillCode = code,
                               .Fee = 45,
                               .Medicare = 30,
                               .Gap = 15,
                               .Repat = 40,
                               .Total = total,
                               .Account = env().GetSystemAccount(QStringLiteral("Operator_%1").arg(baker))});
    }
    // Smith's bill at 09:00 opened with these lines stored first, as an earlier build left them
    // (item 23 under each code with that Total): the bill is opened, closed while they are
    // stored, and opened again on the appointment still selected. Their numbers.
    QList<qint64> billWithEarlierLines(const QList<std::pair<const char*, double>>& coded)
    {
        QList<qint64> numbers;
        open();
        book("09:00", "Smith");
        pressBill(8, 1);
        const qint64 bill = form->Bill->CurrentBillNumber;
        EXPECT_TRUE(UserInput::click(form->toggleBill));
        EXPECT_FALSE(form->Bill->isVisible());
        for (const auto& [code, total] : coded) numbers << storedLine(bill, code, total);
        EXPECT_TRUE(UserInput::click(form->toggleBill));
        EXPECT_TRUE(form->Bill->isVisible());
        return numbers;
    }
    QString shownInvoice() { return form->InvoiceForm()->findChild<QLineEdit*>("txtNumber")->text(); }
    qint64 baker = 0;
};

TEST_F(BillPanelScreenTest, TheBillOpensOnlyOnAPatientsAppointment)
{
    open();
    book("09:00", "Zed Nobody");
    // The time column and an empty slot: the toggle springs back, no bill.
    pressBill(8, 0);
    EXPECT_FALSE(form->toggleBill->isChecked());
    pressBill(9, 1);
    EXPECT_FALSE(form->toggleBill->isChecked());
    EXPECT_FALSE(form->Bill->isVisible());
    EXPECT_EQ(count("SELECT COUNT(*) FROM MBills"), 0);
    EXPECT_TRUE(prompt.messages.isEmpty());

    // A name no client has: the message, and the bill of Dr Baker's column for "UNKNOWN".
    pressBill(8, 1);
    EXPECT_TRUE(form->toggleBill->isChecked());
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, "Patient does not exist.");
    EXPECT_EQ(prompt.messages[0].flags, int(MsgBox::OKOnly) | int(MsgBox::Exclamation));
    EXPECT_EQ(value("SELECT SheetNumber || '/' || SheetLineNumber || '/' || BoundColumn || '/' || Client FROM MBills").toString(),
              QStringLiteral("%1/%2/1/UNKNOWN").arg(form->CurrentSheet()).arg(slot("09:00")));
    EXPECT_EQ(form->Bill->CurrentBillNumber, value("SELECT [Number] FROM MBills").toLongLong());
    EXPECT_EQ(form->Bill->CurrentPractitionerNumber, baker);
    // The appointment grid shows only the billed appointment, the bill grid its nine columns.
    EXPECT_TRUE(form->Bill->isVisible());
    EXPECT_TRUE(form->lblPatient->isVisible());
    EXPECT_EQ(form->lblPatient->text(), "Zed Nobody");
    EXPECT_FALSE(grid()->isEnabled());
    EXPECT_DOUBLE_EQ(grid()->Columns(1).Width, 0.9);
    EXPECT_DOUBLE_EQ(grid()->Columns(2).Width, 0.0);
    EXPECT_LT(grid()->height(), 4 * grid()->RowHeight());
    ASSERT_EQ(lines()->Cols(), 9);
    EXPECT_EQ(lines()->Columns(7).Caption, "Subtotal");

    // Released: the whole sheet again.
    form->toggleBill->click();
    EXPECT_FALSE(form->Bill->isVisible());
    EXPECT_TRUE(grid()->isEnabled());
    EXPECT_DOUBLE_EQ(grid()->Columns(1).Width, 0.45);
    QApplication::processEvents();
    EXPECT_GT(grid()->height(), 10 * grid()->RowHeight());

    // Opened again once the patient is a client: the same bill, with his code, no message.
    client("ZED", "Zed Nobody");
    prompt.messages.clear();
    pressBill(8, 1);
    EXPECT_TRUE(prompt.messages.isEmpty());
    EXPECT_EQ(count("SELECT COUNT(*) FROM MBills"), 1);
    EXPECT_EQ(value("SELECT Client FROM MBills").toString(), "ZED");
}

TEST_F(BillPanelScreenTest, ALinesAmountsFollowItsItemAndCode)
{
    open();
    book("09:00", "Smith");
    pressBill(8, 1);
    ASSERT_TRUE(form->toggleBill->isChecked());

    // A new line: on the patient's account, five zeros, Dr Baker's income account.
    form->Bill->cmdAddLine->click();
    EXPECT_EQ(cell(0, 2), "PP - Account");
    for (int c = 3; c <= 7; ++c) EXPECT_EQ(cell(0, c), "$0.00") << c;
    const QString account = env().GetSystemAccount(QStringLiteral("Operator_%1").arg(baker));
    EXPECT_FALSE(account.isEmpty());
    EXPECT_EQ(lines()->ColumnValue(8).toString(), account);

    // The item fills the line; the code decides the Subtotal; the amounts keep Fee = Medicare + Gap.
    billType(0, 0, "23");
    EXPECT_EQ(cell(0, 1), "Consultation");
    EXPECT_EQ(QStringList({cell(0, 3), cell(0, 4), cell(0, 5), cell(0, 6), cell(0, 7)}),
              QStringList({"$45.00", "$30.00", "$15.00", "$40.00", "$45.00"}));
    billType(0, 2, "BB - Medicare");
    EXPECT_EQ(cell(0, 7), "$30.00");
    billType(0, 4, "25.00");
    EXPECT_EQ(cell(0, 5), "$20.00");
    EXPECT_EQ(cell(0, 7), "$25.00");
    billType(0, 5, "10.00");
    EXPECT_EQ(cell(0, 3), "$35.00");
    EXPECT_EQ(cell(0, 7), "$25.00");
    billType(0, 2, "BB - Repat");
    EXPECT_EQ(cell(0, 7), "$40.00");
    billType(0, 6, "50.00"); // a veterans' amount is charged at once
    EXPECT_EQ(cell(0, 7), "$50.00");
    ASSERT_TRUE(lines()->Commit());
    EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.value(0).text.toStdString();
    EXPECT_EQ(value("SELECT BillNumber || '/' || ItemCode || '/' || BillCode || '/' || Total || '/' || Account FROM MBillLines")
                  .toString(),
              QStringLiteral("%1/23/BB - Repat/50.0/%2").arg(form->Bill->CurrentBillNumber).arg(account));

    // An item the schedule does not hold is refused in its cell.
    billType(0, 0, "99");
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, "The item code you have entered does not exist in the database.");
    EXPECT_EQ(prompt.messages[0].title, "Item");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);

    // A line without item and code: both messages, the cursor in the item column; releasing the
    // toggle keeps the panel open while the line stands.
    prompt.messages.clear();
    form->Bill->cmdAddLine->click();
    billType(1, 2, QString());
    prompt.answers = {MsgBox::Retry};
    form->toggleBill->click();
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_TRUE(prompt.messages[0].text.contains("You must specify a valid item code.\nBilling code cannot be empty."))
        << prompt.messages[0].text.toStdString();
    EXPECT_EQ(lines()->Col(), 0);
    EXPECT_TRUE(form->toggleBill->isChecked());
    EXPECT_TRUE(form->Bill->isVisible());
    prompt.answers = {MsgBox::Cancel};
    form->toggleBill->click();
    EXPECT_FALSE(form->Bill->isVisible());
    EXPECT_EQ(count("SELECT COUNT(*) FROM MBillLines"), 1);
}

TEST_F(BillPanelScreenTest, PostingGoesToTheDaysInvoicesAndShowsThem)
{
    open();
    book("09:00", "Smith");
    pressBill(8, 1);
    addLine(0, "BB - Medicare");
    addLine(1, "pp - gap");
    ASSERT_EQ(cell(1, 7), "$45.00");

    prompt.answers = {MsgBox::Yes};
    form->Bill->cmdPostInvoice->click();
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, "The bill was successfully posted to an invoice. Would you like to see the invoice now?");
    EXPECT_EQ(prompt.messages[0].title, "Posted");
    const qint64 invoice = value("SELECT InvoiceNumber FROM MBills WHERE Posted <> 0").toLongLong();
    const qint64 medicare = BillPosting::GetMedicareInvoice(db(), QDate(2026, 3, 20));
    EXPECT_EQ(form->Bill->CurrentBillInvoiceNumber, invoice);
    EXPECT_EQ(invoiceLines(medicare), QStringList({"Item 23 (Smith)|30", "Item 23 (Smith)|30"}));
    EXPECT_EQ(invoiceLines(invoice), QStringList({"Item 23|15"}));
    ASSERT_TRUE(form->InvoiceForm());
    EXPECT_TRUE(form->InvoiceForm()->isVisible());
    EXPECT_EQ(shownInvoice(), QString::number(invoice));
    EXPECT_TRUE(form->grab().save(testOutputDir() + "/frmTimesheet_bill.png"));

    // Closing the invoice screen while the book is open only hides it.
    QWidget* invoices = form->InvoiceForm();
    invoices->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(form->InvoiceForm(), invoices);
    EXPECT_FALSE(invoices->isVisible());

    // Posting again asks first: Cancel writes nothing.
    const QString before = snapshot();
    prompt.messages.clear();
    prompt.answers = {MsgBox::Cancel};
    form->Bill->cmdPostInvoice->click();
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].title, "Post to invoice");
    EXPECT_EQ(prompt.messages[0].flags, int(MsgBox::YesNoCancel) | int(MsgBox::Question));
    EXPECT_EQ(snapshot(), before);

    // A failing posting (no Medicare client) leaves everything as it was, the number too.
    env().SaveSetting("MedicareClient", "");
    prompt.messages.clear();
    prompt.answers = {MsgBox::Yes};
    form->Bill->cmdPostInvoice->click();
    ASSERT_EQ(prompt.messages.size(), 2);
    EXPECT_EQ(prompt.messages[1].text, "There was an error posting this bill to an invoice.\n\n"
                                       "[No client is set for Medicare bulk-bill invoices. Type the code of the client Medicare is billed as in "
                                       "\"Medicare client\" under Settings > Application > Business details.]");
    EXPECT_EQ(prompt.messages[1].title, "Error");
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(form->Bill->CurrentBillInvoiceNumber, invoice);

    // Re-posted with Yes after the line went to the patient's account: the same invoice number,
    // nothing of it left on the Medicare invoice.
    env().SaveSetting("MedicareClient", "MEDI");
    billType(0, 2, "PP - Account");
    prompt.messages.clear();
    prompt.answers = {MsgBox::Yes, MsgBox::No};
    form->Bill->cmdPostInvoice->click();
    ASSERT_EQ(prompt.messages.size(), 2);
    EXPECT_EQ(prompt.messages[1].title, "Posted");
    EXPECT_EQ(invoiceLines(invoice), QStringList({"Item 23|45", "Item 23|15"}));
    EXPECT_EQ(invoiceLines(medicare), QStringList({"Item 23 (Smith)|30"}));

    // A paid invoice is not re-created.
    Db::exec(db(), "INSERT INTO DInvoicePayments (InvoiceLineNumber, TransactionNumber, InvoiceNumber, Amount) "
                   "SELECT MIN(LineNumber), 1, InvoiceNumber, 5 FROM DInvoiceLines WHERE InvoiceNumber = ?",
             {invoice});
    const QString paid = snapshot();
    prompt.messages.clear();
    form->Bill->cmdPostInvoice->click();
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, BillPosting::PaidRefusal);
    EXPECT_EQ(snapshot(), paid);

    // "Show &invoices", "medicare": the day's Medicare invoice in the same screen.
    form->mnuMedicareInvoice->trigger();
    EXPECT_TRUE(invoices->isVisible());
    EXPECT_EQ(shownInvoice(), QString::number(medicare));
}

// The Billing cell takes a code of the list typed in any case, with blanks before or after it or
// not, and stores it as the list spells it. Each line's Subtotal is the benefit, the day's invoice
// of its payer gets that, and the patient's invoice only the gap of the "pp - gap" line. A code
// added to the list that the program gives no meaning to is stored the same way and posts nothing.
TEST_F(BillPanelScreenTest, ABulkBillCodeTypedInAnyCaseChargesThePayerTheBenefit)
{
    Db::exec(db(), "INSERT INTO MBillCodes (BillCode) VALUES ('Free visit')");
    struct Case {
        const char* typed;
        const char* listed;
        const char* subtotal;
        const char* invoices; // the invoice lines of the bill line: client and amount, in order
    } cases[] = {
        {"BB - Medicare", "BB - Medicare", "$30.00", "MEDI 30"},  {"bb - medicare", "BB - Medicare", "$30.00", "MEDI 30"},
        {"BB - MEDICARE", "BB - Medicare", "$30.00", "MEDI 30"},  {"BB - Medicare ", "BB - Medicare", "$30.00", "MEDI 30"},
        {" bb - medicare", "BB - Medicare", "$30.00", "MEDI 30"}, {"BB - Repat", "BB - Repat", "$40.00", "DVA 40"},
        {"bb - repat", "BB - Repat", "$40.00", "DVA 40"},         {"BB - REPAT", "BB - Repat", "$40.00", "DVA 40"},
        {"pp - gap", "pp - gap", "$45.00", "MEDI 30, SMITH 15"},  {"free visit ", "Free visit", "$45.00", ""},
    };
    open();
    book("09:00", "Smith");
    pressBill(8, 1);
    ASSERT_TRUE(form->toggleBill->isChecked());
    int row = 0;
    for (const Case& c : cases) {
        addLine(row, c.typed);
        EXPECT_EQ(cell(row, 2), QString(c.listed)) << '"' << c.typed << '"';
        EXPECT_EQ(cell(row, 7), QString(c.subtotal)) << '"' << c.typed << '"';
        ++row;
    }
    EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.value(0).text.toStdString();
    prompt.answers = {MsgBox::No};
    ASSERT_TRUE(UserInput::click(form->Bill->cmdPostInvoice));
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, BillPosting::PostedPatient);

    // Each line as stored, in the grid's order, and what it was posted as.
    QSqlQuery stored = Db::exec(db(), "SELECT LineNumber, BillCode FROM MBillLines ORDER BY LineNumber");
    for (const Case& c : cases) {
        ASSERT_TRUE(stored.next()) << c.typed;
        EXPECT_EQ(stored.value(1).toString(), QString(c.listed)) << '"' << c.typed << '"';
        EXPECT_EQ(InvoiceLinesOfBillLine(db(), stored.value(0).toLongLong()), QString(c.invoices)) << '"' << c.typed << '"';
    }
    EXPECT_EQ(invoiceLines(form->Bill->CurrentBillInvoiceNumber), QStringList({"Item 23|15"}));
}

// A billing code none of the list is, however close to one, is refused in its cell as an unknown
// item code is: one message, the user still in the cell with what was typed, nothing written.
TEST_F(BillPanelScreenTest, ABillingCodeNotInTheListIsRefusedInItsCell)
{
    open();
    book("09:00", "Smith");
    pressBill(8, 1);
    addLine(0, "PP - Account");
    ASSERT_TRUE(lines()->Commit());
    const QString before = storedLines();
    ASSERT_TRUE(before.contains("|PP - Account|"));
    for (const char* typed : {"BB-Medicare", "xyz"}) {
        SCOPED_TRACE(typed);
        prompt.messages.clear();
        billType(0, 2, typed);
        ASSERT_EQ(prompt.messages.size(), 1);
        EXPECT_EQ(prompt.messages[0].text, "The billing code you have entered does not exist in the database.");
        EXPECT_EQ(prompt.messages[0].title, "Billing");
        EXPECT_EQ(prompt.messages[0].flags, int(MsgBox::OKOnly) | int(MsgBox::Exclamation));
        EXPECT_EQ(lines()->Col(), 2);
        EXPECT_TRUE(lines()->core().isEditing());
        EXPECT_EQ(lines()->Text(), QString(typed));
        EXPECT_EQ(cell(0, 7), "$45.00");
        // Posting stops at it too, and tells it once.
        ASSERT_TRUE(UserInput::click(form->Bill->cmdPostInvoice));
        EXPECT_EQ(prompt.messages.size(), 2);
        EXPECT_EQ(storedLines(), before);
        EXPECT_EQ(count("SELECT COUNT(*) FROM DInvoiceLines"), 0);
        EXPECT_EQ(value("SELECT COALESCE(Posted, 0) FROM MBills").toInt(), 0);
        ASSERT_TRUE(QTest::qWaitFor([this] { return lines()->isAncestorOf(QApplication::focusWidget()); }, kPatienceMs));
        ASSERT_TRUE(UserInput::key(Qt::Key_Escape, Qt::NoModifier, lines()));
        EXPECT_EQ(lines()->Text(), "PP - Account");
    }
}

// An item code the schedule lacks ("99") or a billing code the list lacks ("xyz"), typed into a
// stored line that is then left each way the panel offers, with the program's own message window
// (which leaves no window active as it closes): the refusal is told once, and the way goes no
// further (no line added, deleted or posted, no other sheet, the book and its bill still open);
// nothing is written, and with the book in front again the user is in the cell, what was typed
// still there. The title bar's close box and Alt+F4 both reach the book as the window system's
// request to close it.
TEST_F(BillPanelScreenTest, AnUnknownItemOrBillingCodeIsToldOnceHoweverTheLineIsLeft)
{
    Timesheets::CreateTimesheet(db(), QDate(2026, 3, 19)); // the sheet the arrow goes back to
    open();
    ASSERT_EQ(form->CurrentDate(), QDate(2026, 3, 20));
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), kPatienceMs));
    book("09:00", "Smith");
    pressBill(8, 1);
    addLine(0, "PP - Account");
    ASSERT_TRUE(lines()->Commit());
    const qint64 sheet = form->CurrentSheet();
    const QString before = storedLines() + snapshot();
    QSignalSpy toggled(form->toggleBill, &QAbstractButton::toggled);

    QPushButton* const toggle = form->toggleBill;
    const auto byKey = [](QAbstractButton* button, Qt::Key k) { return [button, k] { return UserInput::accessKey(button, k); }; };
    const struct {
        const char* name;
        std::function<testing::AssertionResult()> leave;
    } ways[] = {
        {"Add line by Alt+L", byKey(form->Bill->cmdAddLine, Qt::Key_L)},
        {"Bill by Alt+B",
         [toggle] {
             // The toggle takes the focus first, then clicks a moment later (shown pressed until then).
             if (testing::AssertionResult pressed = UserInput::key(Qt::Key_B, Qt::AltModifier); !pressed) return pressed;
             return testing::AssertionResult(QTest::qWaitFor([toggle] { return !toggle->isDown(); }, kPatienceMs));
         }},
        {"Post to invoice by Alt+V", byKey(form->Bill->cmdPostInvoice, Qt::Key_V)},
        {"Delete line by Alt+E", byKey(form->Bill->cmdDeleteLine, Qt::Key_E)},
        {"the sheet's arrow", [this] { return UserInput::click(form->adoSource->cmdPrevious); }},
        {"the title bar's close box",
         [this] {
             ClientFormDrops::closeBox(form.get());
             return testing::AssertionSuccess();
         }},
        {"Alt+F4",
         [this] {
             ClientFormDrops::closeBox(form.get());
             return testing::AssertionSuccess();
         }},
        {"Bill clicked", [toggle] { return UserInput::click(toggle); }},
        {"Add line clicked", [this] { return UserInput::click(form->Bill->cmdAddLine); }},
    };
    const struct {
        int col;
        const char* typed;
        const char* refusal;
        const char* title;
    } refusals[] = {
        {0, "99", BillRules::UnknownItem, "Item"},
        {2, "xyz", BillRules::UnknownBillCode, "Billing"},
    };
    for (const auto& r : refusals) {
        for (const auto& way : ways) {
            SCOPED_TRACE(testing::Message() << '"' << r.typed << "\" typed, then " << way.name);
            ASSERT_TRUE(UserInput::clickCell(lines()->innerGrid(), 0, r.col));
            ASSERT_TRUE(UserInput::key(Qt::Key_A, Qt::ControlModifier, lines()));
            ASSERT_TRUE(UserInput::type(r.typed, lines()));
            {
                ProgramMessages messages(services, polls, QMessageBox::Ok);
                // A message told again while the first is still up is closed and counted.
                int again = 0;
                polls.whenever(
                    [] {
                        int shown = 0;
                        for (QWidget* w : QApplication::topLevelWidgets()) shown += qobject_cast<QMessageBox*>(w) && w->isVisible();
                        return shown > 1 ? QApplication::activeModalWidget() : nullptr;
                    },
                    [&again](QWidget* box) {
                        ++again;
                        box->close();
                    });
                ASSERT_TRUE(way.leave());
                QApplication::processEvents();
                EXPECT_EQ(again, 0) << "told again while the first message was up";
                ASSERT_EQ(messages.messages.size(), 1) << messages.messages.value(1).text.toStdString();
                EXPECT_EQ(messages.messages[0].text, QString::fromLatin1(r.refusal));
                EXPECT_EQ(messages.messages[0].title, r.title);
                EXPECT_EQ(messages.opened, QStringList()) << "the way went on";
            }
            EXPECT_TRUE(form->isVisible()) << "the book closed";
            EXPECT_EQ(form->CurrentSheet(), sheet);
            EXPECT_TRUE(toggle->isChecked());
            EXPECT_TRUE(form->Bill->isVisible());
            EXPECT_EQ(lines()->Recordset()->RecordCount(), 1);
            EXPECT_FALSE(lines()->core().isNewRow());
            EXPECT_EQ(storedLines() + snapshot(), before) << "written";
            ASSERT_TRUE(ClientFormDrops::toFront(form.get()));
            EXPECT_TRUE(QTest::qWaitFor([this] { return lines()->isAncestorOf(QApplication::focusWidget()); }, kPatienceMs))
                << "the focus is in " << UserInput::describe(QApplication::focusWidget()).toStdString();
            EXPECT_TRUE(lines()->core().isEditing());
            EXPECT_EQ(lines()->Col(), r.col);
            EXPECT_EQ(lines()->Text(), QString(r.typed));
            // Esc gives the cell back what it holds.
            ASSERT_TRUE(UserInput::key(Qt::Key_Escape, Qt::NoModifier, lines()));
            EXPECT_EQ(lines()->Text(), r.col == 0 ? "23" : "PP - Account");
        }
    }
    EXPECT_TRUE(toggled.isEmpty()) << "the bill toggled";
    EXPECT_TRUE(prompt.messages.isEmpty()) << "told late: " << prompt.messages.value(0).text.toStdString();
    EXPECT_EQ(storedLines() + snapshot(), before);
}

// A line an earlier build stored under "bb - medicare" with the whole fee as its Total: posting
// charges Medicare the benefit, 30.00, not 45.00. Editing another cell of it refuses nothing, and
// the line keeps the code it holds.
TEST_F(BillPanelScreenTest, AnEarlierLineUnderABulkBillCodeInAnotherCasePostsTheBenefit)
{
    const qint64 line = billWithEarlierLines({{"bb - medicare", 45}}).value(0);
    ASSERT_TRUE(form->Bill->isVisible());
    ASSERT_EQ(cell(0, 2), "bb - medicare");
    ASSERT_EQ(cell(0, 7), "$45.00");

    prompt.answers = {MsgBox::No};
    ASSERT_TRUE(UserInput::click(form->Bill->cmdPostInvoice));
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, BillPosting::PostedMedicare);
    EXPECT_EQ(InvoiceLinesOfBillLine(db(), line), "MEDI 30");
    EXPECT_EQ(invoiceLines(BillPosting::GetMedicareInvoice(db(), QDate(2026, 3, 20))), QStringList({"Item 23 (Smith)|30"}));

    prompt.messages.clear();
    billType(0, 6, "41.00");
    ASSERT_TRUE(lines()->Commit());
    EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.value(0).text.toStdString();
    EXPECT_EQ(value("SELECT BillCode || '|' || Repat FROM MBillLines WHERE LineNumber = ?", {line}).toString(), "bb - medicare|41.0");
}
// A Subtotal typed on a line is what the line posts, as the bill shows it: on "BB - Medicare" (item
// 23, and with its Medicare amount made 0.00), on "BB - Repat" and on "PP - Account". Lines an
// earlier build stored as "bb - medicare" and "BB - Medicare " with the whole fee as their Total
// post the benefit, 30.00. The day's invoices, the Daybook and the practitioner income report all
// say the same.
TEST_F(BillPanelScreenTest, ATypedSubtotalIsWhatTheLinePosts)
{
    billWithEarlierLines({{"bb - medicare", 45}, {"BB - Medicare ", 45}});
    ASSERT_TRUE(form->Bill->isVisible());
    ASSERT_EQ(cell(1, 7), "$45.00");

    struct Case {
        const char* code;
        const char* medicare; // typed into the Medicare cell first, when given
        const char* typed;    // the Subtotal typed
    } typed[] = {{"BB - Medicare", nullptr, "35.00"}, {"BB - Repat", nullptr, "38.00"}, {"BB - Medicare", "0.00", "45.00"},
                 {"PP - Account", nullptr, "40.00"}};
    int row = 2;
    for (const Case& c : typed) {
        addLine(row, c.code);
        if (c.medicare) billType(row, 4, c.medicare);
        billType(row, 7, c.typed);
        EXPECT_EQ(cell(row, 7), QStringLiteral("$") + c.typed) << c.code;
        ++row;
    }
    {
        ProgramMessages messages(services, polls, QMessageBox::No);
        ASSERT_TRUE(UserInput::click(form->Bill->cmdPostInvoice));
        ASSERT_EQ(messages.messages.size(), 1);
        EXPECT_EQ(messages.messages[0].text, BillPosting::PostedPatient);
    }

    // Each line's invoice line, in the bill's order.
    const QStringList posted{"MEDI 30", "MEDI 30", "MEDI 35", "DVA 38", "MEDI 45", "SMITH 40"};
    QStringList got;
    QSqlQuery q = Db::exec(db(), "SELECT LineNumber FROM MBillLines ORDER BY LineNumber");
    while (q.next()) got << InvoiceLinesOfBillLine(db(), q.value(0).toLongLong());
    EXPECT_EQ(got, posted);

    ReportParameters p;
    p.set("StartDate", "20/03/2026");
    p.set("EndDate", "20/03/2026");
    p.set("Detail", 1);
    QList<double> income;
    const ReportModel report = services.reportBuilders.find("MedicalBilling")->Build(p, db());
    ASSERT_FALSE(report.sections.isEmpty());
    for (const Report::Row& r : report.sections.first().rows)
        if (r.style == Report::Style::Detail) income << r.cells.last().toDouble();
    EXPECT_EQ(income, QList<double>({30, 30, 35, 38, 45, 40}));
    // The Daybook's line of the bill: Billing, Account, Medicare and Vet Affairs.
    const ReportModel daybook = services.reportBuilders.find("Daybook")->Build(p, db());
    ASSERT_FALSE(daybook.sections.first().rows.isEmpty());
    const QVariantList& cells = daybook.sections.first().rows.first().cells;
    EXPECT_EQ(QStringLiteral("%1|%2|%3|%4").arg(cells[1].toDouble()).arg(cells[5].toDouble()).arg(cells[6].toDouble())
                  .arg(cells[7].toDouble()),
              "218|40|140|38");
}

// A line an earlier build stored under a code that is in no list ("BB-Medicare") is billed to no
// one, and the message that ends the posting names it: alone on the bill, with nothing posted, and
// beside a "PP - Account" line, which is billed. With a code of the list chosen, posting again
// bills it, and nothing is named.
TEST_F(BillPanelScreenTest, ALineWhoseCodeIsInNoListIsNamedWhenPosted)
{
    const qint64 stray = billWithEarlierLines({{"BB-Medicare", 45}}).value(0);
    const qint64 bill = form->Bill->CurrentBillNumber;
    ASSERT_TRUE(form->Bill->isVisible());
    ASSERT_EQ(cell(0, 2), "BB-Medicare");
    const QString named = "These lines were billed to no one, because their billing code is not in the list:\n"
                          "Item 23, billing code \"BB-Medicare\"\n"
                          "Choose a billing code from the list for each of them and post the bill again.";
    const QString repost = BillPosting::RepostQuestion;
    const QString posted = BillPosting::PostedPatient;
    struct Step {
        const char* name;
        std::function<void()> before;
        QStringList told;
        const char* strayPosted;
    } steps[] = {
        {"the line alone", [] {}, {named}, ""},
        {"beside a patient's line", [this] { addLine(1, "PP - Account"); }, {repost, named + "\n\n" + posted}, ""},
        {"its code chosen from the list",
         [this] {
             billType(0, 2, "bb - medicare");
             EXPECT_EQ(cell(0, 2), "BB - Medicare");
         },
         {repost, posted}, "MEDI 30"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.before();
        {
            ProgramMessages messages(services, polls, QMessageBox::Yes);
            ASSERT_TRUE(UserInput::click(form->Bill->cmdPostInvoice));
            QStringList told;
            for (const ProgramMessages::Message& m : messages.messages) told << m.text;
            EXPECT_EQ(told, step.told);
            EXPECT_EQ(messages.messages.value(step.told.size() - 1).title, "Posted");
        }
        EXPECT_TRUE(BillPosting::IsPosted(db(), bill));
        EXPECT_EQ(InvoiceLinesOfBillLine(db(), stray), QString(step.strayPosted));
        // Yes to the success question shows the patient's invoice; the user closes it and goes
        // back to the book.
        if (step.told.last().endsWith(posted)) {
            EXPECT_EQ(invoiceLines(form->Bill->CurrentBillInvoiceNumber), QStringList({"Item 23|45"}));
            ASSERT_TRUE(form->InvoiceForm() && form->InvoiceForm()->isVisible());
            EXPECT_EQ(shownInvoice(), QString::number(form->Bill->CurrentBillInvoiceNumber));
            form->InvoiceForm()->close();
        }
        ASSERT_TRUE(ClientFormDrops::toFront(form.get()));
    }
}

// A bill whose lines all go to Medicare makes no invoice of the patient's and keeps no number:
// "Show invoice" and the re-post question's No open the day's Medicare invoice, and re-posting
// replaces its line there.
TEST_F(BillPanelScreenTest, ABillOfBulkBillLinesOnlyShowsTheDaysInvoice)
{
    open();
    book("09:00", "Smith");
    pressBill(8, 1);
    addLine(0, "BB - Medicare");
    prompt.answers = {MsgBox::No};
    form->Bill->cmdPostInvoice->click();
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, BillPosting::PostedMedicare);
    EXPECT_EQ(form->Bill->CurrentBillInvoiceNumber, 0);
    EXPECT_EQ(value("SELECT InvoiceNumber || '/' || Posted FROM MBills").toString(), "0/1");
    EXPECT_EQ(value("SELECT group_concat(Client) FROM DInvoices").toString(), "MEDI");
    const qint64 medicare = value("SELECT [Number] FROM DInvoices WHERE Client = 'MEDI'").toLongLong();

    form->Bill->cmdShowInvoice->click();
    EXPECT_TRUE(form->InvoiceForm()->isVisible());
    EXPECT_EQ(shownInvoice(), QString::number(medicare));
    form->InvoiceForm()->close();

    for (const int answer : {int(MsgBox::No), int(MsgBox::Yes)}) {
        prompt.messages.clear();
        prompt.answers = {answer, MsgBox::No};
        form->Bill->cmdPostInvoice->click();
        ASSERT_GE(prompt.messages.size(), 1) << answer;
        EXPECT_EQ(prompt.messages[0].text, BillPosting::RepostQuestion) << answer;
        EXPECT_EQ(invoiceLines(medicare), QStringList({"Item 23 (Smith)|30"})) << answer;
        EXPECT_EQ(value("SELECT COUNT(*) FROM DInvoices").toInt(), 1) << answer;
    }
    EXPECT_EQ(shownInvoice(), QString::number(medicare));
}

// The bill is open here while another user posts it: posting here says so and asks the re-post
// question about that user's invoice (No shows it), and once that invoice is paid refuses as for
// any paid invoice. No second invoice is ever made.
TEST_F(BillPanelScreenTest, ABillAnotherUserPostedMeanwhileIsAskedAboutWithTheirInvoice)
{
    open();
    book("09:00", "Smith");
    pressBill(8, 1);
    addLine(0, "PP - Account");
    ASSERT_EQ(form->Bill->CurrentBillInvoiceNumber, 0);
    ASSERT_TRUE(lines()->Commit());
    const qint64 bill = form->Bill->CurrentBillNumber;
    const BillPosting::Result other = BillPosting::Post(db(), bill, 0, QDate(2026, 3, 20)); // the other user
    ASSERT_TRUE(other.Ok) << other.Error.toStdString();

    prompt.answers = {MsgBox::OK, MsgBox::No};
    form->Bill->cmdPostInvoice->click();
    ASSERT_EQ(prompt.messages.size(), 2);
    EXPECT_EQ(prompt.messages[0].text,
              QStringLiteral("Another user has posted this bill to invoice %1 in the meantime.").arg(other.InvoiceNumber));
    EXPECT_EQ(prompt.messages[0].title, "Post to invoice");
    EXPECT_EQ(prompt.messages[1].text, BillPosting::RepostQuestion);
    EXPECT_EQ(form->Bill->CurrentBillInvoiceNumber, other.InvoiceNumber);
    EXPECT_EQ(shownInvoice(), QString::number(other.InvoiceNumber));
    EXPECT_EQ(invoiceLines(other.InvoiceNumber), QStringList({"Item 23|45"}));
    EXPECT_EQ(value("SELECT COUNT(*) FROM DInvoices WHERE Client = 'SMITH'").toInt(), 1);

    // Once more from a panel that has not seen the posting, the invoice now paid.
    Db::exec(db(),
             "INSERT INTO DInvoicePayments (InvoiceLineNumber, TransactionNumber, InvoiceNumber, Amount) "
             "SELECT MIN(LineNumber), 1, InvoiceNumber, 5 FROM DInvoiceLines WHERE InvoiceNumber = ?",
             {other.InvoiceNumber});
    const QString paid = snapshot();
    form->Bill->CurrentBillInvoiceNumber = 0;
    prompt.messages.clear();
    prompt.answers = {MsgBox::OK};
    form->Bill->cmdPostInvoice->click();
    ASSERT_EQ(prompt.messages.size(), 2);
    EXPECT_TRUE(prompt.messages[0].text.startsWith("Another user has posted this bill"));
    EXPECT_EQ(prompt.messages[1].text, BillPosting::PaidRefusal);
    EXPECT_EQ(snapshot(), paid);
    EXPECT_EQ(value("SELECT COUNT(*) FROM DInvoices WHERE Client = 'SMITH'").toInt(), 1);
}

TEST_F(BillPanelScreenTest, DeletingALineTakesItsBulkBillLineUnlessPaid)
{
    open();
    book("09:00", "Smith");
    pressBill(8, 1);
    addLine(0, "BB - Medicare");
    addLine(1, "BB - Medicare");
    prompt.answers = {MsgBox::No};
    form->Bill->cmdPostInvoice->click();
    const qint64 medicare = BillPosting::GetMedicareInvoice(db(), QDate(2026, 3, 20));
    ASSERT_EQ(invoiceLines(medicare).size(), 2);

    prompt.messages.clear();
    lines()->setRow(0);
    form->Bill->cmdDeleteLine->click();
    EXPECT_TRUE(prompt.messages.isEmpty()); // asks nothing
    EXPECT_EQ(count("SELECT COUNT(*) FROM MBillLines"), 1);
    EXPECT_EQ(invoiceLines(medicare).size(), 1);

    Db::exec(db(), "INSERT INTO DInvoicePayments (InvoiceLineNumber, TransactionNumber, InvoiceNumber, Amount) "
                   "SELECT LineNumber, 1, InvoiceNumber, 5 FROM DInvoiceLines WHERE InvoiceNumber = ?",
             {medicare});
    lines()->setRow(0);
    form->Bill->cmdDeleteLine->click();
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, BillPosting::LinePaidRefusal);
    EXPECT_EQ(count("SELECT COUNT(*) FROM MBillLines"), 1);
    EXPECT_EQ(invoiceLines(medicare).size(), 1);
}

// A bill without lines cannot be posted: nothing is written, and having no invoice yet the next
// attempt asks no re-post question either.
TEST_F(BillPanelScreenTest, ABillWithoutLinesIsNotPosted)
{
    open();
    book("09:00", "Smith");
    pressBill(8, 1);
    const QString before = snapshot();
    for (int attempt = 0; attempt < 2; ++attempt) {
        prompt.messages.clear();
        form->Bill->cmdPostInvoice->click();
        ASSERT_EQ(prompt.messages.size(), 1) << attempt;
        EXPECT_EQ(prompt.messages[0].title, "Error");
        EXPECT_TRUE(prompt.messages[0].text.startsWith("There was an error posting this bill to an invoice.\n\n["));
        EXPECT_EQ(form->Bill->CurrentBillInvoiceNumber, 0);
        EXPECT_EQ(snapshot(), before);
    }
    // "Show invoice" on a bill without lines does nothing.
    form->Bill->cmdShowInvoice->click();
    EXPECT_FALSE(form->InvoiceForm()->isVisible());
}

// The pickers of the bill grid: the fee items and the billing codes, each filling its line.
TEST_F(BillPanelScreenTest, ThePickersFillTheLine)
{
    open();
    book("09:00", "Smith");
    pressBill(8, 1);
    form->Bill->cmdAddLine->click();
    ASSERT_TRUE(GridClicks::dropDownCell(lines(), 0, 0));
    EXPECT_EQ(form->Picker->Tag(), "bill");
    EXPECT_EQ(form->Picker->Action(), PickerValue::Prices);
    form->Picker->setValue("23");
    form->Bill->Picker_Change();
    EXPECT_EQ(cell(0, 1), "Consultation");
    EXPECT_EQ(cell(0, 7), "$45.00");
    form->Picker->Dismiss();
    ASSERT_TRUE(GridClicks::dropDownCell(lines(), 0, 2));
    EXPECT_EQ(form->Picker->Action(), PickerValue::CustomQuery);
    form->Picker->setValue("BB - Repat");
    form->Bill->Picker_Change();
    EXPECT_EQ(cell(0, 7), "$40.00");
    form->Picker->Dismiss();
}

// The item and billing lists of a bill line open just under their cell, each time in the same
// place, and take Down, Up and Return; an empty bill's blank row takes a click as "Add line"; the
// billing cell shows its whole code.
TEST_F(BillPanelScreenTest, TheListsOpenUnderTheirCellAndTakeTheKeys)
{
    Db::exec(db(), "INSERT INTO MPrices (ItemCode, Description, Fee, Medicare, Gap, Repat) VALUES ('36', 'Long consultation', 80, 60, 20, 70)");
    open();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), kPatienceMs));
    book("09:00", "Smith");
    pressBill(8, 1);
    ASSERT_TRUE(form->Bill->isVisible());
    ASSERT_TRUE(lines()->core().HasBlankRow());
    ASSERT_TRUE(UserInput::clickCell(lines()->innerGrid(), 0, 3));
    ASSERT_TRUE(lines()->core().isNewRow()) << "a click in the blank row adds a line";
    EXPECT_EQ(cell(0, 2), "PP - Account");

    frmPicker* picker = form->Picker;
    const struct {
        int col;
        QList<Qt::Key> keys;
        const char* picked;  // the cell once Return closes the list
        const char* other;   // another cell of the line, and what it shows then
        int otherCol;
    } cases[] = {
        {0, {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up}, "23", "Consultation", 1},
        {2, {Qt::Key_Up, Qt::Key_Up, Qt::Key_Down}, "BB - Repat", "$40.00", 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.col);
        QRect first;
        for (int time = 0; time < 2; ++time) {
            ASSERT_TRUE(GridClicks::dropDownCell(lines(), 0, c.col));
            ASSERT_TRUE(picker->isVisible());
            const QRect cellRect = GridClicks::cellRect(lines(), 0, c.col);
            const QRect onScreen(lines()->innerGrid()->viewport()->mapToGlobal(cellRect.topLeft()), cellRect.size());
            const QRect at = picker->geometry();
            // Its left edge on the cell's, unless that would run it past the screen's right edge.
            const QRect area = picker->screen()->availableGeometry();
            const int left = onScreen.left() + at.width() > area.right() ? area.right() - at.width() : onScreen.left();
            EXPECT_NEAR(at.left(), left, 2) << "list at " << at.left() << ", cell at " << onScreen.left();
            EXPECT_TRUE(std::abs(at.top() - (onScreen.bottom() + 1)) <= 2 || std::abs(at.bottom() - (onScreen.top() - 1)) <= 2)
                << "list from " << at.top() << " to " << at.bottom() << ", cell from " << onScreen.top() << " to "
                << onScreen.bottom();
            if (time == 0) {
                first = at;
                EXPECT_TRUE(GridClicks::withPopup(form.get(), picker)
                                .save(testOutputDir() + QStringLiteral("/frmTimesheet_bill_list_%1.png").arg(c.col)));
                ASSERT_TRUE(UserInput::key(Qt::Key_Escape));
                EXPECT_FALSE(picker->isVisible());
            } else {
                EXPECT_EQ(at, first) << "the second time in the same place";
            }
        }
        for (Qt::Key k : c.keys) ASSERT_TRUE(UserInput::key(k));
        ASSERT_TRUE(UserInput::key(Qt::Key_Return));
        EXPECT_FALSE(picker->isVisible());
        EXPECT_EQ(vb::Text(lines()->ColumnValue(c.col)), QLatin1String(c.picked));
        EXPECT_EQ(cell(0, c.otherCol), QLatin1String(c.other));
    }
    ASSERT_TRUE(lines()->Commit());
    EXPECT_EQ(value("SELECT ItemCode || '|' || BillCode FROM MBillLines").toString(), "23|BB - Repat");
    EXPECT_DOUBLE_EQ(value("SELECT Total FROM MBillLines").toDouble(), 40);

    // The billing code is shown whole, in the cell and in its open editor.
    ASSERT_TRUE(UserInput::clickCell(lines()->innerGrid(), 0, 2));
    QLineEdit* editor = nullptr;
    for (QLineEdit* e : lines()->findChildren<QLineEdit*>())
        if (e->isVisible() && e->text() == "BB - Repat") editor = e;
    ASSERT_NE(editor, nullptr);
    const int room = editor->contentsRect().width() - editor->textMargins().left() - editor->textMargins().right() - 4;
    EXPECT_LE(editor->fontMetrics().horizontalAdvance("BB - Repat"), room);
    EXPECT_LE(editor->fontMetrics().horizontalAdvance("PP - Account"), room);
    EXPECT_TRUE(form->grab().save(testOutputDir() + "/frmTimesheet_bill_codes.png"));
}

// A new line's list of items opened and closed by its drop button without a choice leaves the
// line without an item (the first list the program shows).
TEST_F(BillPanelScreenTest, AnItemListClosedWithoutAChoiceLeavesTheLineEmpty)
{
    DropPicker();
    open();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), kPatienceMs));
    book("09:00", "Smith");
    pressBill(8, 1);
    ASSERT_TRUE(UserInput::clickCell(lines()->innerGrid(), 0, 3));
    ASSERT_TRUE(lines()->core().isNewRow());
    ASSERT_TRUE(GridClicks::dropDownCell(lines(), 0, 0));
    frmPicker* picker = form->Picker;
    ASSERT_TRUE(picker->isVisible());
    ASSERT_TRUE(keysGoInto(picker));
    QWidget* button = GridClicks::dropDownButton(lines());
    ASSERT_NE(button, nullptr);
    UserInput::clickPast(picker, button, button->rect().center());
    EXPECT_FALSE(picker->isVisible());
    EXPECT_EQ(vb::Text(lines()->ColumnValue(0)), "");
    EXPECT_EQ(cell(0, 1), "");
    EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.value(0).text.toStdString();
}

// Page 1 of the memorandum of fees and of the practitioner income report of the day.
TEST_F(BillPanelScreenTest, TheFeeReportsPrint)
{
    open();
    book("09:00", "Smith");
    pressBill(8, 1);
    addLine(0, "BB - Medicare");
    addLine(1, "pp - gap");
    prompt.answers = {MsgBox::No};
    form->Bill->cmdPostInvoice->click();
    const qint64 invoice = value("SELECT InvoiceNumber FROM MBills").toLongLong();

    struct Case {
        const char* report;
        QList<std::pair<const char*, QVariant>> parameters;
        const char* shown;
    };
    const Case cases[] = {
        {"MedicalInvoice", {{"Spec", "D"}, {"Number", invoice}, {"Balance", false}}, "$15.00"},
        {"MedicalBilling", {{"StartDate", "20/03/2026"}, {"EndDate", "20/03/2026"}, {"Detail", 1}}, "$75.00"},
    };
    for (const Case& c : cases) {
        ReportParameters p;
        for (const auto& [name, v] : c.parameters) p.set(name, v);
        const ReportModel m = services.reportBuilders.find(c.report)->Build(p, db());
        const RenderedReport page = ReportRenderer::Render(c.report, m, ReportRenderer::OptionsFor(db(), p, QDate(2026, 3, 20)));
        EXPECT_TRUE(page.wholeHtml().contains(c.shown)) << c.report;
        EXPECT_TRUE(ReportPainter(page, QDate(2026, 3, 20)).PageImage(0, 80).save(testOutputDir() + "/" + c.report + "-page1.png"));
    }
}

// Another day closes the open bill first; a line that cannot be saved keeps the book where it is.
TEST_F(BillPanelScreenTest, AnotherDayClosesTheBillFirst)
{
    open();
    const qint64 today = form->CurrentSheet();
    book("09:00", "Smith");
    pressBill(8, 1);
    form->Bill->cmdAddLine->click();
    billType(0, 2, QString());
    prompt.answers = {MsgBox::Retry};
    form->ShowDateSheet(QDate(2026, 3, 18));
    EXPECT_EQ(form->CurrentSheet(), today);
    EXPECT_TRUE(form->Bill->isVisible());

    billType(0, 0, "23");
    billType(0, 2, "PP - Account");
    form->ShowDateSheet(QDate(2026, 3, 18));
    EXPECT_EQ(form->CurrentDate(), QDate(2026, 3, 18));
    EXPECT_FALSE(form->toggleBill->isChecked());
    EXPECT_FALSE(form->Bill->isVisible());
    EXPECT_TRUE(grid()->isEnabled());
    EXPECT_EQ(count("SELECT COUNT(*) FROM MBillLines"), 1);
}

// "&Delete line" on an invoice line posted from a patient bill asks first, naming the bill; a
// deleted line leaves the bill not posted, so that posting it again asks nothing and writes the
// line back.
TEST_F(BillPanelScreenTest, AnInvoiceLineFromABillIsDeletedAfterAQuestionAndTheBillPostsAgain)
{
    open();
    book("09:00", "Smith");
    pressBill(8, 1);
    addLine(0, "pp - gap");
    prompt.answers = {MsgBox::Yes};
    form->Bill->cmdPostInvoice->click();
    const qint64 invoice = value("SELECT InvoiceNumber FROM MBills WHERE Posted <> 0").toLongLong();
    ASSERT_EQ(invoiceLines(invoice), QStringList({"Item 23|15"}));
    auto* invoices = qobject_cast<frmInvoices*>(form->InvoiceForm());
    ASSERT_TRUE(invoices && invoices->isVisible());
    invoices->activateWindow();

    QTableView* grid = invoices->dgLines->innerGrid();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 1)).center());
    prompt.messages.clear();
    prompt.answers = {MsgBox::No};
    invoices->cmdDeleteLine->click();
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].text, QString("This line was posted from bill %1 of Smith of 20/03/2026. Deleting it shows the bill "
                                               "as not posted, so that it can be posted again. Delete the line ?..")
                                           .arg(value("SELECT [Number] FROM MBills").toLongLong()));
    EXPECT_EQ(prompt.messages[0].title, "Confirmation");
    EXPECT_EQ(prompt.messages[0].flags, int(MsgBox::YesNo) | int(MsgBox::Question) | int(MsgBox::DefaultButton2));
    EXPECT_EQ(invoiceLines(invoice).size(), 1) << "No keeps the line";
    EXPECT_EQ(value("SELECT Posted FROM MBills").toInt(), 1);

    prompt.answers = {MsgBox::Yes};
    invoices->cmdDeleteLine->click();
    EXPECT_TRUE(invoiceLines(invoice).isEmpty());
    EXPECT_EQ(value("SELECT Posted FROM MBills").toInt(), 0) << "the bill shows as not posted";
    EXPECT_EQ(value("SELECT InvoiceNumber FROM MBills").toLongLong(), invoice);

    // Posted again: no re-post question, the line back on the same invoice.
    prompt.messages.clear();
    prompt.answers = {MsgBox::No};
    form->Bill->cmdPostInvoice->click();
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0].title, "Posted");
    EXPECT_EQ(invoiceLines(invoice), QStringList({"Item 23|15"}));
    EXPECT_EQ(value("SELECT Posted FROM MBills").toInt(), 1);
}

// The calendar moved with its keys to look ahead leaves the sheet where it was, and the bill of an
// appointment on the sheet shown is posted on that sheet's day, its day's Medicare invoice too.
TEST_F(BillPanelScreenTest, ABillIsPostedOnTheDayOfTheSheetShownNotTheCalendarsSelection)
{
    open();
    ASSERT_EQ(form->CurrentDate(), QDate(2026, 3, 20));
    book("09:00", "Smith");
    pressBill(8, 1);
    addLine(0, "BB - Medicare");
    addLine(1, "pp - gap");

    // A click on the day shown, then two weeks ahead by the arrow keys: into the next quarter.
    QAbstractItemView* days = form->calDate->findChild<QAbstractItemView*>();
    ASSERT_TRUE(days);
    QModelIndex shown;
    for (int r = 0; r < days->model()->rowCount() && !shown.isValid(); ++r)
        for (int c = 0; c < days->model()->columnCount(); ++c)
            if (days->selectionModel()->isSelected(days->model()->index(r, c))) shown = days->model()->index(r, c);
    ASSERT_TRUE(shown.isValid());
    ASSERT_TRUE(UserInput::clickCell(days, shown.row(), shown.column()));
    ASSERT_TRUE(UserInput::key(Qt::Key_Down));
    ASSERT_TRUE(UserInput::key(Qt::Key_Down));
    ASSERT_EQ(form->calDate->selectedDate(), QDate(2026, 4, 3));
    EXPECT_EQ(form->CurrentDate(), QDate(2026, 3, 20)) << "the keys only look ahead";
    EXPECT_TRUE(form->Bill->isVisible());

    prompt.answers = {MsgBox::No};
    ASSERT_TRUE(UserInput::click(form->Bill->cmdPostInvoice));
    const qint64 invoice = value("SELECT InvoiceNumber FROM MBills WHERE Posted <> 0").toLongLong();
    ASSERT_NE(invoice, 0);
    EXPECT_EQ(value("SELECT [Date] FROM DInvoices WHERE [Number] = ?", {invoice}).toString(), "2026-03-20");
    const qint64 medicare = BillPosting::GetMedicareInvoice(db(), QDate(2026, 3, 20));
    EXPECT_EQ(invoiceLines(medicare), QStringList({"Item 23 (Smith)|30", "Item 23 (Smith)|30"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM DInvoices WHERE [Date] <> '2026-03-20'"), 0);
}
