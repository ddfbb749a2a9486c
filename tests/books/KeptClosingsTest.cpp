#include "EveryWriterBooks.h"

#include "medical/AppointmentRules.h"
#include "medical/BillStore.h"

#include <QCryptographicHash>
#include <QRegularExpression>

// The closings of the periods before a report's year that a connection keeps, and the file keeps
// for the next process, on books written by the program's writers: after a save, the next report
// on the same connection and the first report of a new one are the report a connection works out
// from the rows alone, figure for figure.
class KeptClosingsTest : public EveryWriterBooks {
protected:
    // Every account's figures of the balance sheet's run for July 2025 on the connection, to the
    // cent, by code.
    static QStringList july(QSqlDatabase on, const QString& user)
    {
        QStringList out;
        const StatementTotals::Totals t = StatementTotals::Calculate(on, user, QDate(2025, 7, 1), QDate(2025, 7, 31), false);
        for (const StatementTotals::Account& a : t.accounts)
            out << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(a.code, QString::number(Money::Cents(a.amount) + 0.0, 'f', 2),
                            QString::number(Money::Cents(a.ytd) + 0.0, 'f', 2),
                            QString::number(Money::Cents(a.balance) + 0.0, 'f', 2),
                            QString::number(Money::Cents(a.balanceYtd) + 0.0, 'f', 2));
        return out;
    }
    // The same report in a connection of its own (the program started again); fromRows: with the
    // closings the file keeps taken off first, so that they are worked out from the rows alone.
    QStringList julyInNewConnection(const QString& user, bool fromRows)
    {
        QStringList out;
        {
            QSqlDatabase on = Db::open("KeptClosingsNew", env().ConnectionString());
            if (fromRows) Db::exec(on, "DELETE FROM ZCarriedClosings");
            out = july(on, user);
            on.close();
        }
        QSqlDatabase::removeDatabase("KeptClosingsNew");
        return out;
    }
    // The accounts whose figures differ between two reports: "code: figures / figures".
    static QStringList differences(const QStringList& report, const QStringList& reference)
    {
        QStringList out;
        for (qsizetype i = 0; i < std::max(report.size(), reference.size()); ++i)
            if (report.value(i) != reference.value(i)) out << report.value(i) + " / " + reference.value(i);
        return out;
    }
    // The account's line of a report: its own period figure.
    static QString figure(const QStringList& report, const QString& code)
    {
        const QStringList line = report.filter(QRegularExpression("^" + QRegularExpression::escape(code) + " "));
        return line.isEmpty() ? QString() : line.first().section(' ', 1, 1);
    }
};

// A patient's bill on a day sheet of October 2024, posted to the patient's invoice and paid in cash
// at the desk (the drawer's until banked, through the bill), then, once the next period has begun
// and its report has kept the closing it opens with, the appointment cleared and its bill deleted
// (the invoice and its payment stay, no longer the drawer's): by this user, whose connection keeps
// the closing, or by another. The next report, on this connection and in a new one taking the
// closing the file keeps, is the rows' own: the drawer (5003) at nil, the cash in the bank.
TEST_F(KeptClosingsTest, ABillDeletedAfterItsInvoiceWasPaidInCashLeavesNoClosingBehind)
{
    const QDate october(2024, 10, 16);
    const PractitionerColumns::Column doctor{1, 0, "Dr Who"};
    for (const char* model : kModels)
        for (const bool another : {false, true}) {
            SCOPED_TRACE(std::string(model) + (another ? ", deleted by another user" : ", deleted by this user"));
            freshFile();
            openBooks(model);
            const qint64 sheet = sheetOf(october);
            const qint64 slot =
                Db::scalar(db(), "SELECT MIN(LineNumber) FROM MTimesheetLines WHERE SheetNumber = ?", {sheet}).toLongLong();
            const std::optional<BillStore::Bill> opened = BillStore::Open(db(), sheet, slot, &doctor, "Smith");
            ASSERT_TRUE(opened);
            Db::exec(db(), "INSERT INTO MBillLines (BillNumber, LineNumber, ItemCode, BillCode, Fee, Total, Account) "
                           "VALUES (?, ?, '23', 'PP - Account', 110, 110, '1004')",
                     {opened->Number, Counters::Next(db(), "BillLine")});
            const qint64 invoice = postBill(opened->Number, october, QDateTime(october, QTime(11, 0)));
            ASSERT_GT(invoice, 0);
            payInCash(invoice, october);
            prompt.answers = {MsgBox::Yes};
            ASSERT_EQ(PeriodService::StartNewPeriod(db(), QDate(2025, 8, 1)), PeriodService::Outcome::Started);

            const QStringList before = july(db(), env().UserName());
            ASSERT_EQ(figure(before, "5003"), "110.00");
            if (another) {
                {
                    QSqlDatabase other = Db::open("KeptClosingsOther", env().ConnectionString());
                    ASSERT_TRUE(AppointmentRules::DeleteBill(other, slot, doctor.BoundColumn));
                    other.close();
                }
                QSqlDatabase::removeDatabase("KeptClosingsOther");
            } else {
                ASSERT_TRUE(AppointmentRules::DeleteBill(db(), slot, doctor.BoundColumn));
            }
            ASSERT_EQ(count("SELECT COUNT(*) FROM MBills"), 0);

            // This connection's report first: another's commit (the new connections' runs) would
            // set aside whatever it keeps.
            const QStringList mine = july(db(), env().UserName());
            const QStringList stored = julyInNewConnection("Stored", false);
            const QStringList fromRows = julyInNewConnection("Rows", true);
            EXPECT_EQ(figure(fromRows, "5003"), "0.00");
            EXPECT_EQ(figure(fromRows, "5001"), QString::number(Money::Cents(figure(before, "5001").toDouble() + 110), 'f', 2));
            EXPECT_EQ(differences(mine, fromRows), QStringList()) << "this connection's report";
            EXPECT_EQ(differences(stored, fromRows), QStringList()) << "a new connection's report";
        }
}

// The figures the file keeps for every closing of the three years every writer writes
// (writeThreeYears), in both models, each to the cent: they change only with the layout a closing
// is taken by (kStoredLayout, TotalsCarry::StoredLayout), or a new build would take the closings an
// earlier one worked out otherwise. The books hold every kind of row a closing's figures are worked
// out from, so a change to how any figure is worked out changes the list. The fingerprint is of the
// figures kept under the layout beside it; when either changes, both are written here anew. Rows
// added to the books change the fingerprint alone, the figures of the rows already in them kept.
TEST_F(KeptClosingsTest, TheClosingsKeptForTheThreeYearsChangeOnlyWithTheirLayout)
{
    constexpr int kLayout = 2;
    const QString kFingerprint = QStringLiteral("d3142363b63366921c8ab3d8168e6fd0be21e444");
    // One figure a line, each to the cent (-0.00 as 0.00), sorted: "2025-07-01 cash: closing 5001 1234.50".
    QStringList kept;
    int closings = 0;
    for (const char* model : kModels) {
        SCOPED_TRACE(model);
        freshFile();
        writeThreeYears(model);
        // A count in the debtors' ledger times the count in the creditors' (%1: the ledger's lines).
        const auto inBothLedgers = [](const QString& sql) {
            return QStringLiteral("SELECT (%1) * (%2)").arg(sql.arg("DInvoiceLines"), sql.arg("CInvoiceLines"));
        };
        // The credits c of lines x dated before a period's start, the credit on or after it.
        const QString overAYearEnd = QStringLiteral(
            "SELECT COUNT(*) FROM %1 AS c JOIN %1 AS x ON x.LineNumber = c.CreditedLineNumber JOIN UPeriods AS p "
            "ON x.[Date] < date(p.PeriodStart) AND c.[Date] >= date(p.PeriodStart) WHERE c.Credit <> 0");
        // The drawer's rows r (%1: a condition on r) dated before a period's start and still in the
        // drawer then: those a "Bank" row dated on or after it took, times those never banked.
        const QString inTheDrawerAtAYearEnd = QStringLiteral(
            "SELECT (SELECT COUNT(*) FROM BTransactions AS r JOIN UPeriods AS p ON r.[Date] < date(p.PeriodStart) "
            "JOIN BTransactions AS b ON b.[Number] = r.ParentNumber WHERE b.ReferenceCode = 'BANK' "
            "AND b.[Date] >= date(p.PeriodStart) AND r.CashDraw <> 0 AND %1) * "
            "(SELECT COUNT(*) FROM BTransactions AS r JOIN UPeriods AS p ON r.[Date] < date(p.PeriodStart) "
            "WHERE r.BankedCashDraw = 0 AND r.ParentNumber = 0 AND r.CashDraw <> 0 AND %1)");
        // Each kind of row the figures are worked out from, by the statement that finds it.
        const std::pair<const char*, QString> kinds[] = {
            {"ordinary rows", "SELECT COUNT(*) FROM BTransactions WHERE Accrued = 0 AND ReferenceCode IS NULL"},
            {"spread rows", "SELECT COUNT(*) FROM BTransactions WHERE Accrued <> 0"},
            {"depreciating assets, one sold", "SELECT COUNT(*) >= 3 AND COUNT(SellDate) >= 1 FROM BDepreciation"},
            {"freight of both ledgers", "SELECT (SELECT COUNT(*) FROM DInvoices WHERE Freight <> 0) * "
                                        "(SELECT COUNT(*) FROM CInvoices WHERE Freight <> 0)"},
            {"lines credited in both ledgers", "SELECT (SELECT COUNT(*) FROM DInvoiceLines WHERE Credit <> 0) * "
                                               "(SELECT COUNT(*) FROM CInvoiceLines WHERE Credit <> 0)"},
            {"the drawer's bankings", "SELECT COUNT(*) FROM BTransactions WHERE ReferenceCode = 'BANK'"},
            {"patients' bills posted", "SELECT COUNT(*) FROM MBills WHERE InvoiceNumber <> 0"},
            {"a bill paid in cash still in the drawer at a year end",
             "SELECT COUNT(*) FROM BTransactions AS t JOIN BTransactions AS b ON b.[Number] = t.ParentNumber "
             "JOIN UPeriods AS p ON t.[Date] < date(p.PeriodStart) AND b.[Date] >= date(p.PeriodStart) "
             "WHERE t.ReferenceCode = 'DINV' AND t.PaymentType = 'Cash' AND b.ReferenceCode = 'BANK' "
             "AND t.ReferenceNumber IN (SELECT InvoiceNumber FROM MBills)"},
            {"a cheque or card slip taken into the drawer, still in it at a year end, banked in the next year and never",
             inTheDrawerAtAYearEnd.arg("r.Payment = 0 AND r.PaymentType IN ('Cheque', 'Credit Card Manual')")},
            {"a payout from the drawer, unbanked at a year end, banked in the next year and never",
             inTheDrawerAtAYearEnd.arg("r.Payment <> 0")},
            {"credits dated after their lines' year end in both ledgers", inBothLedgers(overAYearEnd)},
            {"credits of lines of an earlier year, in a year before the active one, in both ledgers",
             inBothLedgers(overAYearEnd + " AND c.[Date] < (SELECT MAX(date(PeriodStart)) FROM UPeriods)")},
        };
        for (const auto& [kind, sql] : kinds) EXPECT_GT(count(sql), 0) << kind;
        // The program's report of the active year keeps in the file the closing each of the three
        // periods opens with (the first's, of nothing before it, too).
        StatementTotals::Calculate(db(), env().UserName(), kThirdYear.from, kThirdYear.to, false);
        EXPECT_EQ(TotalsCarry::StoredClosings(db()).size(), 3);
        closings += int(TotalsCarry::StoredClosings(db()).size());
        const QMap<QString, double> figures = storedFigures(db());
        for (auto it = figures.cbegin(); it != figures.cend(); ++it) {
            const double c = Money::Cents(it.value());
            kept << it.key() + ' ' + QString::number(c == 0 ? 0.0 : c, 'f', 2);
        }
    }
    kept.sort();
    // What each of the three periods opens with, in each model.
    ASSERT_EQ(closings, 6) << kept.join('\n').toStdString();
    const QString fingerprint = QString::fromLatin1(QCryptographicHash::hash(kept.join('\n').toUtf8(), QCryptographicHash::Sha1).toHex());
    ASSERT_EQ(TotalsCarry::StoredLayout(), kLayout)
        << "kStoredLayout was raised: write the new layout here with the fingerprint of its figures, " << fingerprint.toStdString();
    EXPECT_EQ(fingerprint, kFingerprint)
        << "the closings' figures changed: raise kStoredLayout (TotalsCarry.cpp) and write the new layout here with this "
           "fingerprint, "
        << fingerprint.toStdString() << "\n" << kept.join('\n').toStdString();
}
