#include "accounts/BookReports.h"

#include "accounts/LedgerPostings.h"
#include "platform/TabularReport.h"
#include "platform/Vb.h"

#include <QSet>
#include <cmath>

namespace BookReports {

namespace {

using K = Report::Kind;
using LedgerPostings::Posting;

using Report::cents;


QString label(const LedgerPostings::AccountInfo& a)
{
    return a.description.isEmpty() ? a.code : a.code + QLatin1Char(' ') + a.description;
}

// A balance (debit positive) on its side: {debit, credit}, the other cell empty.
QPair<QVariant, QVariant> sides(double balance)
{
    const double b = cents(balance);
    if (b == 0)
        return {QVariant(), QVariant()};
    if (b < 0)
        return {QVariant(), -b};
    return {b, QVariant()};
}

// What the period did to each account: its opening balance and its postings, in chart order.
struct Activity {
    LedgerPostings::AccountInfo account;
    double opening = 0;
    QList<Posting> postings;
    double debits() const
    {
        double s = 0;
        for (const Posting& p : postings)
            s += p.debit;
        return s;
    }
    double credits() const
    {
        double s = 0;
        for (const Posting& p : postings)
            s += p.credit;
        return s;
    }
    double closing() const { return opening + debits() - credits(); }
};

QList<Activity> activity(QSqlDatabase db, const QDate& from, const QDate& to, const QStringList& only = {})
{
    QList<Activity> out;
    if (!from.isValid() || !to.isValid() || from > to)
        return out;
    const QHash<QString, double> opening = LedgerPostings::OpeningBalances(db, from);
    QHash<QString, QList<Posting>> byAccount;
    for (const Posting& p : LedgerPostings::Collect(db, from, to))
        byAccount[p.account.toLower()] << p;
    QHash<QString, double> openingByKey;
    for (auto it = opening.cbegin(); it != opening.cend(); ++it)
        openingByKey[it.key().toLower()] += it.value();
    QSet<QString> wanted;
    for (const QString& code : only)
        wanted.insert(code.toLower());
    for (const LedgerPostings::AccountInfo& a : LedgerPostings::Chart(db)) {
        const QString key = a.code.toLower();
        if (!wanted.isEmpty() && !wanted.contains(key))
            continue;
        Activity act{a, openingByKey.value(key), byAccount.value(key)};
        if (cents(act.opening) != 0 || !act.postings.isEmpty())
            out << act;
    }
    return out;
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
    const QList<Activity> accounts = activity(db, from, to);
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
        if (cents(a.opening) != 0) {
            const auto [d, c] = sides(a.opening);
            s.rows << row({from, QVariant(), QStringLiteral("Opening balance"), d, c});
            debits += d.toDouble();
            credits += c.toDouble();
        }
        for (const Posting& p : a.postings) {
            s.rows << row({p.date, QVariant(), p.details, p.debit != 0 ? QVariant(cents(p.debit)) : QVariant(),
                           p.credit != 0 ? QVariant(cents(p.credit)) : QVariant()});
            debits += p.debit;
            credits += p.credit;
        }
        s.rows << row({QVariant(), QVariant(), QStringLiteral("Total"), cents(debits), cents(credits)},
                      Report::Style::Subtotal);
        const auto [d, c] = sides(a.closing());
        s.rows << row({to, QVariant(), QStringLiteral("Balance"), d, c}, Report::Style::Subtotal);
        totalDebits += debits;
        totalCredits += credits;
    }
    s.rows << row({QVariant(), QStringLiteral("Total"), QVariant(), cents(totalDebits), cents(totalCredits)},
                  Report::Style::GrandTotal);
    return model;
}

ReportModel TrialBalanceSummary::Build(const ReportParameters& parameters, QSqlDatabase db) const
{
    ReportModel model;
    model.title = QStringLiteral("Trial Balance Summary");
    const QList<Activity> accounts
        = activity(db, parameters.date(QStringLiteral("StartDate")), parameters.date(QStringLiteral("EndDate")));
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
    s.rows << row({QStringLiteral("Total"), cents(debits), cents(credits)}, Report::Style::GrandTotal);
    return model;
}

ReportModel GeneralLedger::Build(const ReportParameters& parameters, QSqlDatabase db) const
{
    ReportModel model;
    model.title = QStringLiteral("General Ledger Report");
    const QDate from = parameters.date(QStringLiteral("StartDate"));
    const QDate to = parameters.date(QStringLiteral("EndDate"));
    const QList<Activity> accounts
        = activity(db, from, to, LedgerPostings::AccountList(parameters.text(QStringLiteral("Account"))));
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
            s.rows << row({QVariant(), p.date, p.details, p.debit != 0 ? QVariant(cents(p.debit)) : QVariant(),
                           p.credit != 0 ? QVariant(cents(p.credit)) : QVariant()});
        s.rows << row({QVariant(), QVariant(), QStringLiteral("Movements"), cents(a.debits()), cents(a.credits())},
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
