/*
 * Checks the debit and credit view that a WindowRegistry makes by name, filled from postings that
 * SetUp writes: a cashbook row on 4100 and a line on 3100. open() sets TransactionType before
 * transaction, because the number is read by the type set at that moment. cells() flattens the
 * first four columns of each top-level row into "a|b|c|d". The tests cover the header, cell text
 * and alignment, column shares on resize, closing by Enter, and the order of the two properties.
 */
#include "core/PostingsFixture.h"
#include "Patience.h"
#include "TestPaths.h"

#include "accounts/screens/RegisterAccounts.h"
#include "accounts/screens/frmDebitCredit.h"
#include "platform/widgets/WindowRegistry.h"

#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

// The debit and credit view made by name as its callers make it, filled from the data file.
class DebitCreditScreenTest : public PostingsFixture {
protected:
    void SetUp() override
    {
        PostingsFixture::SetUp();
        // The registry is handed to the services, so it can make views by name. The clock is fixed
        // so every run sees the same time.
        services.windows = &registry;
        services.clock = [] { return QDateTime(QDate(2026, 12, 12), QTime(18, 0)); };
        RegisterAccounts();
        rule("4100", "1100", "4100", "C");
        row(1, "4100", 1234.5, true);
        rule("3100", "3100", "3100", "D");
        line("D", 1, "3100", 110, 110);
    }
    frmDebitCredit* open(const QString& type, qint64 number)
    {
        auto* view = qobject_cast<frmDebitCredit*>(registry.create("frmDebitCredit"));
        EXPECT_NE(view, nullptr);
        // A null type is left unset, so the number is read as a cashbook row.
        if (!type.isNull()) view->setProperty("TransactionType", type);
        view->setProperty("transaction", number);
        return view;
    }
    static QStringList cells(QTreeWidget* list)
    {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QStringList row;
            // Only the four shown columns are compared.
            for (int c = 0; c < 4; ++c) row << list->topLevelItem(i)->text(c);
            out << row.join('|');
        }
        return out;
    }
    WindowRegistry registry;
};

TEST_F(DebitCreditScreenTest, ListsThePostingsOfACashbookRow)
{
    // The QPointer becomes null once the view is deleted, which the Enter check waits for.
    QPointer<frmDebitCredit> view = open(QString(), 1);
    EXPECT_EQ(view->windowTitle(), "Debits and Credits");
    EXPECT_EQ(view->LabelResult->text(), "This transaction resulted in the following changes in the system:");
    QTreeWidgetItem* header = view->Lines->headerItem();
    EXPECT_EQ(QStringList({header->text(0), header->text(1), header->text(2), header->text(3)}),
        QStringList({"Account", "Debit", "Credit", "Transaction"}));
    EXPECT_EQ(cells(view->Lines),
        QStringList({"P/L (4100) Stationery|$1,122.27| |accrual", "B/S (1100) Bank| |$1,234.50|accrual",
            "B/S (2100) GST paid|$112.23| |accrual"}));
    QTreeWidgetItem* first = view->Lines->topLevelItem(0);
    EXPECT_EQ(first->textAlignment(0) & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    EXPECT_EQ(first->textAlignment(1) & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(first->textAlignment(2) & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(first->textAlignment(3) & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);

    view->show();
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view, kPatienceMs));
    EXPECT_TRUE(view->cmdOK->hasFocus());

    // Every resize shares the list's width less 24 pixels out again.
    for (int width : {620, 900}) {
        view->resize(width, 300);
        // The list takes the window's new width, and its columns follow.
        EXPECT_TRUE(QTest::qWaitFor([&] { return view->Lines->columnWidth(0) == int((view->Lines->width() - 24) * 0.48); },
                                    kPatienceMs))
            << width;
        const int w = view->Lines->width() - 24;
        EXPECT_EQ(view->Lines->columnWidth(0), int(w * 0.48)) << width;
        EXPECT_EQ(view->Lines->columnWidth(1), int(w * 0.2)) << width;
        EXPECT_EQ(view->Lines->columnWidth(2), int(w * 0.2)) << width;
        EXPECT_EQ(view->Lines->columnWidth(3), int(w * 0.12)) << width;
    }
    view->resize(620, 260);
    // A short wait lets the last resize paint before the grab.
    QTest::qWait(10);
    EXPECT_TRUE(view->grab().save(QDir(testOutputDir()).filePath("frmDebitCredit.png")));

    // Enter presses OK, which unloads the window.
    QTest::keyClick(view->cmdOK, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.isNull(); }, kPatienceMs));
}

TEST_F(DebitCreditScreenTest, TheTypeMustComeFirst)
{
    std::unique_ptr<frmDebitCredit> line(open("DINV", 1));
    EXPECT_EQ(cells(line->Lines).size(), 3);
    EXPECT_TRUE(cells(line->Lines).first().startsWith("P/L (3100) Sales|$0.00|$100.00"));

    // Set after the number, the type comes too late: the number was read as a cashbook row.
    auto* late = qobject_cast<frmDebitCredit*>(registry.create("frmDebitCredit"));
    // The number is set first, so the view reads it as a cashbook row and ignores the type set
    // afterwards.
    late->setProperty("transaction", 1);
    late->setProperty("TransactionType", "DINV");
    EXPECT_TRUE(cells(late->Lines).first().startsWith("P/L (4100) Stationery"));
    delete late;

    // Number 42 has no postings: the list stays empty and nothing is shown.
    std::unique_ptr<frmDebitCredit> none(open(QString(), 42));
    EXPECT_EQ(none->Lines->topLevelItemCount(), 0);
    EXPECT_TRUE(prompt.messages.isEmpty());
}
