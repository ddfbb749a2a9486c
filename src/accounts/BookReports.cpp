#include "accounts/BookReports.h"

#include "accounts/LedgerPostings.h"
#include "ledger/AccountTotals.h"
#include "ledger/StatementTotals.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/Money.h"
#include "platform/TabularReport.h"
#include "platform/Vb.h"

#include <QSet>
#include <QSqlQuery>
#include <cmath>
#include <optional>

namespace BookReports {

namespace {

using K = Report::Kind;
using LedgerPostings::Posting;

QString label(const LedgerPostings::AccountInfo& a)
{
    if (a.code.isEmpty())
        return a.description;
    return a.description.isEmpty() ? a.code : a.code + QLatin1Char(' ') + a.description;
}

// A balance (debit positive) on its side: {debit, credit}, the other cell empty.
QPair<QVariant, QVariant> sides(double balance)
{
    const double b = Money::Cents(balance);
    if (b == 0)
        return {QVariant(), QVariant()};
    if (b < 0)
        return {QVariant(), -b};
    return {b, QVariant()};
}

// What the period did to each account: its opening balance, its postings and the adjustment that
// takes it to the statements' figure at the end date, in chart order.
struct Activity {
    LedgerPostings::AccountInfo account;
    double opening = 0;
    QList<Posting> postings;
    double adjustment = 0; // debit positive
    // The adjustment by kind (text, amount), in the order the lines show them; they add up to it.
    QList<QPair<QString, double>> parts;
    double adjustmentDebits() const
    {
        double s = 0;
        for (const auto& part : parts)
            s += part.second > 0 ? part.second : 0;
        return s;
    }
    double adjustmentCredits() const
    {
        double s = 0;
        for (const auto& part : parts)
            s += part.second < 0 ? -part.second : 0;
        return s;
    }
    // Until the adjustment is split into its kinds it counts whole on its side.
    double debits() const
    {
        double s = parts.isEmpty() ? (adjustment > 0 ? adjustment : 0) : adjustmentDebits();
        for (const Posting& p : postings)
            s += p.debit;
        return s;
    }
    double credits() const
    {
        double s = parts.isEmpty() ? (adjustment < 0 ? -adjustment : 0) : adjustmentCredits();
        for (const Posting& p : postings)
            s += p.credit;
        return s;
    }
    double closing() const { return opening + debits() - credits(); }
};

// The texts of the adjustment lines, one per kind: depreciation and the gains and losses of assets
// sold; accrual shares and what stands prepaid or received in advance; unpaid invoice lines (and
// their GST) under accruals; PAYG netted into wages and held as a liability, superannuation owed;
// and whatever none of these names (GST rounded per account rather than per row).
constexpr char kDepreciation[] = "Depreciation and asset sales";
constexpr char kAccruals[] = "Accruals and prepayments";
constexpr char kUnpaid[] = "Unpaid invoice lines";
constexpr char kPayroll[] = "PAYG withheld and superannuation owed";
constexpr char kAdjustment[] = "Period adjustments";

// Splits each account's adjustment into its kinds. An account takes the kind its role or its rows
// give it; the bank's share of superannuation owed is the superannuation account's own adjustment
// turned round, the rest of the bank's is of no named kind.
void splitByKind(QSqlDatabase db, const QString& user, const QDate& from, const QDate& to, QList<Activity>& accounts)
{
    QHash<QString, QString> roles; // lower-case code -> special role
    {
        QSqlQuery q = Db::exec(db, "SELECT Account, SpecialRole FROM BAccounts WHERE SpecialRole IS NOT NULL");
        while (q.next())
            roles.insert(q.value(0).toString().toLower(), q.value(1).toString());
    }
    QSet<QString> assets;
    {
        QSqlQuery q = Db::exec(db, "SELECT Account FROM ZDepreciationTotals WHERE Username = ?", {user});
        while (q.next())
            assets.insert(q.value(0).toString().toLower());
    }
    const bool accruals = env().GetSetting(QStringLiteral("AccountingModel")) == QLatin1String("Accruals Accounting");
    const auto in = [](const QString& role, std::initializer_list<const char*> names) {
        for (const char* n : names)
            if (role.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    double superOwed = 0;
    for (const Activity& a : accounts)
        if (in(roles.value(a.account.code.toLower()), {"SuperannuationPayable"}))
            superOwed += Money::Cents(a.adjustment);
    const QString dayAfter = vb::SqlDate(to.addDays(1));
    // The accounts with invoice lines to the end date, and with accrued rows in the range, each
    // read once and only when an account needs them.
    std::optional<QSet<QString>> invoiced, accrued;
    const auto codesOf = [&](std::optional<QSet<QString>>& codes, const char* sql,
                             const QVariantList& values) -> const QSet<QString>& {
        if (!codes) {
            codes.emplace();
            QSqlQuery q = Db::exec(db, sql, values);
            while (q.next())
                codes->insert(q.value(0).toString().toLower());
        }
        return *codes;
    };
    for (Activity& a : accounts) {
        const double total = Money::Cents(a.adjustment);
        if (total == 0)
            continue;
        const QString key = a.account.code.toLower();
        const QString role = roles.value(key);
        const char* kind = kAdjustment;
        if (in(role, {"Depreciation", "ProfitOnSale", "LossOnSale", "SaleOfAsset"}) || assets.contains(key))
            kind = kDepreciation;
        else if (in(role, {"Wages", "WagesWithholding", "ProvisionForPAYG", "ProvisionForWithholding", "PAYGTax",
                           "WithholdingTax", "SuperannuationPayable", "SuperLevy"}))
            kind = kPayroll;
        else if (in(role, {"Prepayments", "IncomeInAdvance"}))
            kind = kAccruals;
        else if (in(role, {"TradeDebtor", "TradeCreditor", "ProvisionForGSTCollected", "ProvisionForGSTPaid"}))
            kind = kUnpaid;
        else if (in(role, {"CashAtBank"})) {
            const double owed = -superOwed;
            if (owed != 0)
                a.parts << qMakePair(QString::fromLatin1(kPayroll), owed);
            if (Money::Cents(total - owed) != 0)
                a.parts << qMakePair(QString::fromLatin1(kAdjustment), Money::Cents(total - owed));
            continue;
        } else if (in(role, {"TaxCollected", "TaxPaid"}))
            kind = accruals ? kUnpaid : kAdjustment;
        else if (accruals && codesOf(invoiced, "SELECT Account FROM DInvoiceLines WHERE [Date] < ? UNION "
                                               "SELECT Account FROM CInvoiceLines WHERE [Date] < ?",
                                     {dayAfter, dayAfter}).contains(key))
            kind = kUnpaid;
        else if (codesOf(accrued, "SELECT DISTINCT Account FROM BTransactions WHERE Accrued <> 0 "
                                  "AND HasChildren = 0 AND AccruedFrom < ? AND AccruedTo >= ?",
                         {dayAfter, vb::SqlDate(from)}).contains(key))
            kind = kAccruals;
        a.parts << qMakePair(QString::fromLatin1(kind), total);
    }
}

QList<Activity> activity(QSqlDatabase db, const QString& user, const QDate& from, const QDate& to,
                         const QStringList& only = {})
{
    QList<Activity> out;
    if (!from.isValid() || !to.isValid() || from > to)
        return out;
    // The figures at the start and at the end are the statements': one totals run of the year to
    // the day before the start, one to the end date.
    const QDate yearStart = StatementTotals::YearStart(db, from);
    const QHash<QString, double> before = LedgerPostings::StatementBalances(db, user, yearStart, from.addDays(-1));
    const QHash<QString, double> after = LedgerPostings::StatementBalances(db, user, yearStart, to);
    QHash<QString, QList<Posting>> byAccount;
    for (const Posting& p : LedgerPostings::Collect(db, from, to))
        byAccount[p.account.toLower()] << p;
    QHash<QString, double> openingByKey, closingByKey;
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        openingByKey[it.key().toLower()] += it.value();
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        closingByKey[it.key().toLower()] += it.value();
    QSet<QString> wanted;
    for (const QString& code : only)
        wanted.insert(code.toLower());
    // The chart's accounts, then the line of the rows whose account is missing.
    QList<LedgerPostings::AccountInfo> chart = LedgerPostings::Chart(db);
    chart << LedgerPostings::AccountInfo{QString::fromLatin1(kMissingAccount), StatementTotals::MissingAccountLabel(),
                                         QStringLiteral("L")};
    for (const LedgerPostings::AccountInfo& a : chart) {
        const QString key = a.code.toLower();
        if (!wanted.isEmpty() && !wanted.contains(key))
            continue;
        Activity act{a, openingByKey.value(key), byAccount.value(key), 0, {}};
        act.adjustment = Money::Cents(closingByKey.value(key)) - Money::Cents(act.closing());
        if (Money::Cents(act.opening) != 0 || !act.postings.isEmpty() || Money::Cents(act.adjustment) != 0)
            out << act;
    }
    splitByKind(db, user, from, to, out);
    return out;
}

// The adjustment lines of an account, one per kind, at the end date after its postings.
void addAdjustment(Report::Section& s, const Activity& a, const QDate& to, bool accountColumn)
{
    for (const auto& [text, amount] : a.parts) {
        const QVariant debit = amount > 0 ? QVariant(Money::Cents(amount)) : QVariant();
        const QVariant credit = amount < 0 ? QVariant(Money::Cents(-amount)) : QVariant();
        QVariantList cells{to, QVariant(), text, debit, credit};
        if (accountColumn)
            cells = {QVariant(), to, text, debit, credit};
        s.rows << Report::Row{cells, Report::Style::Detail, 0};
    }
}

Report::Row row(const QVariantList& cells, Report::Style style = Report::Style::Detail)
{
    return Report::Row{cells, style, 0};
}

} // namespace

ReportModel TrialBalance::Build(const ReportParameters& parameters, QSqlDatabase db) const
{
    ReportModel model;
    model.title = QStringLiteral("Trial Balance Report");
    const QDate from = parameters.date(QStringLiteral("StartDate"));
    const QDate to = parameters.date(QStringLiteral("EndDate"));
    const QList<Activity> accounts = activity(db, env().UserName(), from, to);
    if (accounts.isEmpty())
        return model;
    Report::Section& s = model.addSection(QStringLiteral("Detail"), {{QStringLiteral("Date"), K::Date},
                                                                     {QStringLiteral("Account"), K::Text},
                                                                     {QStringLiteral("Details"), K::Text},
                                                                     {QStringLiteral("Debits"), K::Money},
                                                                     {QStringLiteral("Credits"), K::Money}});
    double totalDebits = 0, totalCredits = 0;
    for (const Activity& a : accounts) {
        s.rows << row({QVariant(), label(a.account)}, Report::Style::Caption);
        double debits = 0, credits = 0;
        if (Money::Cents(a.opening) != 0) {
            const auto [d, c] = sides(a.opening);
            s.rows << row({from, QVariant(), QStringLiteral("Opening balance"), d, c});
            debits += d.toDouble();
            credits += c.toDouble();
        }
        for (const Posting& p : a.postings) {
            s.rows << row({p.date, QVariant(), p.details, p.debit != 0 ? QVariant(Money::Cents(p.debit)) : QVariant(),
                           p.credit != 0 ? QVariant(Money::Cents(p.credit)) : QVariant()});
            debits += p.debit;
            credits += p.credit;
        }
        addAdjustment(s, a, to, false);
        debits += a.adjustmentDebits();
        credits += a.adjustmentCredits();
        s.rows << row({QVariant(), QVariant(), QStringLiteral("Total"), Money::Cents(debits), Money::Cents(credits)},
                      Report::Style::Subtotal);
        const auto [d, c] = sides(a.closing());
        s.rows << row({to, QVariant(), QStringLiteral("Balance"), d, c}, Report::Style::Subtotal);
        totalDebits += debits;
        totalCredits += credits;
    }
    s.rows << row({QVariant(), QStringLiteral("Total"), QVariant(), Money::Cents(totalDebits), Money::Cents(totalCredits)},
                  Report::Style::GrandTotal);
    return model;
}

ReportModel TrialBalanceSummary::Build(const ReportParameters& parameters, QSqlDatabase db) const
{
    ReportModel model;
    model.title = QStringLiteral("Trial Balance Summary");
    const QList<Activity> accounts
        = activity(db, env().UserName(), parameters.date(QStringLiteral("StartDate")), parameters.date(QStringLiteral("EndDate")));
    if (accounts.isEmpty())
        return model;
    Report::Section& s = model.addSection(
        QStringLiteral("Detail"),
        {{QStringLiteral("Account"), K::Text}, {QStringLiteral("Debits"), K::Money}, {QStringLiteral("Credits"), K::Money}});
    double debits = 0, credits = 0;
    for (const Activity& a : accounts) {
        const auto [d, c] = sides(a.closing());
        if (d.isNull() && c.isNull())
            continue;
        s.rows << row({label(a.account), d, c});
        debits += d.toDouble();
        credits += c.toDouble();
    }
    s.rows << row({QStringLiteral("Total"), Money::Cents(debits), Money::Cents(credits)}, Report::Style::GrandTotal);
    return model;
}

ReportModel GeneralLedger::Build(const ReportParameters& parameters, QSqlDatabase db) const
{
    ReportModel model;
    model.title = QStringLiteral("General Ledger Report");
    const QDate from = parameters.date(QStringLiteral("StartDate"));
    const QDate to = parameters.date(QStringLiteral("EndDate"));
    const QList<Activity> accounts
        = activity(db, env().UserName(), from, to, LedgerPostings::AccountList(parameters.text(QStringLiteral("Account"))));
    if (accounts.isEmpty())
        return model;
    Report::Section& s = model.addSection(QStringLiteral("Detail"), {{QStringLiteral("Account"), K::Text},
                                                                     {QStringLiteral("Date"), K::Date},
                                                                     {QStringLiteral("Details"), K::Text},
                                                                     {QStringLiteral("Debits"), K::Money},
                                                                     {QStringLiteral("Credits"), K::Money}});
    for (const Activity& a : accounts) {
        s.rows << row({label(a.account)}, Report::Style::Caption);
        const auto [od, oc] = sides(a.opening);
        s.rows << row({QVariant(), from, QStringLiteral("Opening balance"), od.isNull() && oc.isNull() ? 0.0 : od, oc});
        for (const Posting& p : a.postings)
            s.rows << row({QVariant(), p.date, p.details, p.debit != 0 ? QVariant(Money::Cents(p.debit)) : QVariant(),
                           p.credit != 0 ? QVariant(Money::Cents(p.credit)) : QVariant()});
        addAdjustment(s, a, to, true);
        s.rows << row({QVariant(), QVariant(), QStringLiteral("Movements"), Money::Cents(a.debits()), Money::Cents(a.credits())},
                      Report::Style::Detail);
        const auto [cd, cc] = sides(a.closing());
        s.rows << row({QVariant(), to, QStringLiteral("Closing balance"), cd.isNull() && cc.isNull() ? 0.0 : cd, cc},
                      Report::Style::Subtotal);
    }
    return model;
}

void Register(ReportBuilderRegistry& registry)
{
    registry.add(QStringLiteral("TrialBalance"), std::make_shared<TrialBalance>());
    registry.add(QStringLiteral("TrialBalanceSummary"), std::make_shared<TrialBalanceSummary>());
    registry.add(QStringLiteral("GeneralLedger"), std::make_shared<GeneralLedger>());
    // The chart in chart order, sub-accounts indented by their level.
    TabularReport::Spec list;
    list.sql = QStringLiteral(
        "SELECT replace(printf('%*s', 4 * COALESCE(a.[Level], 0), ''), ' ', char(160)) || COALESCE(a.Description, '') "
        "AS Description, a.Account AS Account, "
        "CASE WHEN a.TaxCode IS NULL THEN NULL ELSE a.TaxCode || COALESCE(' ' || c.Description, '') END AS Category, "
        "c.Rate AS Rate FROM BAccounts AS a LEFT JOIN UTaxCodes AS c ON c.Code = a.TaxCode "
        "ORDER BY a.StartRange, a.Account");
    list.columns = {{QStringLiteral("Description"), K::Text, QStringLiteral("Description")},
                    {QStringLiteral("Account"), K::Text, QStringLiteral("Account")},
                    {QStringLiteral("Tax Category"), K::Text, QStringLiteral("Category")},
                    {QStringLiteral("Tax Rate"), K::Percent, QStringLiteral("Rate")}};
    list.grandTotal = false;
    auto accountList = std::make_shared<TabularReport>(list);
    registry.add(QStringLiteral("AccountList"), [accountList](const ReportParameters& p, QSqlDatabase db) {
        ReportModel m = accountList->Build(p, db);
        m.title = QStringLiteral("Chart of Accounts");
        return m;
    });
}

} // namespace BookReports
