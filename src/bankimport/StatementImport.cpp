#include "bankimport/StatementImport.h"

#include "bankimport/BankStatementStore.h"
#include "bankimport/StatementFile.h"
#include "base/AppError.h"
#include "platform/Db.h"
#include "platform/Prompt.h"
#include "platform/Services.h"
#include "platform/modCommon.h"

#include <QHash>
#include <algorithm>
#include <QRegularExpression>
#include <optional>

QStringList BankCodes()
{
    return {QStringLiteral("anz"), QStringLiteral("cba"), QStringLiteral("nab"), QStringLiteral("stg"), QStringLiteral("wpa")};
}

QStringList BankNames()
{
    return {QStringLiteral("ANZ Bank"), QStringLiteral("Commonwealth Bank"), QStringLiteral("National Australian Bank"),
            QStringLiteral("St George Bank"), QStringLiteral("Westpac")};
}

QString ImportMessages::LineFailure(int line, int number, const QString& description)
{
    return QStringLiteral("An error occured on line %1 of the input file.\r\n\r\nError details:\r\nNumber 0x%2\r\n%3\r\n\r\n"
                          "Do you want to continue importing the file?")
        .arg(line)
        .arg(QString::number(uint(number), 16).toUpper(), description);
}

QString ImportMessages::NoTransactions(const QString& bank)
{
    return QStringLiteral("The file contains no transactions in the format of the selected bank (%1).").arg(bank);
}

namespace {
// A text shown inside a message, cut short when it is long.
QString shown(const QString& text)
{
    return text.size() > 60 ? text.left(57) + QStringLiteral("...") : text;
}
} // namespace

namespace {
// Numbers as a sentence lists them: "7", "7 or 9", "3, 4 or 5".
QString FieldCountsText(const QList<int>& numbers)
{
    QStringList texts;
    for (int n : numbers) texts << QString::number(n);
    if (texts.size() < 2) return texts.join(QString());
    const QString last = texts.takeLast();
    return texts.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
}
} // namespace

QString ImportMessages::FieldCount(const QString& bank, int line, int fields, const QList<int>& expected)
{
    return QStringLiteral("This file is not a statement of %1: line %2 has %3 fields, where the statements of %1 have %4.")
        .arg(bank)
        .arg(line)
        .arg(fields)
        .arg(FieldCountsText(expected));
}

QString ImportMessages::FieldCountChanges(const QString& bank, int line, int fields, const QList<int>& before)
{
    return QStringLiteral("This file is not a statement of %1: line %2 has %3 fields, where the lines before it have %4.")
        .arg(bank)
        .arg(line)
        .arg(fields)
        .arg(FieldCountsText(before));
}

QString ImportMessages::NotAnAmount(const QString& bank, int line, int field, const QString& text)
{
    return QStringLiteral("This file is not a statement of %1: field %2 of line %3 holds \"%4\", where the statements of %1 "
                          "have an amount.")
        .arg(bank)
        .arg(field)
        .arg(line)
        .arg(shown(text));
}

QString ImportMessages::PathTooLong(int longest)
{
    return QStringLiteral("The file's path is longer than the %1 characters a worksheet keeps of it. Move the file to a "
                          "folder with a shorter path and import it from there.")
        .arg(longest);
}

QString ImportMessages::OpenQuote(int line, int next)
{
    return QStringLiteral("Line %1 opens a quoted field that is not closed before line %2, which starts a dated line of "
                          "its own. Going on leaves line %1 out and reads line %2 on its own.")
        .arg(line)
        .arg(next);
}

QString ImportMessages::NoDate(const QString& text)
{
    return QStringLiteral("The line starts with \"%1\", which is not a date.").arg(shown(text));
}

namespace {

// The fields of a record as the formats see them: line breaks and whitespace collapsed, cut into
// its unquoted fields, and for Westpac the date (the second field) moved into the first.
QStringList LineFields(const QString& bank, const QString& record)
{
    QString flat = record;
    flat.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString collapsed = modCommon::CollapseWhitespace(flat);
    if (collapsed.isEmpty()) return {};
    QStringList fields = StatementFile::SplitFields(collapsed);
    if (bank.compare(QLatin1String("wpa"), Qt::CaseInsensitive) == 0) {
        if (fields.size() < 2) throw AppError(QStringLiteral("The line has no second field, where this bank writes the date."), 9);
        fields[0] = fields[1];
    }
    return fields;
}

// The five values a line's formats capture; each is taken from the first rule that gives it.
struct Captured {
    std::optional<QString> Credit, Debit, PaymentType, PaymentNumber, Description;
};

void Apply(const BankStatementStore::Format& f, const QRegularExpression& re, const QStringList& fields, Captured& into)
{
    if (!re.isValid() || f.Field < 0 || f.Field >= fields.size()) return;
    const QRegularExpressionMatch m = re.match(fields[f.Field]);
    if (!m.hasMatch()) return;
    const auto take = [&](std::optional<QString>& value, const std::optional<int>& submatch) {
        if (value || !submatch || *submatch < 0) return;
        const int group = *submatch + 1;
        if (group > re.captureCount() || !m.hasCaptured(group)) return;
        value = m.captured(group);
    };
    take(into.Credit, f.Credit);
    take(into.Debit, f.Debit);
    take(into.PaymentType, f.PaymentType);
    take(into.PaymentNumber, f.PaymentNumber);
    take(into.Description, f.Description);
}

struct Run {
    QSqlDatabase db;
    QString bank;
    bool autoClassify = false;
    const ImportCallbacks& callbacks;
    BankStatementStore store;
    QList<BankStatementStore::Format> formats;
    QList<QRegularExpression> patterns;
    QHash<QString, QString> resolved; // words already translated or found in this import
    QHash<QString, QString> accounts; // descriptions already looked up

    // The payment type a bank's word stands for.
    QString Resolve(const QString& word)
    {
        const QString key = word.toCaseFolded();
        if (auto it = resolved.constFind(key); it != resolved.constEnd()) return *it;
        if (auto to = store.Translation(bank, word)) return resolved[key] = *to;
        if (auto stored = store.StoredPaymentType(word)) return resolved[key] = *stored;
        const NewTypeAnswer answer = callbacks.AskNewType ? callbacks.AskNewType(word) : NewTypeAnswer{};
        if (answer.Action == QLatin1String("create")) {
            // A name the list already holds (in any case) is that payment type.
            const std::optional<QString> existing = store.StoredPaymentType(answer.Value);
            if (!existing) store.AddPaymentType(answer.Value);
            const QString type = existing.value_or(answer.Value);
            store.AddTranslation(bank, word, type);
            return resolved[key] = type;
        }
        if (answer.Action == QLatin1String("map")) {
            const QString type = store.StoredPaymentType(answer.Value).value_or(answer.Value);
            store.AddTranslation(bank, word, type);
            return resolved[key] = type;
        }
        return word; // no action: asked again on the next line with this word
    }

    QString AccountFor(const QString& description)
    {
        if (auto it = accounts.constFind(description); it != accounts.constEnd()) return *it;
        return accounts[description] = store.AccountFor(description);
    }

    // Stores one dated line; false when the line is not dated (headings, totals, blank lines).
    // A line that starts with something written as a date that is no date raises AppError.
    bool Line(qint64 statement, const StatementFile::Record& record)
    {
        if (record.runsInto)
            throw AppError(ImportMessages::OpenQuote(record.line, record.runsInto), ImportMessages::OpenQuoteNumber);
        const QString& original = record.text;
        const QStringList fields = LineFields(bank, original);
        if (fields.isEmpty()) return false;
        const QDate date = StatementFile::FieldDate(fields[0]);
        if (!date.isValid()) {
            if (StatementFile::LooksLikeDate(fields[0])) throw AppError(ImportMessages::NoDate(fields[0]), ImportMessages::NoDateNumber);
            return false;
        }
        Captured c;
        for (int i = 0; i < formats.size(); ++i) Apply(formats[i], patterns[i], fields, c);
        if (c.Credit && !c.Debit) c.PaymentType.reset(); // receipts carry no payment type
        BankStatementStore::Line line;
        line.StatementNumber = statement;
        line.Date = date;
        line.Payment = c.Debit.has_value();
        line.PaymentNumber = c.PaymentNumber.value_or(QString());
        line.Description = c.Description.value_or(QString());
        if (autoClassify) line.Account = AccountFor(line.Description);
        line.Amount = c.Debit ? StatementFile::Amount(*c.Debit) : (c.Credit ? StatementFile::Amount(*c.Credit) : 0.0);
        line.Original = original;
        // A line that cannot be stored fails before the user is asked about its payment type.
        store.CheckLine(line);
        QString type = c.PaymentType.value_or(QString());
        if (!type.trimmed().isEmpty()) {
            Db::checkLength(db, QStringLiteral("XPaymentTypeMaps"), QStringLiteral("From"), type, QStringLiteral("PaymentType"));
            type = Resolve(type);
        }
        line.PaymentType = type;
        store.AddLine(line);
        return true;
    }
};

bool AskToContinue(const ImportCallbacks& callbacks, int line, const AppError& e)
{
    const QString message = ImportMessages::LineFailure(line, e.number(), e.description());
    if (callbacks.ContinueAfterFailure) return callbacks.ContinueAfterFailure(message);
    return prompt().msgBox(nullptr, message, int(MsgBox::YesNo) | int(MsgBox::Exclamation), QStringLiteral("Error")) == MsgBox::Yes;
}

ImportResult Refuse(ImportOutcome outcome, const QString& text, int icon = MsgBox::Exclamation, int buttons = MsgBox::OKOnly)
{
    prompt().msgBox(nullptr, text, buttons | icon, QString::fromLatin1(ImportMessages::Title));
    return {outcome};
}

// The name the bank dialog lists for a code (the code itself when it lists none).
QString BankName(const QString& bank)
{
    const int at = int(BankCodes().indexOf(bank.toLower()));
    return at < 0 ? bank : BankNames().at(at);
}

// The layouts of a bank's rows, by the number of fields of their lines, fewest first: the numbers
// the rows name; when they name none, one layout of as many fields as the rows read (none when
// the bank has no rows, where any dated line will do).
QList<int> FormatLayouts(const QList<BankStatementStore::Format>& formats)
{
    QList<int> named;
    int read = 0;
    for (const BankStatementStore::Format& f : formats) {
        if (f.Fields > 0 && !named.contains(f.Fields)) named << f.Fields;
        if (f.Field >= 0) read = qMax(read, f.Field + 1);
    }
    std::sort(named.begin(), named.end());
    if (named.isEmpty() && read > 0) named << read;
    return named;
}

// Whether a row reads lines of the layout (0: the bank has no layout of its own).
bool ReadsLayout(const BankStatementStore::Format& f, int layout)
{
    return layout == 0 || f.Fields == 0 || f.Fields == layout;
}

// A record's fields when it is a dated line (its date field written as a date), else none.
std::optional<QStringList> DatedFields(const QString& bank, const QString& record)
{
    QStringList fields;
    try {
        fields = LineFields(bank, record);
    } catch (const AppError&) {
        return std::nullopt; // a failure of that line, asked about when it is read
    }
    if (fields.isEmpty()) return std::nullopt;
    if (!StatementFile::FieldDate(fields[0]).isValid() && !StatementFile::LooksLikeDate(fields[0])) return std::nullopt;
    return fields;
}

// The layout a statement of the bank is read by, or why the file is none.
struct FileLayout {
    int fields = 0;  // the number of fields of the layout its lines are read by (0: every row reads them)
    QString problem; // why the file is not a statement of the bank; empty when it may be
};

// The layout of the file: the bank's layout of most fields that every dated line fits. A line fits
// a layout when it has that many fields (empty fields after them aside) and text with a number,
// or nothing, in each field the layout's rows read as an amount. The file is no statement of the
// bank when it has no dated line, or a dated line fits none of the layouts its earlier lines fit.
FileLayout LayoutOf(const QString& bank, const QList<BankStatementStore::Format>& formats,
                    const QList<StatementFile::Record>& records)
{
    const QList<int> layouts = FormatLayouts(formats);
    static const QRegularExpression number(QStringLiteral("^\\(?[-+]?\\s*\\$?\\s*[-+]?\\.?[0-9]"));
    // The first field the layout's rows read as an amount where the line has text without a number.
    const auto notAnAmount = [&](const QStringList& fields, int layout) -> int {
        QList<int> amounts;
        for (const BankStatementStore::Format& f : formats)
            if (ReadsLayout(f, layout) && (f.Credit || f.Debit) && f.Field >= 0 && f.Field < fields.size() && !amounts.contains(f.Field))
                amounts << f.Field;
        std::sort(amounts.begin(), amounts.end());
        for (int field : std::as_const(amounts)) {
            const QString text = fields[field].trimmed();
            if (!text.isEmpty() && !number.match(text).hasMatch()) return field;
        }
        return -1;
    };
    const auto fits = [](const QStringList& fields, int layout) {
        if (fields.size() < layout) return false;
        for (qsizetype i = layout; i < fields.size(); ++i)
            if (!fields[i].trimmed().isEmpty()) return false;
        return true;
    };
    QList<int> open = layouts; // the layouts every dated line so far fits
    bool dated = false;
    for (const StatementFile::Record& record : records) {
        if (record.runsInto) continue; // a failure of that line, asked about when it is read
        const std::optional<QStringList> fields = DatedFields(bank, record.text);
        if (!fields) continue;
        dated = true;
        if (layouts.isEmpty()) continue;
        QList<int> still;
        int badAmount = -1;
        for (int layout : std::as_const(open)) {
            if (!fits(*fields, layout)) continue;
            const int field = notAnAmount(*fields, layout);
            if (field < 0) still << layout;
            else if (badAmount < 0) badAmount = field;
        }
        if (!still.isEmpty()) {
            open = still;
            continue;
        }
        const QString name = BankName(bank);
        if (badAmount >= 0)
            return {0, ImportMessages::NotAnAmount(name, record.line, badAmount + 1, (*fields)[badAmount])};
        qsizetype used = fields->size();
        while (used > open.first() && (*fields)[used - 1].trimmed().isEmpty()) --used;
        const bool fitsAnother = std::any_of(layouts.begin(), layouts.end(), [&](int l) { return fits(*fields, l); });
        return {0, fitsAnother ? ImportMessages::FieldCountChanges(name, record.line, int(used), open)
                               : ImportMessages::FieldCount(name, record.line, int(used), layouts)};
    }
    if (!dated) return {0, ImportMessages::NoTransactions(BankName(bank))};
    return {open.isEmpty() ? 0 : open.last(), QString()};
}

} // namespace

ImportResult ImportBankStatement(QSqlDatabase db, const QString& bank, const QString& filename, bool autoClassify,
                                 const ImportCallbacks& callbacks)
{
    using namespace ImportMessages;
    // A quote left open is not read on into a line that starts a dated line of its own.
    const StatementFile::Contents file =
        StatementFile::Read(filename, [&bank](const QString& line) { return DatedFields(bank, line).has_value(); });
    switch (file.problem) {
    case StatementFile::Problem::Unreadable:
        return Refuse(ImportOutcome::Unreadable, QString::fromLatin1(Unreadable) + QStringLiteral("\n\n") + file.reason);
    case StatementFile::Problem::TooLarge: return Refuse(ImportOutcome::TooLarge, QString::fromLatin1(TooLarge));
    case StatementFile::Problem::Empty: return Refuse(ImportOutcome::Empty, QString::fromLatin1(Empty));
    case StatementFile::Problem::NotText: return Refuse(ImportOutcome::NotText, QString::fromLatin1(NotText));
    case StatementFile::Problem::None: break;
    }
    // A file this program wrote (its cashbook export names the program) is not a bank statement.
    for (const StatementFile::Record& record : file.records)
        if (record.text.contains(QLatin1String("Quorvel")))
            return Refuse(ImportOutcome::OwnExport, QString::fromLatin1(OwnExport), MsgBox::Information, MsgBox::OKCancel);
    // The worksheet keeps the file's path.
    const int longest = Db::declaredLength(db, QStringLiteral("XBankStatements"), QStringLiteral("Description"));
    if (longest > 0 && filename.size() > longest) return Refuse(ImportOutcome::Unreadable, PathTooLong(longest));
    const FileLayout layout = LayoutOf(bank, BankStatementStore(db).Formats(bank), file.records);
    if (!layout.problem.isEmpty()) return Refuse(ImportOutcome::NoTransactions, layout.problem);

    Transaction tx(db);
    Run run{db, bank, autoClassify, callbacks, BankStatementStore(db), {}, {}, {}, {}};
    ImportResult result{ImportOutcome::Imported};
    result.Statement = run.store.AddStatement(filename, services().now());
    // Read again inside the transaction: the rows the import works by are the ones it saw, those
    // of the file's layout.
    for (const BankStatementStore::Format& f : run.store.Formats(bank)) {
        if (!ReadsLayout(f, layout.fields)) continue;
        run.formats << f;
        run.patterns << QRegularExpression(QLatin1Char('^') + f.Pattern, QRegularExpression::CaseInsensitiveOption);
    }
    for (const StatementFile::Record& record : file.records) {
        try {
            if (run.Line(result.Statement, record)) ++result.Lines;
        } catch (const AppError& e) {
            if (!AskToContinue(callbacks, record.line, e)) {
                tx.rollback();
                return {ImportOutcome::Stopped};
            }
        }
    }
    tx.commit();
    return result;
}
