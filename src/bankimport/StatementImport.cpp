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

QString ImportMessages::FieldCount(const QString& bank, int line, int fields, int expected)
{
    return QStringLiteral("This file is not a statement of %1: line %2 has %3 fields, where the statements of %1 have %4.")
        .arg(bank)
        .arg(line)
        .arg(fields)
        .arg(expected);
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
    bool Line(qint64 statement, const QString& original)
    {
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
    return prompt().msgBox(message, int(MsgBox::YesNo) | int(MsgBox::Exclamation), QStringLiteral("Error")) == MsgBox::Yes;
}

ImportResult Refuse(ImportOutcome outcome, const QString& text, int icon = MsgBox::Exclamation, int buttons = MsgBox::OKOnly)
{
    prompt().msgBox(text, buttons | icon, QString::fromLatin1(ImportMessages::Title));
    return {outcome};
}

// The name the bank dialog lists for a code (the code itself when it lists none).
QString BankName(const QString& bank)
{
    const int at = int(BankCodes().indexOf(bank.toLower()));
    return at < 0 ? bank : BankNames().at(at);
}

// Why the file is not a statement of the bank, or "" when it may be: it has no dated line; or a
// dated line (a line whose date field is written as a date) has another number of fields than
// the bank's format rows read (empty fields at its end aside), or text without a number in a
// field the rows read as an amount. Without format rows, any dated line will do.
QString LayoutProblem(const QString& bank, const QList<BankStatementStore::Format>& formats,
                      const QList<StatementFile::Record>& records)
{
    int count = 0;
    QList<int> amounts;
    for (const BankStatementStore::Format& f : formats) {
        if (f.Field < 0) continue;
        count = qMax(count, f.Field + 1);
        if ((f.Credit || f.Debit) && !amounts.contains(f.Field)) amounts << f.Field;
    }
    std::sort(amounts.begin(), amounts.end());
    static const QRegularExpression number(QStringLiteral("^\\(?[-+]?\\s*\\$?\\s*[-+]?\\.?[0-9]"));
    bool dated = false;
    for (const StatementFile::Record& record : records) {
        QStringList fields;
        try {
            fields = LineFields(bank, record.text);
        } catch (const AppError&) {
            continue; // a failure of that line, asked about when it is read
        }
        if (fields.isEmpty()) continue;
        if (!StatementFile::FieldDate(fields[0]).isValid() && !StatementFile::LooksLikeDate(fields[0])) continue;
        dated = true;
        if (count == 0) continue;
        qsizetype used = fields.size();
        while (used > count && fields[used - 1].trimmed().isEmpty()) --used;
        if (used != count) return ImportMessages::FieldCount(BankName(bank), record.line, int(used), count);
        for (int field : std::as_const(amounts)) {
            const QString text = fields[field].trimmed();
            if (!text.isEmpty() && !number.match(text).hasMatch())
                return ImportMessages::NotAnAmount(BankName(bank), record.line, field + 1, text);
        }
    }
    return dated ? QString() : ImportMessages::NoTransactions(BankName(bank));
}

} // namespace

ImportResult ImportBankStatement(QSqlDatabase db, const QString& bank, const QString& filename, bool autoClassify,
                                 const ImportCallbacks& callbacks)
{
    using namespace ImportMessages;
    const StatementFile::Contents file = StatementFile::Read(filename);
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
    const QList<BankStatementStore::Format> formats = BankStatementStore(db).Formats(bank);
    if (const QString problem = LayoutProblem(bank, formats, file.records); !problem.isEmpty())
        return Refuse(ImportOutcome::NoTransactions, problem);

    Transaction tx(db);
    Run run{db, bank, autoClassify, callbacks, BankStatementStore(db), {}, {}, {}, {}};
    ImportResult result{ImportOutcome::Imported};
    result.Statement = run.store.AddStatement(filename, services().now());
    // Read again inside the transaction: the rows the import works by are the ones it saw.
    run.formats = run.store.Formats(bank);
    for (const BankStatementStore::Format& f : std::as_const(run.formats))
        run.patterns << QRegularExpression(QLatin1Char('^') + f.Pattern, QRegularExpression::CaseInsensitiveOption);
    for (const StatementFile::Record& record : file.records) {
        try {
            if (run.Line(result.Statement, record.text)) ++result.Lines;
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
