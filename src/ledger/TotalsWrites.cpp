#include "ledger/TotalsWrites.h"

#include "ledger/DrawerRows.h"
#include "ledger/RawStatement.h"
#include "ledger/TotalsRun.h"
#include "platform/InvoiceLedger.h"
#include "platform/ReferenceCodes.h"

#include <QHash>
#include <QSet>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>

#ifndef SQLITE_ENABLE_PREUPDATE_HOOK
// The system's SQLite carries the pre-update hook (Debian builds it so); its header declares the
// hook's functions only where SQLITE_ENABLE_PREUPDATE_HOOK is defined, which the program is not
// built with.
extern "C" {
void* sqlite3_preupdate_hook(sqlite3* db,
    void (*xPreUpdate)(void*, sqlite3*, int, const char*, const char*, sqlite3_int64, sqlite3_int64), void*);
int sqlite3_preupdate_old(sqlite3*, int, sqlite3_value**);
int sqlite3_preupdate_new(sqlite3*, int, sqlite3_value**);
int sqlite3_preupdate_count(sqlite3*);
int sqlite3_preupdate_blobwrite(sqlite3*);
}
#endif

namespace TotalsWrites {

namespace {

// Before every day, and after every day: the bounds of a day that is not a plain date.
const QByteArray kFirst = QByteArrayLiteral("");
const QByteArray kLast = QByteArrayLiteral("\xff");

// The days a write touches: the earliest and the latest.
struct Span {
    QByteArray from, to;
    bool any = false;
    void add(const QByteArray& first, const QByteArray& last)
    {
        if (!any || first < from) from = first;
        if (!any || last > to) to = last;
        any = true;
    }
    void add(const Span& s)
    {
        if (s.any) add(s.from, s.to);
    }
    // A value of a date column, as the figures compare it with a day: a plain date by its day;
    // nothing when Null (it is in no range); any other value (a number, which comes before every
    // date, a blob after them, text of another form) before and after every day.
    void add(int type, QByteArrayView text)
    {
        if (type == SQLITE_NULL) return;
        const auto digit = [&](qsizetype i) { return text[i] >= '0' && text[i] <= '9'; };
        if (type == SQLITE_TEXT && text.size() >= 10 && digit(0) && digit(1) && digit(2) && digit(3) && text[4] == '-'
            && digit(5) && digit(6) && text[7] == '-' && digit(8) && digit(9)) {
            const QByteArray day = text.first(10).toByteArray();
            add(day, day);
        } else {
            add(kFirst, kLast);
        }
    }
    void add(sqlite3_value* v)
    {
        const int type = sqlite3_value_type(v);
        const auto* p = type == SQLITE_TEXT ? reinterpret_cast<const char*>(sqlite3_value_text(v)) : nullptr;
        add(type, p ? QByteArrayView(p, sqlite3_value_bytes(v)) : QByteArrayView());
    }
    void add(const RawStatement& q, int column) { add(q.type(column), q.textView(column)); }
};

enum class Kind { Rows, Lines, Invoices, Payments, Openings, Bills, Anything };

// A table of the books some figure reads, with the places of the columns its writes are told by.
struct Table {
    QByteArray name;
    Kind kind = Kind::Anything;
    int ledger = 0; // lines, invoices and payments: 0 the debtors', 1 the creditors'
    int columns = -1;
    std::vector<char> read;   // per column: some figure reads it
    std::vector<int> dates;   // the dates its rows count on
    int number = -1;          // the row's number (cashbook row, line, invoice)
    int parent = -1, code = -1, asset = -1, assetNumber = -1, accrued = -1; // cashbook rows
    int credited = -1;        // lines: the line a credit takes off
    int line = -1, row = -1;  // payments: their line and cashbook row
    int period = -1;          // openings
    int invoice = -1;         // bills: the invoice whose payments the drawer takes
};

// The columns of the watched tables that no figure reads: a change of these alone changes nothing.
const char* const kRowsUnread[] = {"SortDate", "PaymentNumber", "Details", "Automatic", "ChequeBank", "ChequeName",
    "ChequeBSB", "ChequeAccount", "Timestamp"};
const char* const kLinesUnread[] = {"SortDate", "Description", "Quantity", "Price", "TaxAmount", "Payed",
    "ReferenceNumber", "TemplateClient"};
const char* const kInvoicesUnread[] = {"Client", "ReferenceNumber", "RelatedPurchaseOrder", "Notes", "ShipName",
    "ShipAddress", "ShipSuburb", "ShipState", "ShipPostcode"};

// The columns of a medical bill that a figure reads: the drawer takes the payments of its invoice
// (DrawerRows::TopLevel). Its presence is read too (DrawerRows::MayHoldAny), at every look.
const char* const kBillsRead[] = {"InvoiceNumber"};

// The tables a figure asks only whether any row is in (DrawerRows::MayHoldAny), which every look
// reads again: a row coming or going tells, a change of one tells nothing.
const char* const kPresenceRead[] = {"MTimesheets", "MBills"};

// The tables whose every write may change anything: the chart, the tax codes, the posting rules,
// the periods and the depreciation schedules.
const char* const kAnything[] = {"BAccounts", "BAccountRules", "UTaxCodes", "UPeriods", "BDepreciation"};

constexpr InvoiceLedger::Ledger kLedgers[] = {InvoiceLedger::Ledger::Debtors, InvoiceLedger::Ledger::Creditors};

// Past this many rows written between two looks, the writes are not told one by one: anything.
constexpr int kMostNotes = 4096;

// What the connection wrote since the last look, as seen.
struct Notes {
    bool all = false;
    int count = 0;
    Span own;                         // the written rows' own days
    QHash<qint64, Span> rows;         // the cashbook rows written, by number, and their days
    QSet<qint64> parents;             // the parents of those rows
    QSet<qint64> named;               // rows whose lines and reversals are looked up
    QSet<qint64> paidRows;            // rows whose payments are looked up
    QHash<qint64, Span> lines[2];     // the invoice lines written, by number, and their days
    QSet<qint64> credited[2];         // lines credits written take off
    QHash<qint64, Span> invoices[2];  // invoices written (their freight), by number
    struct Payment {
        qint64 line, row;
        bool hasLine, hasRow;
    };
    std::vector<Payment> payments[2];
    QSet<qint64> periods;             // the periods of openings written
    QSet<qint64> billInvoices;        // the invoices of bills written: their payments are looked up

    bool full()
    {
        if (++count <= kMostNotes) return false;
        *this = Notes();
        all = true;
        return true;
    }
};

struct Watched {
    std::vector<Table> tables;
    qint64 schema = -1;
    int holds = 0; // whether the drawer's rows may hold takings (DrawerRows::MayHoldAny) at the last look
    Notes notes;
    const Table* find(const char* name) const
    {
        for (const Table& t : tables)
            if (sqlite3_stricmp(t.name.constData(), name) == 0) return &t;
        return nullptr;
    }
};
thread_local std::unordered_map<sqlite3*, std::unique_ptr<Watched>> watched;

// A number a row is joined by; false for a value no join matches (Null). A value that is neither
// is not told (anything).
bool numberOf(sqlite3_value* v, qint64* n, Notes& notes)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return false;
    case SQLITE_INTEGER: *n = sqlite3_value_int64(v); return true;
    default: notes.all = true; return false;
    }
}

bool same(sqlite3_value* a, sqlite3_value* b)
{
    const int type = sqlite3_value_type(a);
    if (type != sqlite3_value_type(b)) return false;
    switch (type) {
    case SQLITE_NULL: return true;
    case SQLITE_INTEGER: return sqlite3_value_int64(a) == sqlite3_value_int64(b);
    case SQLITE_FLOAT: return sqlite3_value_double(a) == sqlite3_value_double(b);
    default: {
        const int n = sqlite3_value_bytes(a);
        if (n != sqlite3_value_bytes(b)) return false;
        const void* pa = type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_value_text(a)) : sqlite3_value_blob(a);
        const void* pb = type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_value_text(b)) : sqlite3_value_blob(b);
        return n == 0 || std::memcmp(pa, pb, size_t(n)) == 0;
    }
    }
}

// Nonzero, as a figure's condition "<> 0" reads it (Null is not).
bool nonzero(sqlite3_value* v)
{
    const int type = sqlite3_value_type(v);
    return type != SQLITE_NULL && !(type == SQLITE_INTEGER && sqlite3_value_int64(v) == 0)
           && !(type == SQLITE_FLOAT && sqlite3_value_double(v) == 0);
}

// One image of the row written (before or after the write): its columns.
struct Image {
    std::vector<sqlite3_value*> v;
    bool present = false;
    sqlite3_value* at(int column) const { return column >= 0 ? v[size_t(column)] : nullptr; }
};

void noteRows(const Table& t, int op, const Image* images, Notes& n)
{
    const Image& before = images[0];
    const Image& after = images[1];
    const auto changed = [&](int column) {
        return op != SQLITE_UPDATE || column < 0 || !same(before.at(column), after.at(column));
    };
    // Its lines (a drawer row's banking), the rows that name it (a reversal) and its payments join
    // it by its number, reference code and date.
    const bool named = changed(t.number) || changed(t.code) || (t.dates.empty() || changed(t.dates[0]));
    const bool paid = changed(t.number) || (t.dates.empty() || changed(t.dates[0]));
    for (int i = 0; i < 2; ++i) {
        const Image& image = images[i];
        if (!image.present) continue;
        // An asset's cost and proceeds count whatever their date.
        if ((t.asset >= 0 && nonzero(image.at(t.asset))) || (t.assetNumber >= 0 && nonzero(image.at(t.assetNumber)))) {
            n.all = true;
            return;
        }
        Span days;
        for (int c : t.dates) days.add(image.at(c));
        // An accrued row is among the groups of accrued rows the cash timing of every range it
        // reaches (from before its start to its accrual's end) reads, and a group of such a range's
        // rows moves a cent of the rounding of its account's GST whether or not the row falls in
        // the range: it tells every closing.
        if (t.accrued >= 0 && nonzero(image.at(t.accrued))) days.add(kFirst, kLast);
        n.own.add(days);
        qint64 number = 0;
        if (t.number >= 0 && numberOf(image.at(t.number), &number, n)) {
            // A row numbered 0 is named by every row's default reference.
            if (number == 0) n.all = true;
            if (n.full()) return;
            n.rows[number].add(days);
            if (named) n.named.insert(number);
            if (paid) n.paidRows.insert(number);
        }
        qint64 parent = 0;
        if (t.parent >= 0 && numberOf(image.at(t.parent), &parent, n) && parent != 0) {
            if (n.full()) return;
            n.parents.insert(parent);
        }
    }
}

void noteLines(const Table& t, const Image* images, Notes& n)
{
    // A credit counts only on a line dated before it: the line's own days tell its credits too.
    for (int i = 0; i < 2; ++i) {
        const Image& image = images[i];
        if (!image.present) continue;
        Span days;
        for (int c : t.dates) days.add(image.at(c));
        n.own.add(days);
        qint64 number = 0;
        if (t.number >= 0 && numberOf(image.at(t.number), &number, n)) {
            if (n.full()) return;
            (t.kind == Kind::Lines ? n.lines : n.invoices)[t.ledger][number].add(days);
        }
        qint64 credited = 0;
        if (t.credited >= 0 && numberOf(image.at(t.credited), &credited, n) && credited > 0) {
            if (n.full()) return;
            n.credited[t.ledger].insert(credited);
        }
    }
}

void notePayments(const Table& t, const Image* images, Notes& n)
{
    for (int i = 0; i < 2; ++i) {
        const Image& image = images[i];
        if (!image.present) continue;
        Notes::Payment p{0, 0, false, false};
        p.hasLine = t.line >= 0 && numberOf(image.at(t.line), &p.line, n);
        p.hasRow = t.row >= 0 && numberOf(image.at(t.row), &p.row, n);
        if (n.full()) return;
        n.payments[t.ledger].push_back(p);
    }
}

// The number in a column of the row written, before and after, into the numbers looked up when
// the writes are told (an opening's period, a bill's invoice).
void noteNumbers(int column, const Image* images, Notes& n, QSet<qint64>& into)
{
    for (int i = 0; i < 2; ++i) {
        qint64 number = 0;
        if (images[i].present && column >= 0 && numberOf(images[i].at(column), &number, n)) {
            if (n.full()) return;
            into.insert(number);
        }
    }
}

// The pre-update hook: each row written into a table of the books, before and after.
void onWrite(void* context, sqlite3* db, int op, const char* database, const char* name, sqlite3_int64, sqlite3_int64)
{
    Watched& w = *static_cast<Watched*>(context);
    Notes& n = w.notes;
    if (n.all || !database || std::strcmp(database, "main") != 0 || !name) return;
    const Table* t = w.find(name);
    if (!t) return;
    if (t->kind == Kind::Anything || sqlite3_preupdate_count(db) != t->columns || sqlite3_preupdate_blobwrite(db) >= 0) {
        n.all = true;
        return;
    }
    Image images[2];
    for (int i = 0; i < 2; ++i) {
        images[i].present = i == 0 ? op != SQLITE_INSERT : op != SQLITE_DELETE;
        if (!images[i].present) continue;
        images[i].v.resize(size_t(t->columns));
        for (int c = 0; c < t->columns; ++c) {
            const int rc = i == 0 ? sqlite3_preupdate_old(db, c, &images[i].v[size_t(c)])
                                  : sqlite3_preupdate_new(db, c, &images[i].v[size_t(c)]);
            if (rc != SQLITE_OK) {
                n.all = true;
                return;
            }
        }
    }
    if (op == SQLITE_UPDATE) {
        // Only columns some figure reads tell.
        bool changed = false;
        for (int c = 0; c < t->columns && !changed; ++c)
            changed = t->read[size_t(c)] && !same(images[0].v[size_t(c)], images[1].v[size_t(c)]);
        if (!changed) return;
    }
    switch (t->kind) {
    case Kind::Rows: noteRows(*t, op, images, n); break;
    case Kind::Lines:
    case Kind::Invoices: noteLines(*t, images, n); break;
    case Kind::Payments: notePayments(*t, images, n); break;
    case Kind::Openings: noteNumbers(t->period, images, n, n.periods); break;
    case Kind::Bills: noteNumbers(t->invoice, images, n, n.billInvoices); break;
    case Kind::Anything: break;
    }
}

// The watched tables as the file holds them now.
std::vector<Table> layouts(sqlite3* h)
{
    std::vector<Table> tables;
    const auto add = [&](const QString& name, Kind kind, int ledger = 0) {
        Table t;
        t.name = name.toUtf8();
        t.kind = kind;
        t.ledger = ledger;
        if (kind == Kind::Anything) {
            tables.push_back(t);
            return;
        }
        QHash<QByteArray, int> at;
        RawStatement q(h, QStringLiteral("PRAGMA table_info(%1)").arg(name).toUtf8().constData());
        while (q.step()) at.insert(q.text(1).toLower(), int(at.size()));
        if (at.isEmpty()) return; // not in this file
        t.columns = int(at.size());
        t.read.assign(size_t(t.columns), 1);
        const auto column = [&](const char* c) { return at.value(QByteArray(c).toLower(), -1); };
        const auto unread = [&](const auto& names) {
            for (const char* c : names)
                if (column(c) >= 0) t.read[size_t(column(c))] = 0;
        };
        switch (kind) {
        case Kind::Rows:
            unread(kRowsUnread);
            for (const char* c : {"Date", "AccruedFrom", "AccruedTo", "BankedDate", "ReconciledDate"})
                if (column(c) >= 0) t.dates.push_back(column(c));
            t.number = column("Number");
            t.parent = column("ParentNumber");
            t.code = column("ReferenceCode");
            t.asset = column("Depreciation");
            t.assetNumber = column("DepreciationNumber");
            t.accrued = column("Accrued");
            break;
        case Kind::Lines:
            unread(kLinesUnread);
            if (column("Date") >= 0) t.dates.push_back(column("Date"));
            t.number = column("LineNumber");
            t.credited = column("CreditedLineNumber");
            break;
        case Kind::Invoices:
            unread(kInvoicesUnread);
            if (column("Date") >= 0) t.dates.push_back(column("Date"));
            t.number = column("Number");
            break;
        case Kind::Payments:
            t.line = column("InvoiceLineNumber");
            t.row = column("TransactionNumber");
            break;
        case Kind::Openings: t.period = column("Period"); break;
        case Kind::Bills:
            t.read.assign(size_t(t.columns), 0);
            for (const char* c : kBillsRead)
                if (column(c) >= 0) t.read[size_t(column(c))] = 1;
            t.invoice = column("InvoiceNumber");
            break;
        case Kind::Anything: break;
        }
        tables.push_back(t);
    };
    add(QStringLiteral("BTransactions"), Kind::Rows);
    for (int l = 0; l < 2; ++l) {
        add(InvoiceLedger::TableName(kLedgers[l], InvoiceLedger::Table::Lines), Kind::Lines, l);
        add(InvoiceLedger::TableName(kLedgers[l], InvoiceLedger::Table::Invoices), Kind::Invoices, l);
        add(InvoiceLedger::TableName(kLedgers[l], InvoiceLedger::Table::Payments), Kind::Payments, l);
    }
    add(QStringLiteral("BOpeningBalances"), Kind::Openings);
    add(QStringLiteral("MBills"), Kind::Bills);
    for (const char* name : kAnything) add(QString::fromLatin1(name), Kind::Anything);
    return tables;
}

qint64 schemaVersion(TotalsRun& run)
{
    RawStatement q = run.statement(QStringLiteral("PRAGMA schema_version"));
    return q.step() ? q.integer(0) : -1;
}

// The days of a cashbook row as the file holds it now, with those it had when written since.
Span rowDays(TotalsRun& run, const Notes& n, qint64 number)
{
    Span days = n.rows.value(number);
    RawStatement q = run.statement(QStringLiteral(
        "SELECT [Date], AccruedFrom, AccruedTo, BankedDate, ReconciledDate FROM BTransactions WHERE [Number] = ?"));
    q.bind(1, number);
    while (q.step())
        for (int c = 0; c < 5; ++c) days.add(q, c);
    return days;
}

// The days of a line (a freight's: its invoice's), now and when written since.
Span lineDays(TotalsRun& run, const Notes& n, int ledger, qint64 line)
{
    const bool freight = line <= 0;
    Span days = freight ? n.invoices[ledger].value(-line) : n.lines[ledger].value(line);
    RawStatement q = run.statement(
        freight ? QStringLiteral("SELECT [Date] FROM %1 WHERE [Number] = ?")
                      .arg(InvoiceLedger::TableName(kLedgers[ledger], InvoiceLedger::Table::Invoices))
                : QStringLiteral("SELECT [Date] FROM %1 WHERE LineNumber = ?")
                      .arg(InvoiceLedger::TableName(kLedgers[ledger], InvoiceLedger::Table::Lines)));
    q.bind(1, freight ? -line : line);
    while (q.step()) days.add(q, 0);
    return days;
}

// The days of the rows a statement of one number gives (its first column).
Span daysOf(TotalsRun& run, const QString& sql, qint64 number, int columns = 1)
{
    Span days;
    RawStatement q = run.statement(sql);
    q.bind(1, number);
    while (q.step())
        for (int c = 0; c < columns; ++c) days.add(q, c);
    return days;
}

// A payment of a line by a row: what the kept sums over the payments are told of it.
void paid(Changed& c, const Span& row, const Span& line)
{
    if (row.any && line.any) c.paid.push_back({row.from, line.from, line.to});
}

} // namespace

namespace {

// Whether the drawer's rows may hold takings (DrawerRows::MayHoldAny) as the file stands now.
int holdsNow(TotalsRun& run)
{
    RawStatement q = run.statement(QStringLiteral("SELECT %1").arg(DrawerRows::MayHoldAny()));
    return q.step() && q.integer(0) != 0 ? 1 : 0;
}

} // namespace

bool Watch(TotalsRun& run)
{
    sqlite3* h = RawStatement::handleOf(run.db);
    std::unique_ptr<Watched>& w = watched[h];
    const bool known = w != nullptr;
    if (!w) w = std::make_unique<Watched>();
    if (sqlite3_preupdate_hook(h, onWrite, w.get()) == w.get() && known) return true;
    // Newly watched (a connection opened again): what it wrote before is not known.
    w->tables = layouts(h);
    w->schema = schemaVersion(run);
    w->holds = holdsNow(run);
    w->notes = Notes();
    return false;
}

Changed Look(TotalsRun& run)
{
    Changed c;
    sqlite3* h = RawStatement::handleOf(run.db);
    auto it = watched.find(h);
    if (it == watched.end()) {
        c.all = true;
        return c;
    }
    Watched& w = *it->second;
    const Notes n = std::move(w.notes);
    w.notes = Notes();
    // A table changed in shape (the file upgraded): its columns are read again.
    const qint64 schema = schemaVersion(run);
    if (schema != w.schema) {
        w.tables = layouts(h);
        w.schema = schema;
        c.all = true;
    }
    // The cash drawer's takings count only in a file that may hold them (medical timesheets or
    // bills): whether it does is read at every look.
    const int holds = holdsNow(run);
    if (holds != w.holds) c.all = true;
    w.holds = holds;
    if (n.all || c.all) {
        c.all = true;
        return c;
    }
    Span from = n.own;
    for (qint64 parent : n.parents) from.add(rowDays(run, n, parent));
    const QString reversal = ReferenceCode::Sql({ReferenceCode::Reversal});
    for (qint64 row : n.named) {
        // Its lines, by their date (a drawer row's banking moves them from its day), and its
        // reversals, by theirs.
        from.add(daysOf(run, QStringLiteral("SELECT [Date] FROM BTransactions WHERE ParentNumber = ?"), row));
        from.add(daysOf(run,
            QStringLiteral("SELECT [Date], AccruedFrom FROM BTransactions WHERE ReferenceNumber = ? AND ReferenceCode = %1")
                .arg(reversal),
            row, 2));
    }
    for (int l = 0; l < 2; ++l) {
        const QString lines = InvoiceLedger::TableName(kLedgers[l], InvoiceLedger::Table::Lines);
        const QString payments = InvoiceLedger::TableName(kLedgers[l], InvoiceLedger::Table::Payments);
        // The payments of a row written: each line they pay.
        for (qint64 row : n.paidRows) {
            RawStatement q = run.statement(QStringLiteral("SELECT InvoiceLineNumber FROM %1 WHERE TransactionNumber = ? "
                                                          "AND InvoiceLineNumber IS NOT NULL").arg(payments));
            q.bind(1, row);
            std::vector<qint64> paidLines;
            while (q.step())
                if (q.type(0) == SQLITE_INTEGER) paidLines.push_back(q.integer(0));
                else c.all = true;
            q.reset();
            for (qint64 line : paidLines) {
                const Span days = lineDays(run, n, l, line);
                from.add(days);
                paid(c, rowDays(run, n, row), days);
            }
        }
        // The payments of a line or a freight written: the row of each.
        const auto payers = [&](qint64 line, const Span& lineSpan) {
            RawStatement q = run.statement(
                QStringLiteral("SELECT TransactionNumber FROM %1 WHERE InvoiceLineNumber = ? AND TransactionNumber IS NOT NULL")
                    .arg(payments));
            q.bind(1, line);
            std::vector<qint64> rows;
            while (q.step())
                if (q.type(0) == SQLITE_INTEGER) rows.push_back(q.integer(0));
                else c.all = true;
            q.reset();
            for (qint64 row : rows) {
                const Span days = rowDays(run, n, row);
                from.add(days);
                paid(c, days, lineSpan);
            }
        };
        for (auto line = n.lines[l].cbegin(); line != n.lines[l].cend(); ++line)
            payers(line.key(), lineDays(run, n, l, line.key()));
        for (auto invoice = n.invoices[l].cbegin(); invoice != n.invoices[l].cend(); ++invoice)
            payers(-invoice.key(), lineDays(run, n, l, -invoice.key()));
        // The lines credits written take off.
        for (qint64 line : n.credited[l]) from.add(lineDays(run, n, l, line));
        // The payments written: their rows and lines.
        for (const Notes::Payment& p : n.payments[l]) {
            const Span row = p.hasRow ? rowDays(run, n, p.row) : Span();
            const Span line = p.hasLine ? lineDays(run, n, l, p.line) : Span();
            from.add(row);
            from.add(line);
            paid(c, row, line);
        }
    }
    for (qint64 period : n.periods)
        from.add(daysOf(run, QStringLiteral("SELECT PeriodStart FROM UPeriods WHERE [Number] = ?"), period));
    // The payments of a bill's invoice are the drawer's takings while the bill stands: the rows
    // that pay it and the rows above them, by their days.
    for (qint64 invoice : n.billInvoices)
        from.add(daysOf(run,
            QStringLiteral("SELECT l.[Date], l.AccruedFrom, l.AccruedTo, l.BankedDate, l.ReconciledDate, d.[Date], "
                           "d.AccruedFrom, d.AccruedTo, d.BankedDate, d.ReconciledDate FROM %1 AS p "
                           "INNER JOIN BTransactions AS l ON l.[Number] = p.TransactionNumber "
                           "LEFT JOIN BTransactions AS d ON d.[Number] = l.ParentNumber WHERE p.InvoiceNumber = ?")
                .arg(InvoiceLedger::TableName(InvoiceLedger::Ledger::Debtors, InvoiceLedger::Table::Payments)),
            invoice, 10));
    c.dated = from.any;
    c.from = from.from;
    return c;
}

Unwatched::Unwatched(TotalsRun& run)
{
    sqlite3* h = RawStatement::handleOf(run.db);
    const auto it = watched.find(h);
    if (it == watched.end()) return;
    void* watch = sqlite3_preupdate_hook(h, nullptr, nullptr);
    if (watch == it->second.get()) {
        m_handle = h;
        m_watch = watch;
    } else if (watch) {
        sqlite3_preupdate_hook(h, onWrite, watch); // not this one's to pause
    }
}

Unwatched::~Unwatched()
{
    if (m_handle) sqlite3_preupdate_hook(m_handle, onWrite, m_watch);
}

bool Tells(const QString& table, const QString& column)
{
    const auto among = [&](const auto& names, const QString& name) {
        return std::any_of(std::begin(names), std::end(names), [&](const char* n) { return name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; });
    };
    if (among(kAnything, table)) return true;
    if (table.compare(QLatin1String("BTransactions"), Qt::CaseInsensitive) == 0) return !among(kRowsUnread, column);
    if (table.compare(QLatin1String("BOpeningBalances"), Qt::CaseInsensitive) == 0) return true;
    if (table.compare(QLatin1String("MBills"), Qt::CaseInsensitive) == 0 && among(kBillsRead, column)) return true;
    // Whether any row is in (a read of no column), read again at every look.
    if (column.isEmpty() && among(kPresenceRead, table)) return true;
    for (const InvoiceLedger::Ledger ledger : kLedgers) {
        if (table.compare(InvoiceLedger::TableName(ledger, InvoiceLedger::Table::Lines), Qt::CaseInsensitive) == 0)
            return !among(kLinesUnread, column);
        if (table.compare(InvoiceLedger::TableName(ledger, InvoiceLedger::Table::Invoices), Qt::CaseInsensitive) == 0)
            return !among(kInvoicesUnread, column);
        if (table.compare(InvoiceLedger::TableName(ledger, InvoiceLedger::Table::Payments), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void Forget(TotalsRun& run)
{
    auto it = watched.find(RawStatement::handleOf(run.db));
    if (it != watched.end()) it->second->notes = Notes();
}

} // namespace TotalsWrites
