#include "ledger/FinancialStatements.h"

#include "ledger/LedgerSheets.h"
#include "platform/AppEnvironment.h"
#include "platform/SystemRoles.h"
#include "platform/Vb.h"
#include "platform/Money.h"

#include <QHash>
#include <QSet>
#include <cmath>
#include <functional>

using StatementTotals::Account;
using StatementTotals::Totals;

namespace {

using K = Report::Kind;



// The accounts of a statement's section as a tree of the chart, shown to a depth.
class SectionTree {
public:
    using Select = std::function<bool(const Account&)>;
    // sign turns the stored figures into the statement's (expenses and liabilities shown positive).
    SectionTree(const QList<Account>& accounts, const Select& select, double sign) : m_sign(sign)
    {
        for (const Account& a : accounts)
            if (select(a))
                m_nodes << a;
        QSet<QString> codes;
        for (const Account& a : m_nodes)
            codes.insert(a.code.toLower());
        for (int i = 0; i < m_nodes.size(); ++i) {
            // An account is never its own parent (the missing account's line has no code and no parent).
            const QString parent = m_nodes[i].parent.toLower();
            if (codes.contains(parent) && parent != m_nodes[i].code.toLower())
                m_children[parent] << i;
            else
                m_roots << i;
        }
    }

    // The total of the section (its roots with everything under them).
    double total(bool ytd) const
    {
        double sum = 0;
        for (int i : m_roots)
            sum += nodeTotal(i, ytd);
        return Money::Cents(sum);
    }

    // Adds the rows to the depth. cells makes a row's cells from its label and figures.
    using Cells = std::function<QVariantList(const QString& label, double amount, double ytd)>;
    // caption is the template's caption of the section ("Income"): an account of that name is
    // not captioned and totalled again under it.
    void addRows(Report::Section& section, int depth, const Cells& cells, const QString& caption = QString()) const
    {
        // A section under one account with figures ("Income", "Expenses"), or an account named as
        // the section, shows that account's lines straight away: the template's caption and total
        // already name it.
        QList<int> roots;
        for (int i : m_roots)
            if (!blank(i))
                roots << i;
        for (int root : roots) {
            const Account& a = m_nodes[root];
            const bool named = !caption.isEmpty() && a.description.compare(caption, Qt::CaseInsensitive) == 0;
            if (depth == 0 || (roots.size() != 1 && !named)) {
                addNode(section, root, 0, depth, cells);
                continue;
            }
            if (!nil(own(root, false), own(root, true)))
                section.rows << Report::Row{cells(StatementTotals::Label(a.code, a.description), own(root, false),
                                                  own(root, true)),
                                            Report::Style::Detail, 0};
            for (int c : m_children.value(a.code.toLower()))
                addNode(section, c, 0, depth - 1, cells);
        }
    }

private:
    // Each account's figure to the cent, so every total is the sum of the lines shown.
    double own(int i, bool ytd) const { return Money::Cents(m_sign * (ytd ? m_nodes[i].ytd : m_nodes[i].amount)); }
    double nodeTotal(int i, bool ytd) const
    {
        double sum = own(i, ytd);
        for (int c : m_children.value(m_nodes[i].code.toLower()))
            sum += nodeTotal(c, ytd);
        return Money::Cents(sum);
    }
    static bool nil(double amount, double ytd) { return Money::Cents(amount) == 0 && Money::Cents(ytd) == 0; }
    // An account with no figure of its own and none under it: a heading whose lines net to nil
    // is not blank, and is printed with them.
    bool blank(int i) const
    {
        if (!nil(own(i, false), own(i, true)))
            return false;
        for (int c : m_children.value(m_nodes[i].code.toLower()))
            if (!blank(c))
                return false;
        return true;
    }
    static QString indent(int level) { return QString(level * 4, QChar(0x00A0)); }

    void addNode(Report::Section& section, int i, int level, int depth, const Cells& cells) const
    {
        const double amount = nodeTotal(i, false);
        const double ytd = nodeTotal(i, true);
        if (blank(i))
            return;
        const Account& a = m_nodes[i];
        const QString label = StatementTotals::Label(a.code, a.description);
        QList<int> shown;
        if (level < depth)
            for (int c : m_children.value(a.code.toLower()))
                if (!blank(c))
                    shown << c;
        if (shown.isEmpty()) {
            section.rows << Report::Row{cells(indent(level) + label, amount, ytd), Report::Style::Detail, 0};
            return;
        }
        Report::Row caption{QVariantList{indent(level) + label}, Report::Style::Caption, 0};
        section.rows << caption;
        if (!nil(own(i, false), own(i, true)))
            section.rows << Report::Row{cells(indent(level + 1) + label, own(i, false), own(i, true)),
                                        Report::Style::Detail, 0};
        for (int c : shown)
            addNode(section, c, level + 1, depth, cells);
        section.rows << Report::Row{cells(indent(level) + QStringLiteral("Total ") + label, amount, ytd),
                                    Report::Style::Subtotal, 0};
    }

    double m_sign;
    QList<Account> m_nodes;
    QList<int> m_roots;
    QHash<QString, QList<int>> m_children;
};

// Interest and charges: the accounts of the "DefaultInterest" role and every account under one.
QSet<QString> interestAccounts(const QList<Account>& accounts)
{
    QSet<QString> out;
    QHash<QString, QString> parentOf;
    for (const Account& a : accounts)
        parentOf.insert(a.code.toLower(), a.parent.toLower());
    for (const Account& a : accounts) {
        QString code = a.code.toLower();
        for (int guard = 0; guard < 32 && !code.isEmpty(); ++guard) {
            const auto it = std::find_if(accounts.cbegin(), accounts.cend(),
                                         [&](const Account& x) { return x.code.toLower() == code; });
            if (it == accounts.cend())
                break;
            if (it->specialRole.compare(SystemRole::DefaultInterest, Qt::CaseInsensitive) == 0) {
                out.insert(a.code.toLower());
                break;
            }
            code = parentOf.value(code);
        }
    }
    return out;
}

struct ProfitLossSections {
    SectionTree income, cost, expense, interest;
};

ProfitLossSections profitLossSections(const QList<Account>& accounts)
{
    const QSet<QString> interest = interestAccounts(accounts);
    auto role = [&](const char* r, bool wantInterest) {
        return [&, r, wantInterest](const Account& a) {
            return a.reportRole == QLatin1String(r) && interest.contains(a.code.toLower()) == wantInterest;
        };
    };
    return {SectionTree(accounts, role("I", false), 1.0), SectionTree(accounts, role("C", false), -1.0),
            SectionTree(accounts, role("E", false), -1.0),
            SectionTree(accounts, [&](const Account& a) {
                return (a.reportRole == QLatin1String("E") || a.reportRole == QLatin1String("C"))
                       && interest.contains(a.code.toLower());
            }, -1.0)};
}

} // namespace

ProfitLossReport::Figures ProfitLossReport::Compute(const Totals& totals, bool ytd)
{
    const ProfitLossSections s = profitLossSections(totals.accounts);
    return {s.income.total(ytd), s.cost.total(ytd), s.expense.total(ytd), s.interest.total(ytd)};
}

ReportModel ProfitLossReport::Build(const ReportParameters& parameters, QSqlDatabase db) const
{
    ReportModel model;
    model.title = QStringLiteral("Profit and Loss Statement");
    const QDate from = parameters.date(QStringLiteral("StartDate"));
    const QDate to = parameters.date(QStringLiteral("EndDate"));
    if (!from.isValid() || !to.isValid() || from > to)
        return model;
    const bool showYtd = parameters.value(QStringLiteral("ShowYTD")).toBool();
    const bool showPercent = parameters.value(QStringLiteral("ShowPercentage")).toBool();
    const int depth = qMax(0, parameters.value(QStringLiteral("Detail")).toInt());

    const Totals totals = StatementTotals::Calculate(db, env().UserName(), from, to,
                                                     parameters.value(QStringLiteral("Precalculated")).toBool());
    const ProfitLossSections s = profitLossSections(totals.accounts);
    const Figures period = Compute(totals, false);
    const Figures year = Compute(totals, true);

    QList<Report::Column> columns{{QStringLiteral("Account"), K::Text}, {QStringLiteral("Amount"), K::Money}};
    if (showYtd)
        columns << Report::Column{QStringLiteral("Year to date"), K::Money};
    if (showPercent)
        columns << Report::Column{QStringLiteral("% of income"), K::Percent};
    auto figures = [&](double amount, double ytd) {
        QVariantList cells{Money::Cents(amount)};
        if (showYtd)
            cells << Money::Cents(ytd);
        if (showPercent)
            cells << (Money::Cents(period.income) != 0 ? QVariant(amount / period.income) : QVariant());
        return cells;
    };
    auto cells = [&](const QString& label, double amount, double ytd) { return QVariantList{label} + figures(amount, ytd); };
    // A total line of the template: its figures after its label, a share as its text.
    auto totalFigures = [&](double amount, double ytd) {
        QVariantList out = figures(amount, ytd);
        if (showPercent)
            out.last() = Report::formatValue(out.last(), K::Percent);
        return out;
    };

    const struct {
        const SectionTree& tree;
        const char* prefix;
        const char* caption;
    } sections[] = {{s.income, "Income", "Income"},
                    {s.cost, "Cost", "Cost of Sales"},
                    {s.expense, "Expense", "Expenses"},
                    {s.interest, "Interest", "Interest"}};
    bool any = false;
    for (const auto& sec : sections) {
        Report::Section& section = model.addSection(QString::fromLatin1(sec.prefix) + QStringLiteral("Detail"), columns);
        sec.tree.addRows(section, depth, cells, QString::fromLatin1(sec.caption));
        any = any || !section.rows.isEmpty();
        const double amount = sec.tree.total(false);
        const double ytd = sec.tree.total(true);
        model.setField(QString::fromLatin1(sec.prefix) + QStringLiteral("Totals"), totalFigures(amount, ytd), K::Money);
        if (showYtd || showPercent) {
            QVariantList heads{QStringLiteral("Amount")};
            if (showYtd)
                heads << QStringLiteral("Year to date");
            if (showPercent)
                heads << QStringLiteral("% of income");
            model.setField(QString::fromLatin1(sec.prefix) + QStringLiteral("Captions"), heads, K::Text);
        }
    }
    if (!any) {
        model.sections.clear();
        model.fields.clear();
        return model; // nothing in the period: the no-data page
    }
    model.setField(QStringLiteral("GrossTotals"), totalFigures(period.gross(), year.gross()), K::Money);
    model.setField(QStringLiteral("BeforeInterestTotals"), totalFigures(period.beforeInterest(), year.beforeInterest()),
                   K::Money);
    model.setField(QStringLiteral("NetTotals"), totalFigures(period.net(), year.net()), K::Money);
    return model;
}

ReportModel BalanceSheetReport::Build(const ReportParameters& parameters, QSqlDatabase db) const
{
    ReportModel model;
    model.title = QStringLiteral("Balance Sheet");
    const QDate from = parameters.date(QStringLiteral("StartDate"));
    const QDate to = parameters.date(QStringLiteral("EndDate"));
    if (!from.isValid() || !to.isValid() || from > to)
        return model;
    const int depth = qMax(0, parameters.value(QStringLiteral("Detail")).toInt());
    // A balance sheet is of its end date alone as the period its start date falls in sees it: it
    // is worked from that period's start (the year start) with that period's openings, whatever
    // start date was chosen in it, so the funds hold the whole year's profit. A range from one
    // period into the next is read through the earlier period's openings: the later period's
    // typed openings count only in a range that starts in it.
    const Totals totals = StatementTotals::Calculate(db, env().UserName(), StatementTotals::YearStart(db, from), to,
                                                     parameters.value(QStringLiteral("Precalculated")).toBool());

    // Assets and liabilities at the end date (their period figure is their balance, depreciation
    // included); the proprietor's accounts over the year, so the funds hold the year's profit.
    // The retained earnings hold the year's profit as the profit and loss statement shows it (the
    // sum of its lines to the cent, with the income tax accounts below them) and what is typed for
    // them: the retained earnings brought forward.
    const ProfitLossReport::Figures year = ProfitLossReport::Compute(totals, true);
    double belowTheLine = 0;
    for (const Account& a : totals.accounts)
        if (a.reportRole == QLatin1String("B"))
            belowTheLine += Money::Cents(a.ytd);
    QList<Account> accounts = totals.accounts;
    for (Account& a : accounts) {
        if (a.reportRole == QLatin1String("P"))
            a.amount = a.ytd;
        if (a.specialRole.compare(SystemRole::RetainedEarnings, Qt::CaseInsensitive) == 0)
            a.amount = year.net() + belowTheLine + Money::Cents(a.typed);
    }
    auto role = [](const char* r) { return [r](const Account& a) { return a.reportRole == QLatin1String(r); }; };
    const SectionTree proprietor(accounts, role("P"), 1.0);
    const SectionTree assets(accounts, role("A"), 1.0);
    const SectionTree liabilities(accounts, role("L"), -1.0);

    const QList<Report::Column> columns{{QStringLiteral("Account"), K::Text}, {QStringLiteral("Amount"), K::Money}};
    auto cells = [](const QString& label, double amount, double) { return QVariantList{label, Money::Cents(amount)}; };
    const struct {
        const SectionTree& tree;
        const char* detail;
        const char* total;
    } sections[] = {{proprietor, "ProprietorDetail", "ProprietorTotal"},
                    {assets, "AssetDetail", "AssetTotal"},
                    {liabilities, "LiabilityDetail", "LiabilityTotal"}};
    bool any = false;
    for (const auto& sec : sections) {
        Report::Section& section = model.addSection(QString::fromLatin1(sec.detail), columns);
        sec.tree.addRows(section, depth, cells);
        any = any || !section.rows.isEmpty();
        model.setField(QString::fromLatin1(sec.total), Money::Cents(sec.tree.total(false)), K::Money);
    }
    if (!any) {
        model.sections.clear();
        model.fields.clear();
        return model;
    }
    model.setField(QStringLiteral("NetAssets"), Money::Cents(assets.total(false) - liabilities.total(false)), K::Money);
    return model;
}

namespace FinancialStatements {
void Register(ReportBuilderRegistry& registry)
{
    registry.add(QStringLiteral("ProfitLoss"), std::make_shared<ProfitLossReport>());
    registry.add(QStringLiteral("BalanceSheet"), std::make_shared<BalanceSheetReport>());
    LedgerSheets::Register(registry);
}
} // namespace FinancialStatements
