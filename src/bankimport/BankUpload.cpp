#include "bankimport/BankUpload.h"

#include "base/AppError.h"
#include "cashbook/CashbookPosting.h"
#include "ledger/AccountAmount.h"
#include "platform/CounterNames.h"
#include "platform/Counters.h"
#include "platform/Db.h"
#include "platform/Savepoint.h"
#include "platform/StatementCache.h"
#include "platform/Services.h"
#include "platform/Vb.h"

#include <QHash>
#include <memory>
#include <optional>
#include <QSqlQuery>
#include <QVariantMap>

namespace BankUpload {

Ranges ReadRanges(QSqlDatabase db)
{
    // Both settings in one reading (it is repeated for every line of an upload).
    Ranges r;
    QSqlQuery q = Db::exec(db, QStringLiteral("SELECT [Name], [Value] FROM USettings WHERE [Name] IN (?, ?)"),
                           {QStringLiteral("SimilarAmountRange"), QStringLiteral("SimilarDateRange")});
    while (q.next()) {
        const double value = vb::Val(q.value(1).toString());
        if (q.value(0).toString().compare(QLatin1String("SimilarAmountRange"), Qt::CaseInsensitive) == 0) r.Amount = value;
        else r.Days = int(value);
    }
    return r;
}

QList<Line> TickedLines(QSqlDatabase db, qint64 statement)
{
    QSqlQuery q = Db::exec(db,
                           QStringLiteral("SELECT [Number], [Date], [ReconciledDate], [Payment], [PaymentType], [PaymentNumber], "
                                          "[Description], [Account], [Amount] FROM XBankStatementLines "
                                          "WHERE [WillImport] <> 0 AND [StatementNumber] = ? ORDER BY [Number]"),
                           {statement});
    QList<Line> lines;
    while (q.next()) {
        Line l;
        l.Number = q.value(0).toLongLong();
        l.Date = vb::DateFromSql(q.value(1));
        l.ReconciledDate = vb::DateFromSql(q.value(2));
        l.Payment = q.value(3).toInt() != 0;
        l.PaymentType = q.value(4).toString();
        l.PaymentNumber = q.value(5).toString();
        l.Description = q.value(6).toString();
        l.Account = q.value(7).toString();
        l.Amount = q.value(8).toDouble();
        lines << l;
    }
    return lines;
}

namespace {

// The line's cashbook row, numbered number, and its flags (the caller keeps them together in a
// savepoint); answers the line's audit entry, which the caller writes with the others of the
// transaction. totals holds the accounts' cashbook totals after the rows of this upload so far (the
// audit row's new total), each read once and then carried on.
AuditWriter::Entry Post(QSqlDatabase db, const Line& line, qint64 number, const QString& user, const QDateTime& now,
                        QHash<QString, double>& totals)
{
    CashbookRow row;
    row.Number = number;
    row.Date = line.Date; // the SortDate is the day
    row.Reconciled = true;
    row.ReconciledDate = line.ReconciledDate;
    row.Payment = line.Payment;
    row.PaymentType = line.PaymentType;
    row.PaymentNumber = line.PaymentNumber;
    row.Details = line.Description;
    row.Account = line.Account;
    row.Amount = line.Amount;
    row.AmountMultiplier = line.Payment ? -1 : 1;
    row.Automatic = true;
    CashbookPosting posting(db, user, now, CashbookPosting::Savepoints::Callers);
    posting.Add(row);
    std::optional<double> total;
    if (!line.Account.isEmpty()) {
        const QDate first(1900, 1, 1);
        if (auto it = totals.constFind(line.Account); it != totals.constEnd())
            total = *it + (line.Date >= first && line.Date <= now.date() ? line.Amount : 0.0);
        else
            total = GetAccountTotal(db, line.Account, now.date());
    }
    posting.Commit();
    Db::exec(db, QStringLiteral("UPDATE XBankStatementLines SET [WillImport] = 0, [Imported] = 1 WHERE [Number] = ?"),
             {line.Number});
    if (total) totals[line.Account] = *total;
    return {AuditWriter::Added, line.Account.isEmpty() ? QVariant() : QVariant(line.Account), line.Amount,
            AuditWriter::CashbookArea(line.Payment), number, total, 0};
}

enum class State { Ticked, Imported, Gone };

// Where the worksheet line stands now: still to upload, uploaded, or unticked or removed.
State StateOf(QSqlDatabase db, qint64 number)
{
    QSqlQuery q = Db::exec(db, QStringLiteral("SELECT [Imported], [WillImport] FROM XBankStatementLines WHERE [Number] = ?"), {number});
    if (!q.next()) return State::Gone;
    if (q.value(0).toInt() != 0) return State::Imported;
    return q.value(1).toInt() != 0 ? State::Ticked : State::Gone;
}

} // namespace

Counts Upload(QSqlDatabase db, qint64 statement, const QString& user, const DuplicateQuestion& isDuplicate)
{
    // Every statement of a line, the cashbook's and the audit trail's writers' included, is
    // prepared on the first line and run again for the others; put aside while a question is open,
    // so the dialog's own reading keeps its own statements.
    // The commits before the questions do not wait for the disk; the last one does, for all of
    // them. A power cut during the upload can take back only whole transactions, whose lines stay
    // ticked.
    RelaxedSync relaxed(db);
    Db::StatementCache keep(db);
    Counts counts;
    QHash<QString, double> totals;
    // The audit rows carry the moment the upload began, or went on after a question.
    QDateTime now = services().now();
    // The lines are written in one transaction, committed before every question and at the end;
    // each line's writes in a savepoint of it, so a failing line takes back only its own.
    std::unique_ptr<Transaction> open;
    int pending = 0; // lines uploaded since the last commit
    // The rows' numbers are taken a block at a time, the audit rows of a transaction written
    // together just before it commits.
    Counters::Block numbers(CounterName::Transaction);
    QList<AuditWriter::Entry> audits;
    const auto commit = [&] {
        if (!open) return;
        try {
            AuditWriter::WriteAll(db, audits, user, now);
            open->commit();
            numbers.committed();
        } catch (const AppError&) {
            open->rollback();
            numbers.rolledBack();
            counts.Uploaded -= pending;
            counts.Failed += pending;
            totals.clear();
        }
        audits.clear();
        open.reset();
        pending = 0;
    };
    // The similarity settings are read again for every line outside the transaction and once
    // inside each transaction: while it is open no other user can change them.
    Ranges ranges;
    bool rangesRead = false;
    const QList<Line> lines = TickedLines(db, statement);
    for (qsizetype at = 0; at < lines.size(); ++at) {
        const Line& line = lines[at];
        if (!open || !rangesRead) {
            ranges = ReadRanges(db);
            rangesRead = true;
        }
        const QList<SimilarRow> similar =
            SimilarRows::ForLine(db, line.Payment, line.Amount, line.Date, ranges.Amount, ranges.Days);
        bool skip = false;
        if (!similar.isEmpty() && isDuplicate) {
            commit();
            // A line another user has uploaded meanwhile is not put to the user: its own row is
            // among the similar ones.
            if (const State state = StateOf(db, line.Number); state != State::Ticked) {
                ++(state == State::Imported ? counts.AlreadyUploaded : counts.Skipped);
                continue;
            }
            {
                Db::StatementCache::Pause aside(db);
                skip = isDuplicate(line, similar);
            }
            now = services().now();
        }
        if (!open) {
            open = std::make_unique<Transaction>(db);
            rangesRead = false;
        }
        if (skip) {
            Db::exec(db, QStringLiteral("UPDATE XBankStatementLines SET [WillImport] = 0 WHERE [Number] = ?"), {line.Number});
            ++counts.Skipped;
            continue;
        }
        try {
            // Reserved before the line's savepoint, so a failing line gives back no more than its
            // number, which the next line takes.
            const qint64 number = numbers.next(db, lines.size() - at);
            Savepoint written(db);
            // Read again under the write lock: another user uploading the same worksheet may have
            // taken the line since the list was read.
            if (const State state = StateOf(db, line.Number); state != State::Ticked) {
                written.release();
                ++(state == State::Imported ? counts.AlreadyUploaded : counts.Skipped);
                continue;
            }
            const AuditWriter::Entry audit = Post(db, line, number, user, now, totals);
            written.release();
            numbers.used();
            audits << audit;
            ++counts.Uploaded;
            ++pending;
        } catch (const AppError& e) {
            // Rolled back to the savepoint: the line stays ticked and not imported.
            ++counts.Failed;
            counts.Failures << FailureText(line, e.description());
        }
        // The association is learnt whether or not the row was written, when it fits its table.
        const QString maps = QStringLiteral("XAccountMaps");
        if (Db::lengthProblem(db, maps, QStringLiteral("From"), line.Description).isEmpty()
            && Db::lengthProblem(db, maps, QStringLiteral("To"), line.Account).isEmpty()) {
            try {
                Db::exec(db, QStringLiteral("INSERT INTO XAccountMaps ([BankVersion], [From], [To]) VALUES ('', ?, ?)"),
                         {line.Description, line.Account});
            } catch (const AppError&) {
            }
        }
    }
    try {
        numbers.finish(db);
    } catch (const AppError&) {
        // The numbers left stay unused.
    }
    commit();
    try {
        Db::StatementCache::Pause aside(db);
        relaxed.durable();
    } catch (const AppError&) {
        // Kept, as the commits are; the disk holds them at the next checkpoint.
    }
    return counts;
}

QString FailureText(const Line& line, const QString& reason)
{
    const QString description = line.Description.size() > 40 ? line.Description.left(37) + QStringLiteral("...") : line.Description;
    return QStringLiteral("The line of %1 for %2, \"%3\": %4")
        .arg(line.Date.toString(QStringLiteral("dd/MM/yyyy")), QString::number(line.Amount, 'f', 2), description, reason);
}

QString Summary(const Counts& counts)
{
    QString text = QStringLiteral("Successfully imported %1 transactions").arg(counts.Uploaded);
    if (counts.Skipped) text += QStringLiteral(", skipped %1").arg(counts.Skipped);
    text += QLatin1Char('.');
    if (counts.AlreadyUploaded)
        text += QStringLiteral(" %1 transactions were already uploaded by another user and were left out.").arg(counts.AlreadyUploaded);
    if (counts.Failed)
        text += QStringLiteral("\r\n\r\nFailed to import %1 transactions, please verify the data is correct and try again, or "
                               "enter these transactions manually.")
                    .arg(counts.Failed);
    // The lines that failed and why, the first ten of them.
    constexpr int shown = 10;
    for (int i = 0; i < counts.Failures.size() && i < shown; ++i) text += (i ? QStringLiteral("\r\n") : QStringLiteral("\r\n\r\n")) + counts.Failures[i];
    if (counts.Failures.size() > shown)
        text += QStringLiteral("\r\n(and %1 more lines)").arg(counts.Failures.size() - shown);
    return text;
}

} // namespace BankUpload
