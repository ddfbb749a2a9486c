#include "accounts/PostingExplainer.h"

#include "accounts/AccountTree.h"
#include "ledger/Depreciation.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/InvoiceLedger.h"
#include "platform/Money.h"
#include "platform/ReferenceCodes.h"
#include "platform/SystemRoles.h"
#include "platform/Vb.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <optional>

namespace PostingExplainer {
namespace {

const QString kCash = QStringLiteral("cash");
const QString kAccrual = QStringLiteral("accrual");

QString basis(bool cashItem) { return cashItem ? kCash : kAccrual; }

QString money(double amount) { return vb::FormatNumber(amount, QStringLiteral("$#,##0.00")); }

bool sameAccount(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// A row being built: amounts stay unset (one blank) until given.
struct Row {
    QString label;
    std::optional<double> debit;
    std::optional<double> credit;
    QString basis;

    Posting posting() const
    {
        const QString blank = QStringLiteral(" ");
        return {label, debit ? money(*debit) : blank, credit ? money(*credit) : blank, basis};
    }
};

// The transaction: a cashbook row or an invoice line.
struct Transaction {
    QString account;
    QString accountName;
    double balance = 0;  // the amount (cashbook) or the paid part (invoice line)
    double rate = 0;     // the tax rate, a fraction of one
    double totalDue = 0; // invoice lines
    double stillDue = 0; // invoice lines
};

// The posting rule of the transaction's account with both targets from the chart.
struct Rule {
    QString debitAccount;
    QString creditAccount;
    QString taxAction;
    double debitMultiplier = 1;
    double creditMultiplier = 1;
    bool cashItem = false;
    QString role;
    QString debitDesc, debitRole;
    bool debitCash = false;
    QString creditDesc, creditRole;
    bool creditCash = false;
};

struct Account {
    QString code;
    QString description;
};

// A Null multiplier counts as the rule's default, 1.
double multiplier(const QVariant& v) { return v.isNull() ? 1.0 : v.toDouble(); }

const char kGroupWord[] = "CASE WHEN %1.ReportRole IN ('A','L','P') THEN 'B/S' ELSE 'P/L' END";

// What explaining a transaction reads from the chart, each read once: the posting rules, accounts,
// system accounts and which accounts lie within the sale of assets account.
struct Lookups {
    explicit Lookups(QSqlDatabase database) : db(database) {}

    QSqlDatabase db;
    QHash<QString, std::optional<Rule>> rules;
    QHash<QString, std::optional<Account>> accounts;
    QHash<QString, QString> system;
    QHash<QString, bool> withinSale;

    std::optional<Rule> rule(const QString& code);
    std::optional<Account> account(const QString& code);
    QString systemAccount(const QString& role)
    {
        auto it = system.constFind(role);
        if (it == system.cend()) it = system.insert(role, AppEnvironment::GetSystemAccount(db, role));
        return *it;
    }
    bool mayBeSale(const QString& code)
    {
        const QString key = code.toLower();
        auto it = withinSale.constFind(key);
        if (it == withinSale.cend()) {
            const QString saleAccount = systemAccount(SystemRole::SaleOfAsset);
            it = withinSale.insert(key, !saleAccount.isEmpty() && AccountTree::IsWithin(db, saleAccount, code));
        }
        return *it;
    }
};

std::optional<Transaction> readTransaction(QSqlDatabase db, qint64 number, std::optional<InvoiceLedger::Ledger> ledger)
{
    Transaction t;
    if (!ledger) {
        QSqlQuery q = Db::exec(
            db, "SELECT Account, AccountName, Balance, Rate FROM QCashbook WHERE [Number] = ?", {number});
        if (!q.next()) return std::nullopt;
        t.account = q.value(0).toString();
        t.accountName = q.value(1).toString();
        t.balance = q.value(2).toDouble();
        t.rate = q.value(3).toDouble();
        return t;
    }
    const QString table = Db::identifier(InvoiceLedger::TableName(*ledger, InvoiceLedger::Table::Lines));
    QSqlQuery q = Db::exec(db,
        QStringLiteral("SELECT l.Account, a.Description, COALESCE(l.TotalDue, 0) - COALESCE(l.StillDue, 0), l.Tax, "
                       "l.TotalDue, l.StillDue FROM %1 AS l INNER JOIN BAccounts AS a ON l.Account = a.Account "
                       "WHERE l.LineNumber = ?")
            .arg(table),
        {number});
    if (!q.next()) return std::nullopt;
    t.account = q.value(0).toString();
    t.accountName = q.value(1).toString();
    t.balance = q.value(2).toDouble();
    t.rate = q.value(3).toDouble();
    t.totalDue = q.value(4).toDouble();
    t.stillDue = q.value(5).toDouble();
    return t;
}

std::optional<Rule> readRule(QSqlDatabase db, const QString& account)
{
    QSqlQuery q = Db::exec(db,
        QStringLiteral("SELECT r.DebitAccount, r.CreditAccount, r.TaxAction, r.DebitMultiplier, r.CreditMultiplier, "
                       "a.CashItem, %1, d.Description, d.CashItem, %2, c.Description, c.CashItem, %3 "
                       "FROM BAccountRules AS r "
                       "INNER JOIN BAccounts AS c ON r.CreditAccount = c.Account "
                       "INNER JOIN BAccounts AS d ON r.DebitAccount = d.Account "
                       "INNER JOIN BAccounts AS a ON r.Account = a.Account "
                       "WHERE a.Account = ?")
            .arg(QString::fromLatin1(kGroupWord).arg("a"), QString::fromLatin1(kGroupWord).arg("d"),
                QString::fromLatin1(kGroupWord).arg("c")),
        {account});
    if (!q.next()) return std::nullopt;
    Rule r;
    r.debitAccount = q.value(0).toString();
    r.creditAccount = q.value(1).toString();
    r.taxAction = q.value(2).toString().trimmed().toUpper();
    r.debitMultiplier = multiplier(q.value(3));
    r.creditMultiplier = multiplier(q.value(4));
    r.cashItem = q.value(5).toInt() != 0;
    r.role = q.value(6).toString();
    r.debitDesc = q.value(7).toString();
    r.debitCash = q.value(8).toInt() != 0;
    r.debitRole = q.value(9).toString();
    r.creditDesc = q.value(10).toString();
    r.creditCash = q.value(11).toInt() != 0;
    r.creditRole = q.value(12).toString();
    return r;
}

std::optional<Account> readAccount(QSqlDatabase db, const QString& code)
{
    if (code.isEmpty()) return std::nullopt;
    QSqlQuery q = Db::exec(db, "SELECT Account, Description FROM BAccounts WHERE Account = ?", {code});
    if (!q.next()) return std::nullopt;
    return Account{q.value(0).toString(), q.value(1).toString()};
}

// The account a tax amount goes to: the account of the collected role for tax on a sale ("D"),
// of the paid role for tax on a purchase ("C"); where only one of the two roles is held, that
// account. The roles decide, not the order of the two codes, so a chart may number them either way.
std::optional<Rule> Lookups::rule(const QString& code)
{
    const QString key = code.toLower();
    auto it = rules.constFind(key);
    if (it == rules.cend()) it = rules.insert(key, readRule(db, code));
    return *it;
}

std::optional<Account> Lookups::account(const QString& code)
{
    const QString key = code.toLower();
    auto it = accounts.constFind(key);
    if (it == accounts.cend()) it = accounts.insert(key, readAccount(db, code));
    return *it;
}

std::optional<Account> taxAccount(Lookups& l, const QString& collectedRole, const QString& paidRole, bool collected)
{
    std::optional<Account> a = l.account(l.systemAccount(collected ? collectedRole : paidRole));
    if (!a) a = l.account(l.systemAccount(collected ? paidRole : collectedRole));
    return a;
}

QString label(const QString& role, const QString& code, const QString& description)
{
    return role + QStringLiteral(" (") + code + QStringLiteral(") ") + description;
}

// The asset a sale receipt disposes of, with the figures of the sale.
struct Sale {
    QString account;
    QString accountName;
    double cost = 0;
    double depreciation = 0;
    double profit = 0; // worked by the receipt that makes the sale
};

std::optional<Sale> readSale(QSqlDatabase db, qint64 number, const QDateTime& now, const AssetDepreciation& depreciate)
{
    QSqlQuery q = Db::exec(db,
        "SELECT q.[Number], q.Account, a.Description, q.[Date], q.StartingAmount, q.Method, q.Rate, q.SellDate "
        "FROM QDepreciation AS q INNER JOIN BAccounts AS a ON q.Account = a.Account "
        "WHERE q.[Number] = (SELECT DepreciationNumber FROM BTransactions WHERE [Number] = ?)",
        {number});
    if (!q.next()) return std::nullopt;
    Sale s;
    const qint64 asset = q.value(0).toLongLong();
    s.account = q.value(1).toString();
    s.accountName = q.value(2).toString();
    const QVariant purchased = q.value(3);
    s.cost = q.value(4).toDouble();
    const int method = q.value(5).toInt();
    const double rate = q.value(6).toDouble();
    const QDate sold = vb::DateFromSql(q.value(7));
    q.finish();

    // Up to the sale, or to now while the asset is held.
    const QDate end = std::min(sold.isValid() ? sold : QDate(9999, 1, 1), now.date());
    s.depreciation = depreciate(db, asset, s.account, purchased, s.cost, method, rate, vb::DateFromSql(purchased), end);
    return s;
}

// The lines of a split cashbook row that post (those without lines of their own), at any depth;
// none for a row without lines.
QList<qint64> postingLines(QSqlDatabase db, qint64 number)
{
    QList<qint64> out;
    QSqlQuery q = Db::exec(db,
        "WITH RECURSIVE sub(n) AS (SELECT [Number] FROM BTransactions WHERE ParentNumber = ? AND ? IN "
        "(SELECT [Number] FROM BTransactions WHERE HasChildren <> 0) "
        "UNION SELECT t.[Number] FROM BTransactions AS t JOIN sub ON t.ParentNumber = sub.n) "
        "SELECT b.[Number] FROM sub JOIN BTransactions AS b ON b.[Number] = sub.n WHERE COALESCE(b.HasChildren, 0) = 0 "
        "ORDER BY b.SortDate, b.[Number]",
        {number, number});
    while (q.next()) out << q.value(0).toLongLong();
    return out;
}

// Adds rows into sum: one row per account and basis, their debits and credits added up.
void addUp(QList<Row>& sum, const QList<Row>& rows)
{
    auto plus = [](std::optional<double>& into, const std::optional<double>& v) {
        if (v) into = into.value_or(0) + *v;
    };
    for (const Row& row : rows) {
        auto same = std::find_if(sum.begin(), sum.end(), [&row](const Row& r) { return r.label == row.label && r.basis == row.basis; });
        if (same == sum.end()) {
            sum.append(row);
            continue;
        }
        plus(same->debit, row.debit);
        plus(same->credit, row.credit);
    }
}

QList<Row> explain(Lookups& l, qint64 number, const std::optional<Transaction>& t, const QString& transactionType,
    const QDateTime& now, const AssetDepreciation& depreciation);

QList<Row> explain(Lookups& l, qint64 number, const QString& transactionType, const QDateTime& now,
    const AssetDepreciation& depreciation)
{
    const QString type = transactionType.toUpper();
    std::optional<InvoiceLedger::Ledger> ledger;
    if (type == QLatin1String(ReferenceCode::DebtorPayment)) ledger = InvoiceLedger::Ledger::Debtors;
    else if (type == QLatin1String(ReferenceCode::CreditorPayment)) ledger = InvoiceLedger::Ledger::Creditors;
    else if (!type.isEmpty()) return {};
    return explain(l, number, readTransaction(l.db, number, ledger), type, now, depreciation);
}

QList<Posting> postings(const QList<Row>& rows)
{
    QList<Posting> out;
    for (const Row& row : rows) out << row.posting();
    return out;
}

} // namespace

QList<Posting> ListPostings(QSqlDatabase db, qint64 number, const QString& transactionType, const QDateTime& now,
    const AssetDepreciation& depreciation)
{
    Lookups l(db);
    QList<Row> rows;
    // A split cashbook row posts through its lines, as the reports count it.
    const QList<qint64> lines = transactionType.isEmpty() ? postingLines(db, number) : QList<qint64>();
    if (lines.isEmpty()) rows = explain(l, number, transactionType, now, depreciation);
    for (qint64 line : lines) addUp(rows, explain(l, line, transactionType, now, depreciation));
    return postings(rows);
}

struct CashbookExplainer::Cache {
    Lookups lookups;
    QDateTime now;
};

CashbookExplainer::CashbookExplainer(QSqlDatabase db, const QDateTime& now)
    : cache_(std::make_unique<Cache>(Cache{Lookups(db), now}))
{
}

CashbookExplainer::~CashbookExplainer() = default;

QList<Posting> CashbookExplainer::Explain(qint64 number, const QString& account, const QString& accountName,
    double balance, double rate)
{
    return postings(explain(cache_->lookups, number, Transaction{account, accountName, balance, rate, 0, 0}, QString(),
        cache_->now, {}));
}

QList<CashbookExplainer::Amount> CashbookExplainer::ExplainAmounts(qint64 number, const QString& account,
    const QString& accountName, double balance, double rate)
{
    // money() prints the amount rounded half to even, its sign in front.
    const auto cent = [](const std::optional<double>& v) { return v ? Money::CentsHalfEven(*v) : 0.0; };
    QList<Amount> out;
    for (const Row& row : explain(cache_->lookups, number, Transaction{account, accountName, balance, rate, 0, 0}, QString(),
             cache_->now, {})) {
        // The code between the label's brackets: "P/L (4002) Advertising".
        const qsizetype open = row.label.indexOf(QLatin1Char('('));
        const qsizetype close = row.label.indexOf(QLatin1Char(')'), open + 1);
        out << Amount{open < 0 || close < 0 ? QString() : row.label.mid(open + 1, close - open - 1), cent(row.debit),
            cent(row.credit)};
    }
    return out;
}

namespace {

QList<Row> explain(Lookups& l, qint64 number, const std::optional<Transaction>& t, const QString& type,
    const QDateTime& now, const AssetDepreciation& depreciation)
{
    QSqlDatabase db = l.db;
    const bool invoice = !type.isEmpty();
    const bool debtor = type == QLatin1String(ReferenceCode::DebtorPayment);
    if (!t) return {};
    const bool mayBeSale = !invoice && l.mayBeSale(t->account);
    const std::optional<Rule> r = l.rule(t->account);
    if (!r) return {};

    const bool taxed = r->taxAction == QLatin1String("C") || r->taxAction == QLatin1String("D");

    std::optional<Sale> sale;
    std::optional<Account> profitOrLoss;
    if (mayBeSale) {
        sale = readSale(db, number, now, depreciation ? depreciation : AssetDepreciation(CalculateAssetDepreciation));
        // The gain or loss is on this receipt's proceeds without their GST, so the sale balances:
        // the bank and the accumulated depreciation against the cost, the gain and the GST.
        if (sale)
            sale->profit = std::abs(t->balance) / (taxed ? t->rate + 1 : 1.0) - (sale->cost - sale->depreciation);
        if (sale)
            profitOrLoss = l.account(
                l.systemAccount(sale->profit >= 0 ? SystemRole::ProfitOnSale : SystemRole::LossOnSale));
    }
    const QString cashAtBank = l.systemAccount(SystemRole::CashAtBank);

    // D goes in the debit column, C in the credit column.
    double D = 0;
    double C = 0;
    if (invoice && debtor) {
        D = std::abs(t->balance) * r->creditMultiplier;
        C = std::abs(t->totalDue) * r->debitMultiplier;
    } else if (invoice) {
        D = std::abs(t->totalDue) * r->creditMultiplier;
        C = std::abs(t->balance) * r->debitMultiplier;
    } else if (sale) {
        D = std::abs(t->balance) * r->debitMultiplier;
        C = std::abs(sale->profit);
    } else {
        D = std::abs(t->balance) * r->creditMultiplier;
        C = std::abs(t->balance) * r->debitMultiplier;
    }
    if (r->taxAction == QLatin1String("C")) D = D / (t->rate + 1);
    if (r->taxAction == QLatin1String("D") && !sale) C = C / (t->rate + 1);

    QList<Row> rows;
    if (sale) {
        rows.append({QStringLiteral("B/S (") + sale->account + QStringLiteral(") ") + sale->accountName
                + QStringLiteral(" at cost"),
            std::nullopt, sale->cost, kAccrual});
        rows.append({QStringLiteral("B/S (") + sale->account + QStringLiteral(") Accumulated depreciation"),
            sale->depreciation, std::nullopt, kAccrual});
    }

    // The transaction account's own row (for a sale, the profit or loss account's).
    Row own;
    own.basis = invoice ? kAccrual : basis(r->cashItem);
    bool debitPending = false;
    bool creditPending = false;
    const bool postsDebitHere = sameAccount(r->debitAccount, t->account);
    const bool postsCreditHere = sameAccount(r->creditAccount, t->account);
    if (sale) {
        if (profitOrLoss) own.label = label(QStringLiteral("P/L"), profitOrLoss->code, profitOrLoss->description);
        if (sale->profit < 0)
            own.debit = C;
        else
            own.credit = C;
        creditPending = true;
    } else {
        own.label = label(r->role, t->account, t->accountName);
        if (postsDebitHere && postsCreditHere) {
            own.debit = D;
            own.credit = C;
        } else if (postsDebitHere) {
            own.credit = C;
            creditPending = true;
        } else if (postsCreditHere) {
            own.debit = D;
            debitPending = true;
        } else {
            debitPending = creditPending = true;
        }
    }
    // A sale whose profit or loss account no account holds loses that row only.
    if (!sale || profitOrLoss) rows.append(own);

    // The rule's targets, the debit target first. A target that is the bank counts on the
    // transaction account's basis.
    if (debitPending)
        rows.append({label(r->debitRole, r->debitAccount, r->debitDesc), std::nullopt, C,
            basis(sameAccount(r->debitAccount, cashAtBank) ? r->cashItem : r->debitCash)});
    if (creditPending)
        rows.append({label(r->creditRole, r->creditAccount, r->creditDesc), D, std::nullopt,
            basis(sameAccount(r->creditAccount, cashAtBank) ? r->cashItem : r->creditCash)});

    if (invoice) {
        const std::optional<Account> trade
            = l.account(l.systemAccount(debtor ? SystemRole::TradeDebtor : SystemRole::TradeCreditor));
        if (trade) {
            Row row{label(QStringLiteral("B/S"), trade->code, trade->description), std::nullopt, std::nullopt, kAccrual};
            (debtor ? row.debit : row.credit) = t->stillDue;
            rows.append(row);
        }
    }

    if (taxed) {
        const bool collected = r->taxAction == QLatin1String("D");
        // "C" puts the tax into Debit of the paid account, "D" into Credit of the collected one.
        auto taxRow = [&](const std::optional<Account>& a, double amount, const QString& rowBasis) {
            if (!a) return;
            Row row{label(QStringLiteral("B/S"), a->code, a->description), std::nullopt, std::nullopt, rowBasis};
            (collected ? row.credit : row.debit) = amount;
            rows.append(row);
        };
        if (invoice) {
            const double stillDueTax = std::abs(t->stillDue * t->rate / (t->rate + 1));
            if (stillDueTax != 0)
                taxRow(taxAccount(l, SystemRole::ProvisionForGSTCollected, SystemRole::ProvisionForGSTPaid, collected),
                    stillDueTax, kAccrual);
        }
        const double tax = std::abs(t->balance * t->rate / (t->rate + 1));
        if (tax != 0)
            taxRow(taxAccount(l, SystemRole::TaxCollected, SystemRole::TaxPaid, collected), tax, basis(r->cashItem));
    }

    return rows;
}

} // namespace

} // namespace PostingExplainer
