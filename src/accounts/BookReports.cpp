#include "accounts/BookReports.h"

#include "accounts/LedgerPostings.h"
#include "ledger/AccountTotals.h"
#include "ledger/InvoiceFreight.h"
#include "ledger/StatementTotals.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/Money.h"
#include "platform/SystemRoles.h"
#include "platform/TabularReport.h"
#include "platform/Vb.h"

#include <QSet>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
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

// The postings of the period by account, each account's in the order they came, for reading back
// a block at a time: an account's postings are packed into a buffer of their own and, when they
// are to be kept on file, a full buffer goes to a temporary file, so the year's postings are never
// held in memory together.
class PostingsByAccount {
public:
    struct Entry {
        QDate date;
        QString details;
        double debit = 0;
        double credit = 0;
    };

    PostingsByAccount(qsizetype accounts, bool onFile) : m_accounts(accounts), m_onFile(onFile) {}

    void add(qsizetype account, const Posting& p)
    {
        Account& a = m_accounts[account];
        const qint64 day = p.date.toJulianDay();
        const qint32 length = qint32(p.details.size());
        a.open.append(reinterpret_cast<const char*>(&day), sizeof day);
        a.open.append(reinterpret_cast<const char*>(&p.debit), sizeof p.debit);
        a.open.append(reinterpret_cast<const char*>(&p.credit), sizeof p.credit);
        a.open.append(reinterpret_cast<const char*>(&length), sizeof length);
        a.open.append(reinterpret_cast<const char*>(p.details.constData()), length * qsizetype(sizeof(QChar)));
        if (m_onFile && a.open.size() >= kBlockBytes)
            write(a);
    }

    // The account's blocks: those written to the file, then the one still in memory.
    qsizetype blocks(qsizetype account) const
    {
        const Account& a = m_accounts[account];
        return a.written.size() + (a.open.isEmpty() ? 0 : 1);
    }

    QList<Entry> block(qsizetype account, qsizetype index) const
    {
        const Account& a = m_accounts[account];
        QByteArray bytes;
        if (index < a.written.size()) {
            m_file->seek(a.written[index].first);
            bytes = m_file->read(a.written[index].second);
            if (bytes.size() != a.written[index].second)
                throw std::runtime_error("The report's temporary file could not be read back.");
        } else {
            bytes = a.open;
        }
        QList<Entry> out;
        const char* at = bytes.constData();
        const char* end = at + bytes.size();
        const auto take = [&at](auto& value) {
            std::memcpy(&value, at, sizeof value);
            at += sizeof value;
        };
        while (at < end) {
            Entry e;
            qint64 day = 0;
            qint32 length = 0;
            take(day);
            take(e.debit);
            take(e.credit);
            take(length);
            e.date = QDate::fromJulianDay(day);
            e.details = QString(reinterpret_cast<const QChar*>(at), length);
            at += length * qsizetype(sizeof(QChar));
            out << std::move(e);
        }
        return out;
    }

private:
    static constexpr qsizetype kBlockBytes = 16 * 1024;
    struct Account {
        QByteArray open;
        QList<QPair<qint64, qint64>> written; // offset and size of each block in the file
    };

    void write(Account& a)
    {
        if (!m_file) {
            m_file = std::make_unique<QTemporaryFile>();
            if (!m_file->open())
                throw std::runtime_error("The report's temporary file could not be made.");
        }
        const qint64 offset = m_file->size();
        m_file->seek(offset);
        if (m_file->write(a.open) != a.open.size())
            throw std::runtime_error("The report's temporary file could not be written.");
        a.written << qMakePair(offset, qint64(a.open.size()));
        a.open.clear();
    }

    QList<Account> m_accounts;
    bool m_onFile;
    std::unique_ptr<QTemporaryFile> m_file;
};

// What the period did to each account: its opening balance, the sums of its postings and the
// adjustment that takes it to the statements' figure at the end date, in chart order.
struct Activity {
    LedgerPostings::AccountInfo account;
    qsizetype slot = 0; // the account's place in the chart, where PostingsByAccount keeps its postings
    double opening = 0;
    qint64 postings = 0; // how many
    double postingDebits = 0;
    double postingCredits = 0;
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
        return (parts.isEmpty() ? (adjustment > 0 ? adjustment : 0) : adjustmentDebits()) + postingDebits;
    }
    double credits() const
    {
        return (parts.isEmpty() ? (adjustment < 0 ? -adjustment : 0) : adjustmentCredits()) + postingCredits;
    }
    double closing() const { return opening + debits() - credits(); }
};

// The accounts with activity, and their postings when the report lists them.
struct Book {
    QList<Activity> accounts;
    std::shared_ptr<const PostingsByAccount> postings;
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
    const auto in = [](const QString& role, std::initializer_list<QString> names) {
        for (const QString& n : names)
            if (role.compare(n, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    double superOwed = 0;
    for (const Activity& a : accounts)
        if (in(roles.value(a.account.code.toLower()), {SystemRole::SuperannuationPayable}))
            superOwed += Money::Cents(a.adjustment);
    const QString dayAfter = vb::SqlDate(to.addDays(1));
    // The accounts with invoice lines to the end date, and with accrued rows in the range, each
    // read once and only when an account needs them.
    std::optional<QSet<QString>> invoiced, accrued;
    const auto codesOf = [&](std::optional<QSet<QString>>& codes, const QString& sql,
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
        if (in(role, {SystemRole::Depreciation, SystemRole::ProfitOnSale, SystemRole::LossOnSale, SystemRole::SaleOfAsset}) || assets.contains(key))
            kind = kDepreciation;
        else if (in(role, {SystemRole::Wages, SystemRole::WagesWithholding, SystemRole::ProvisionForPAYG, SystemRole::ProvisionForWithholding, SystemRole::PAYGTax,
                           SystemRole::WithholdingTax, SystemRole::SuperannuationPayable, SystemRole::SuperLevy}))
            kind = kPayroll;
        else if (in(role, {SystemRole::Prepayments, SystemRole::IncomeInAdvance}))
            kind = kAccruals;
        else if (in(role, {SystemRole::TradeDebtor, SystemRole::TradeCreditor, SystemRole::ProvisionForGSTCollected, SystemRole::ProvisionForGSTPaid}))
            kind = kUnpaid;
        else if (in(role, {SystemRole::CashAtBank})) {
            const double owed = -superOwed;
            if (owed != 0)
                a.parts << qMakePair(QString::fromLatin1(kPayroll), owed);
            if (Money::Cents(total - owed) != 0)
                a.parts << qMakePair(QString::fromLatin1(kAdjustment), Money::Cents(total - owed));
            continue;
        } else if (in(role, {SystemRole::TaxCollected, SystemRole::TaxPaid}))
            kind = accruals ? kUnpaid : kAdjustment;
        else if (accruals && codesOf(invoiced, QStringLiteral("SELECT Account FROM %1 AS x WHERE x.[Date] < ? UNION "
                                                              "SELECT Account FROM %2 AS x WHERE x.[Date] < ?")
                                                   .arg(InvoiceFreight::Lines(InvoiceLedger::Ledger::Debtors),
                                                        InvoiceFreight::Lines(InvoiceLedger::Ledger::Creditors)),
                                     {dayAfter, dayAfter}).contains(key))
            kind = kUnpaid;
        else if (codesOf(accrued, "SELECT DISTINCT Account FROM BTransactions WHERE Accrued <> 0 "
                                  "AND HasChildren = 0 AND AccruedFrom < ? AND AccruedTo >= ?",
                         {dayAfter, vb::SqlDate(from)}).contains(key))
            kind = kAccruals;
        a.parts << qMakePair(QString::fromLatin1(kind), total);
    }
}

// The period's activity of every account (of those in `only` when it names any); its postings too
// unless `postingsKept` is None, kept by account for reading back, in memory or on file.
enum class Kept { None, InMemory, OnFile };
Book activity(QSqlDatabase db, const QString& user, const QDate& from, const QDate& to, const QStringList& only,
              Kept postingsKept)
{
    Book book;
    if (!from.isValid() || !to.isValid() || from > to)
        return book;
    // The figures at the start and at the end are the statements': one totals run of the year to
    // the day before the start, one to the end date.
    const QDate yearStart = StatementTotals::YearStart(db, from);
    const QHash<QString, double> before = LedgerPostings::StatementBalances(db, user, yearStart, from.addDays(-1));
    const QHash<QString, double> after = LedgerPostings::StatementBalances(db, user, yearStart, to);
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
    QList<Activity> accounts(chart.size());
    QHash<QString, qsizetype> slotOf; // lower-case code -> place in the chart
    for (qsizetype i = 0; i < chart.size(); ++i) {
        accounts[i].account = chart[i];
        accounts[i].slot = i;
        const QString key = chart[i].code.toLower();
        if ((wanted.isEmpty() || wanted.contains(key)) && !slotOf.contains(key))
            slotOf.insert(key, i);
    }
    auto postings = postingsKept == Kept::None
                        ? nullptr
                        : std::make_shared<PostingsByAccount>(chart.size(), postingsKept == Kept::OnFile);
    QHash<QString, qsizetype> slotAsWritten; // the codes as the postings spell them: no lower-casing each
    LedgerPostings::Collect(db, from, to, [&](const Posting& p) {
        auto known = slotAsWritten.constFind(p.account);
        if (known == slotAsWritten.cend())
            known = slotAsWritten.insert(p.account, slotOf.value(p.account.toLower(), -1));
        const qsizetype slot = *known;
        if (slot < 0)
            return;
        Activity& a = accounts[slot];
        ++a.postings;
        a.postingDebits += p.debit;
        a.postingCredits += p.credit;
        if (postings)
            postings->add(slot, p);
    });
    for (Activity& act : accounts) {
        const QString key = act.account.code.toLower();
        if (!wanted.isEmpty() && !wanted.contains(key))
            continue;
        const Activity& same = accounts[slotOf.value(key)]; // a code the chart holds twice shares its postings
        act.slot = same.slot;
        act.postings = same.postings;
        act.postingDebits = same.postingDebits;
        act.postingCredits = same.postingCredits;
        act.opening = openingByKey.value(key);
        act.adjustment = Money::Cents(closingByKey.value(key)) - Money::Cents(act.closing());
        if (Money::Cents(act.opening) != 0 || act.postings != 0 || Money::Cents(act.adjustment) != 0)
            book.accounts << act;
    }
    splitByKind(db, user, from, to, book.accounts);
    book.postings = std::move(postings);
    return book;
}

// The adjustment lines of an account, one per kind, at the end date after its postings.
void addAdjustment(QList<Report::Row>& rows, const Activity& a, const QDate& to, bool accountColumn)
{
    for (const auto& [text, amount] : a.parts) {
        const QVariant debit = amount > 0 ? QVariant(Money::Cents(amount)) : QVariant();
        const QVariant credit = amount < 0 ? QVariant(Money::Cents(-amount)) : QVariant();
        QVariantList cells{to, QVariant(), text, debit, credit};
        if (accountColumn)
            cells = {QVariant(), to, text, debit, credit};
        rows << Report::Row{cells, Report::Style::Detail, 0};
    }
}

Report::Row row(const QVariantList& cells, Report::Style style = Report::Style::Detail)
{
    return Report::Row{cells, style, 0};
}

// How a report lays each account out: the rows before its postings, the row of a posting, the
// rows after them; and the rows after the last account.
struct Layout {
    std::function<void(QList<Report::Row>&, const Activity&)> head;
    std::function<Report::Row(const PostingsByAccount::Entry&)> posting;
    std::function<void(QList<Report::Row>&, const Activity&)> tail;
    QList<Report::Row> end;
};

// Reads the rows of a book's accounts from the first, the postings a block at a time.
Report::RowReader readRows(std::shared_ptr<const Book> book, std::shared_ptr<const Layout> layout)
{
    enum Stage { Head, Postings, Tail, Done };
    struct State {
        qsizetype account = 0;
        Stage stage = Head;
        qsizetype block = 0;
        QList<Report::Row> rows;
        qsizetype at = 0;
    };
    return [book, layout, s = State{}](Report::Row& out) mutable {
        while (s.at >= s.rows.size()) {
            s.rows.clear();
            s.at = 0;
            if (s.stage == Done)
                return false;
            if (s.account >= book->accounts.size()) {
                s.rows = layout->end;
                s.stage = Done;
                continue;
            }
            const Activity& a = book->accounts[s.account];
            switch (s.stage) {
            case Head:
                layout->head(s.rows, a);
                s.stage = Postings;
                s.block = 0;
                break;
            case Postings:
                if (book->postings && s.block < book->postings->blocks(a.slot)) {
                    for (const PostingsByAccount::Entry& e : book->postings->block(a.slot, s.block++))
                        s.rows << layout->posting(e);
                } else {
                    s.stage = Tail;
                }
                break;
            default:
                layout->tail(s.rows, a);
                s.stage = Head;
                ++s.account;
                break;
            }
        }
        out = std::move(s.rows[s.at++]);
        return true;
    };
}

// A report of the book's accounts in one section: held whole (Build), or, past Report::LongList
// rows, kept on the postings and read as the pages are laid out (Stream).
ReportModel bookModel(const QString& title, const QList<Report::Column>& columns, Book book, Layout layout,
                      bool stream)
{
    ReportModel model;
    model.title = title;
    if (book.accounts.isEmpty())
        return model;
    Report::Section& s = model.addSection(QStringLiteral("Detail"), columns);
    auto held = std::make_shared<const Book>(std::move(book));
    auto shape = std::make_shared<const Layout>(std::move(layout));
    Report::RowReader read = readRows(held, shape);
    Report::Row r;
    while ((!stream || s.rows.size() <= Report::LongList) && read(r))
        s.rows << std::move(r);
    if (s.rows.size() > Report::LongList && stream) {
        s.rows.clear();
        s.stream = [held, shape]() { return readRows(held, shape); };
    }
    return model;
}

QVariant postingAmount(double amount)
{
    return amount != 0 ? QVariant(Money::Cents(amount)) : QVariant();
}

ReportModel trialBalance(const ReportParameters& parameters, QSqlDatabase db, bool stream)
{
    const QDate from = parameters.date(QStringLiteral("StartDate"));
    const QDate to = parameters.date(QStringLiteral("EndDate"));
    Book book = activity(db, env().UserName(), from, to, {}, stream ? Kept::OnFile : Kept::InMemory);
    // Each account's debits and credits: its opening on its side, its postings and its adjustments.
    const auto debits = [](const Activity& a) {
        return sides(a.opening).first.toDouble() + a.postingDebits + a.adjustmentDebits();
    };
    const auto credits = [](const Activity& a) {
        return sides(a.opening).second.toDouble() + a.postingCredits + a.adjustmentCredits();
    };
    double totalDebits = 0, totalCredits = 0;
    for (const Activity& a : book.accounts) {
        totalDebits += debits(a);
        totalCredits += credits(a);
    }
    Layout layout;
    layout.head = [from](QList<Report::Row>& rows, const Activity& a) {
        rows << row({QVariant(), label(a.account)}, Report::Style::Caption);
        if (Money::Cents(a.opening) != 0) {
            const auto [d, c] = sides(a.opening);
            rows << row({from, QVariant(), QStringLiteral("Opening balance"), d, c});
        }
    };
    layout.posting = [](const PostingsByAccount::Entry& p) {
        return row({p.date, QVariant(), p.details, postingAmount(p.debit), postingAmount(p.credit)});
    };
    layout.tail = [to, debits, credits](QList<Report::Row>& rows, const Activity& a) {
        addAdjustment(rows, a, to, false);
        rows << row({QVariant(), QVariant(), QStringLiteral("Total"), Money::Cents(debits(a)), Money::Cents(credits(a))},
                    Report::Style::Subtotal);
        const auto [d, c] = sides(a.closing());
        rows << row({to, QVariant(), QStringLiteral("Balance"), d, c}, Report::Style::Subtotal);
    };
    layout.end = {row({QVariant(), QStringLiteral("Total"), QVariant(), Money::Cents(totalDebits), Money::Cents(totalCredits)},
                      Report::Style::GrandTotal)};
    return bookModel(QStringLiteral("Trial Balance Report"),
                     {{QStringLiteral("Date"), K::Date},
                      {QStringLiteral("Account"), K::Text},
                      {QStringLiteral("Details"), K::Text},
                      {QStringLiteral("Debits"), K::Money},
                      {QStringLiteral("Credits"), K::Money}},
                     std::move(book), std::move(layout), stream);
}

ReportModel generalLedger(const ReportParameters& parameters, QSqlDatabase db, bool stream)
{
    const QDate from = parameters.date(QStringLiteral("StartDate"));
    const QDate to = parameters.date(QStringLiteral("EndDate"));
    Book book = activity(db, env().UserName(), from, to,
                         LedgerPostings::AccountList(parameters.text(QStringLiteral("Account"))),
                         stream ? Kept::OnFile : Kept::InMemory);
    Layout layout;
    layout.head = [from](QList<Report::Row>& rows, const Activity& a) {
        rows << row({label(a.account)}, Report::Style::Caption);
        const auto [od, oc] = sides(a.opening);
        rows << row({QVariant(), from, QStringLiteral("Opening balance"), od.isNull() && oc.isNull() ? 0.0 : od, oc});
    };
    layout.posting = [](const PostingsByAccount::Entry& p) {
        return row({QVariant(), p.date, p.details, postingAmount(p.debit), postingAmount(p.credit)});
    };
    layout.tail = [to](QList<Report::Row>& rows, const Activity& a) {
        addAdjustment(rows, a, to, true);
        rows << row({QVariant(), QVariant(), QStringLiteral("Movements"), Money::Cents(a.debits()), Money::Cents(a.credits())},
                    Report::Style::Detail);
        const auto [cd, cc] = sides(a.closing());
        rows << row({QVariant(), to, QStringLiteral("Closing balance"), cd.isNull() && cc.isNull() ? 0.0 : cd, cc},
                    Report::Style::Subtotal);
    };
    return bookModel(QStringLiteral("General Ledger Report"),
                     {{QStringLiteral("Account"), K::Text},
                      {QStringLiteral("Date"), K::Date},
                      {QStringLiteral("Details"), K::Text},
                      {QStringLiteral("Debits"), K::Money},
                      {QStringLiteral("Credits"), K::Money}},
                     std::move(book), std::move(layout), stream);
}

} // namespace

ReportModel TrialBalance::Build(const ReportParameters& parameters, QSqlDatabase db) const
{
    return trialBalance(parameters, db, false);
}

ReportModel TrialBalance::Stream(const ReportParameters& parameters, QSqlDatabase db) const
{
    return trialBalance(parameters, db, true);
}

ReportModel TrialBalanceSummary::Build(const ReportParameters& parameters, QSqlDatabase db) const
{
    ReportModel model;
    model.title = QStringLiteral("Trial Balance Summary");
    const QList<Activity> accounts = activity(db, env().UserName(), parameters.date(QStringLiteral("StartDate")),
                                              parameters.date(QStringLiteral("EndDate")), {}, Kept::None)
                                         .accounts;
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
    return generalLedger(parameters, db, false);
}

ReportModel GeneralLedger::Stream(const ReportParameters& parameters, QSqlDatabase db) const
{
    return generalLedger(parameters, db, true);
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
