/*
 * Turns the cashbook's rows into debit and credit postings and works out each account's balance
 * from them. Collect first reads the bank account, the way each posting rule moves the bank and
 * the chart's codes, all once per call. It then reads each row of the range in date order,
 * explains it through one CashbookExplainer and swaps its debits and credits when its sign runs
 * against its rule. The list overload only gathers what the callback receives. OpeningBalances
 * adds those postings to the stored openings, StatementBalances reads one StatementTotals run
 * instead, and Chart and AccountList are small readers for the reports.
 */
#include "accounts/LedgerPostings.h"

#include "accounts/PostingExplainer.h"
#include "ledger/AccountTotals.h"
#include "ledger/StatementTotals.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/SystemRoles.h"
#include "platform/Vb.h"

#include <QSet>
#include <QSqlQuery>
#include <QStringList>

namespace LedgerPostings {

QList<Posting> Collect(QSqlDatabase db, const QDate& from, const QDate& to)
{
    QList<Posting> out;
    Collect(db, from, to, [&out](const Posting& posting) { out << posting; });
    return out;
}

void Collect(QSqlDatabase db, const QDate& from, const QDate& to, const std::function<void(const Posting&)>& each)
{
    // An invalid bound or a range whose start is after its end gives no postings, and the database
    // is not read.
    if (!from.isValid() || !to.isValid() || from > to)
        return;
    const QString bank = AppEnvironment::GetSystemAccount(db, SystemRole::CashAtBank);
    // Which way each account's rule moves the bank: +1 money in (the bank is its credit target,
    // which the posting debits), -1 money out, 0 neither.
    QHash<QString, int> ruleWay;
    {
        QSqlQuery r = Db::exec(db, "SELECT Account, DebitAccount, CreditAccount FROM BAccountRules");
        while (r.next()) {
            const bool out = r.value(1).toString().compare(bank, Qt::CaseInsensitive) == 0;
            const bool in = r.value(2).toString().compare(bank, Qt::CaseInsensitive) == 0;
            // A rule naming the bank on both sides or on neither gets 0. An account with no rule
            // at all also gets 0 through ruleWay.value's default, so its rows are never reversed.
            // For example, a rule whose CreditAccount is the bank gives +1.
            ruleWay.insert(r.value(0).toString().toLower(), in == out ? 0 : (in ? 1 : -1));
        }
    }
    // The chart's codes: a row whose account is not among them (Null, empty or removed) is missing.
    QSet<QString> chart;
    {
        QSqlQuery c = Db::exec(db, "SELECT Account FROM BAccounts");
        while (c.next())
            chart.insert(c.value(0).toString().toLower());
    }
    // The chart's rules and system accounts are read once for the whole range; each row is
    // explained as it is read.
    PostingExplainer::CashbookExplainer explainer(db, QDateTime(to, QTime(23, 59, 59)));
    const QString missingAccount = QString::fromLatin1(kMissingAccount);
    // Each account as the rows spell it: whether the chart holds it, and its rule's way.
    struct Known {
        bool inChart;
        int way;
    };
    QHash<QString, Known> known;
    // The upper bound is the day after `to`, exclusive, so rows dated `to` count in full.
    // HasChildren = 0 keeps only the rows that post themselves, and the CASE sorts a split
    // parent's lines at the parent's own place.
    QSqlQuery q = Db::exec(db,
                           "SELECT [Number], [Date], Details, Account, Balance, AccountName, Rate FROM QCashbook "
                           "WHERE HasChildren = 0 AND [Date] >= ? AND [Date] < ? ORDER BY [Date], "
                           "CASE WHEN ParentNumber = 0 THEN [Number] ELSE ParentNumber END, [Number]",
                           {vb::SqlDate(from), vb::SqlDate(to.addDays(1))});
    while (q.next()) {
        const qint64 number = q.value(0).toLongLong();
        const QDate date = vb::DateFromSql(q.value(1));
        const QString details = q.value(2).toString();
        const QString account = q.value(3).toString();
        const double balance = q.value(4).toDouble();
        // The cache is keyed on the code as the row spells it, while the chart and rule lookups
        // use its lower case, so two spellings of one code share the same answers.
        auto found = known.constFind(account);
        if (found == known.cend()) {
            const QString key = account.toLower();
            found = known.insert(account, Known{chart.contains(key), ruleWay.value(key)});
        }
        if (!found->inChart) {
            // No account, so no rule: the money moved the bank against the missing account's line.
            const double moneyIn = balance > 0 ? balance : 0;
            const double moneyOut = balance < 0 ? -balance : 0;
            if (moneyIn != 0 || moneyOut != 0) {
                each(Posting{number, date, bank, details, moneyIn, moneyOut});
                each(Posting{number, date, missingAccount, details, moneyOut, moneyIn});
            }
            continue;
        }
        const int way = found->way;
        // For example, an account whose rule brings money in (way +1) with a balance of -20, a
        // refund, has every explained debit and credit swapped. A way of 0 never reverses.
        const bool reverse = (way > 0 && balance < 0) || (way < 0 && balance > 0);
        for (const PostingExplainer::CashbookExplainer::Amount& p :
             explainer.ExplainAmounts(number, account, q.value(5).toString(), balance, q.value(6).toDouble())) {
            Posting posting{number, date, p.account, details, p.debit, p.credit};
            if (reverse)
                std::swap(posting.debit, posting.credit);
            // Lines that come back zero on both sides, after ExplainAmounts rounds them to cents,
            // are left out.
            if (posting.debit != 0 || posting.credit != 0)
                each(posting);
        }
    }
}

QHash<QString, double> OpeningBalances(QSqlDatabase db, const QDate& day)
{
    QHash<QString, double> out;
    QSqlQuery p = Db::exec(db, "SELECT [Number], PeriodStart FROM UPeriods WHERE PeriodStart <= ? "
                               "ORDER BY PeriodStart DESC LIMIT 1",
                           {vb::SqlDate(day)});
    // When no period starts on or before the day, every balance is absent: the map is empty.
    if (!p.next())
        return out;
    const qint64 period = p.value(0).toLongLong();
    const QDate start = vb::DateFromSql(p.value(1));
    p.finish();
    QSqlQuery o = Db::exec(db,
                           "SELECT b.Account, b.OpeningAmount, a.ReportRole FROM BOpeningBalances AS b "
                           "INNER JOIN BAccounts AS a ON a.Account = b.Account WHERE b.[Period] = ? "
                           "AND b.OpeningAmount <> 0",
                           {period});
    while (o.next()) {
        // For example, an asset's opening of 100 adds +100, and a liability's opening of 100 adds
        // -100. Several rows for one account add up.
        const bool asset = o.value(2).toString().compare(QLatin1String("A"), Qt::CaseInsensitive) == 0;
        out[o.value(0).toString()] += asset ? o.value(1).toDouble() : -o.value(1).toDouble();
    }
    o.finish();
    // On the period's first day no postings are added. Otherwise the postings run from the start
    // to the day before: a start of 1 July and a day of 15 July take the postings of 1 to 14 July.
    if (start < day)
        for (const Posting& posting : Collect(db, start, day.addDays(-1)))
            out[posting.account] += posting.debit - posting.credit;
    return out;
}

QHash<QString, double> StatementBalances(QSqlDatabase db, const QString& user, const QDate& yearStart, const QDate& day)
{
    QHash<QString, double> out;
    const StatementTotals::Totals totals = StatementTotals::Calculate(db, user, yearStart, day, false);
    for (const StatementTotals::Account& a : totals.accounts) {
        // Accounts with report role "N" or no role get no entry.
        if (a.reportRole == QLatin1String("N") || a.reportRole.isEmpty())
            continue;
        const bool sheet = a.reportRole == QLatin1String("A") || a.reportRole == QLatin1String("L");
        const bool retained = a.specialRole.compare(SystemRole::RetainedEarnings, Qt::CaseInsensitive) == 0;
        // Retained earnings takes its typed figure negated, balance sheet accounts their amount as
        // it is, and every other account its year to date negated. A figure of zero is not stored.
        const double figure = retained ? -a.typed : sheet ? a.amount : -a.ytd;
        if (figure != 0)
            out.insert(a.code, figure);
    }
    return out;
}

QList<AccountInfo> Chart(QSqlDatabase db)
{
    QList<AccountInfo> out;
    QSqlQuery q = Db::exec(db, "SELECT Account, Description, ReportRole FROM BAccounts ORDER BY StartRange, Account");
    while (q.next())
        out << AccountInfo{q.value(0).toString(), q.value(1).toString(), q.value(2).toString().toUpper()};
    return out;
}

QStringList AccountList(const QString& text)
{
    QStringList out;
    // For example, "1000; 2000;" gives "1000" and "2000", and an empty or blank text gives an
    // empty list.
    for (const QString& part : text.split(QLatin1Char(';')))
        if (!part.trimmed().isEmpty())
            out << part.trimmed();
    return out;
}

} // namespace LedgerPostings
