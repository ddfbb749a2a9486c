#include "bankimport/StatementImport.h"

#include "bankimport/BankStatementStore.h"
#include "bankimport/StatementFile.h"
#include "base/AppError.h"
#include "platform/Db.h"
#include "platform/Prompt.h"
#include "platform/Services.h"
#include "startup/modCommon.h"

#include <QHash>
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

namespace {

// The fields of a line as the formats see them: whitespace collapsed, cut at commas outside
// quotes, and for Westpac the date (the second field) moved into the first.
QStringList LineFields(const QString& bank, const QString& line)
{
    const QString collapsed = modCommon::CollapseWhitespace(line);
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
    bool Line(qint64 statement, const QString& original)
    {
        const QStringList fields = LineFields(bank, original);
        if (fields.isEmpty()) return false;
        const QDate date = StatementFile::FieldDate(fields[0]);
        if (!date.isValid()) return false;
        Captured c;
        for (int i = 0; i < formats.size(); ++i) Apply(formats[i], patterns[i], fields, c);
        if (c.Credit && !c.Debit) c.PaymentType.reset(); // receipts carry no payment type
        QString type = c.PaymentType.value_or(QString());
        if (!type.trimmed().isEmpty()) type = Resolve(type);
        BankStatementStore::Line line;
        line.StatementNumber = statement;
        line.Date = date;
        line.Payment = c.Debit.has_value();
        line.PaymentType = type;
        line.PaymentNumber = c.PaymentNumber.value_or(QString());
        line.Description = c.Description.value_or(QString());
        if (autoClassify) line.Account = AccountFor(line.Description);
        line.Amount = c.Debit ? StatementFile::Amount(*c.Debit) : (c.Credit ? StatementFile::Amount(*c.Credit) : 0.0);
        line.Original = original;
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

// True when some line holds a date in the bank's date field.
bool AnyDatedLine(const QString& bank, const QStringList& lines)
{
    for (const QString& line : lines) {
        try {
            const QStringList fields = LineFields(bank, line);
            if (!fields.isEmpty() && StatementFile::FieldDate(fields[0]).isValid()) return true;
        } catch (const AppError&) {
        }
    }
    return false;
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
    for (const QString& line : file.lines)
        if (line.contains(QLatin1String("Quorvel")))
            return Refuse(ImportOutcome::OwnExport, QString::fromLatin1(OwnExport), MsgBox::Information, MsgBox::OKCancel);
    if (!AnyDatedLine(bank, file.lines)) return Refuse(ImportOutcome::NoTransactions, QString::fromLatin1(NoTransactions));

    Transaction tx(db);
    Run run{db, bank, autoClassify, callbacks, BankStatementStore(db), {}, {}, {}, {}};
    ImportResult result{ImportOutcome::Imported};
    result.Statement = run.store.AddStatement(filename, services().now());
    run.formats = run.store.Formats(bank);
    for (const BankStatementStore::Format& f : std::as_const(run.formats))
        run.patterns << QRegularExpression(QLatin1Char('^') + f.Pattern, QRegularExpression::CaseInsensitiveOption);
    for (int i = 0; i < file.lines.size(); ++i) {
        try {
            if (run.Line(result.Statement, file.lines[i])) ++result.Lines;
        } catch (const AppError& e) {
            if (!AskToContinue(callbacks, i + 1, e)) {
                tx.rollback();
                return {ImportOutcome::Stopped};
            }
        }
    }
    tx.commit();
    return result;
}
