/*
 * Checks whether a chart account may be deleted, deletes it, and proposes a free start-of-range
 * value for a new account. ConfirmAndDelete runs the steps in order: the user's delete right, a
 * refusal for fixed accounts, DeleteRefusal's scan of the tables that name the code, and a Yes/No
 * question. Only then does DeleteAccount remove the account's posting rules, its opening balances
 * and its row in one transaction. A DbError at any step is shown to the user, and the call reports
 * that nothing was deleted.
 */
#include "accounts/ChartRules.h"

#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/InvoiceLedger.h"
#include "platform/Prompt.h"
#include "platform/UserRights.h"

#include <cmath>

namespace ChartRules {

// Steps by 0.1 when E equals S, otherwise by 1.0, and never returns S itself because k starts at
// 1. For example, with S = E = 3 it tries 3.1, and if an account's StartRange rounds to 3.1 it
// goes on to 3.2.
double ProposeRange(QSqlDatabase db, double S, double E)
{
    const double step = E == S ? 0.1 : 1.0;
    for (int k = 1;; ++k) {
        // S + k steps, cleared of the binary noise of the sum; compared at one decimal.
        const double x = std::round((S + k * step) * 1e9) / 1e9;
        const double atOneDecimal = std::round(x * 10.0) / 10.0;
        if (Db::scalar(db, QStringLiteral("SELECT COUNT(*) FROM BAccounts WHERE ROUND(StartRange, 1) = ?"), {atOneDecimal}).toInt() == 0)
            return x;
    }
}

QString DeleteRefusal(QSqlDatabase db, const QString& code)
{
    struct Use {
        QString sql;
        const char* reason;
    };
    using InvoiceLedger::Ledger;
    using InvoiceLedger::Table;
    // A ledger's table with the column naming the account.
    const auto ledgerUse = [](Ledger ledger, Table table, const char* column) {
        return QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? LIMIT 1")
            .arg(InvoiceLedger::TableName(ledger, table), QLatin1String(column));
    };
    // Built once, on the first call; the order of the list decides which reason is reported when
    // several apply.
    static const Use uses[] = {
        {"SELECT 1 FROM BAccounts WHERE ParentAccount = ? LIMIT 1", "it has sub-accounts"},
        {"SELECT 1 FROM BTransactions WHERE Account = ? LIMIT 1", "cashbook transactions use it"},
        {ledgerUse(Ledger::Debtors, Table::Lines, "Account"), "invoice lines use it"},
        {ledgerUse(Ledger::Creditors, Table::Lines, "Account"), "invoice lines use it"},
        {ledgerUse(Ledger::Debtors, Table::Templates, "DefaultAccount"), "invoice templates use it"},
        {ledgerUse(Ledger::Creditors, Table::Templates, "DefaultAccount"), "invoice templates use it"},
        {ledgerUse(Ledger::Creditors, Table::PurchaseOrderLines, "Account"), "purchase order lines use it"},
        {ledgerUse(Ledger::Debtors, Table::QuoteCostLines, "Account"), "quotation cost lines use it"},
        {"SELECT 1 FROM CLoanSchedules WHERE Account = ? LIMIT 1", "loan schedules use it"},
        {"SELECT 1 FROM BBudgetDetails WHERE Account = ? LIMIT 1", "budget lines use it"},
        {"SELECT 1 FROM BAccountRules WHERE Account <> ? AND (DebitAccount = ? OR CreditAccount = ?) LIMIT 1",
         "another account's posting rule names it"},
    };
    for (const Use& u : uses) {
        const QString& sql = u.sql;
        QVariantList values;
        // Binds one copy of the code per placeholder, so the posting-rule query gets it three
        // times.
        for (qsizetype i = 0; i < sql.count(QLatin1Char('?')); ++i) values << code;
        // The first query that yields a value ends the scan.
        if (Db::scalar(db, sql, values).isValid())
            return QStringLiteral("The account %1 cannot be deleted: %2.").arg(code, QString::fromLatin1(u.reason));
    }
    return QString();
}

void DeleteAccount(QSqlDatabase db, const QString& code)
{
    // The three deletes go through together on commit; if an exec throws, commit is never reached.
    Transaction tx(db);
    Db::exec(db, QStringLiteral("DELETE FROM BAccountRules WHERE Account = ?"), {code});
    Db::exec(db, QStringLiteral("DELETE FROM BOpeningBalances WHERE Account = ?"), {code});
    Db::exec(db, QStringLiteral("DELETE FROM BAccounts WHERE Account = ?"), {code});
    tx.commit();
}

QString DeleteQuestion(const QString& code, const QString& description)
{
    return QStringLiteral("Are you sure you want to delete the account %1 %2 ?..").arg(code, description);
}

bool ConfirmAndDelete(QSqlDatabase db, const QString& code, const QString& description, bool fixed)
{
    const QString title = QString::fromLatin1(DeleteTitle);
    try {
        if (!UserRights::CheckMayDelete(db)) return false;
        if (fixed) {
            prompt().msgBox(nullptr, QString::fromLatin1(FixedAccountMessage), int(MsgBox::OKOnly) | int(MsgBox::Exclamation), title);
            return false;
        }
        const QString refusal = DeleteRefusal(db, code);
        if (!refusal.isEmpty()) {
            prompt().msgBox(nullptr, refusal, int(MsgBox::OKOnly) | int(MsgBox::Exclamation), title);
            return false;
        }
        // DefaultButton2 makes No the default answer, so only an explicit Yes deletes.
        if (prompt().msgBox(nullptr, DeleteQuestion(code, description),
                            int(MsgBox::YesNo) | int(MsgBox::Question) | int(MsgBox::DefaultButton2), title)
            != MsgBox::Yes)
            return false;
        DeleteAccount(db, code);
        return true;
    } catch (const DbError& e) {
        prompt().msgBox(nullptr, e.description(), MsgBox::Critical, title);
        return false;
    }
}

} // namespace ChartRules
