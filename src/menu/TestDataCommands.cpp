/*
 * Turns the answer typed into the generator's input box into a record count, checks it, and drives
 * the test-record generator for invoices or transactions. Run asks through the prompt and refuses
 * a negative or oversized count with a message. It then hands the count to Generator and forwards
 * every progress fraction to the given IProgress. Database failures raised while generating are
 * shown in a message and go no further, and the count is returned either way.
 */
#include "TestDataCommands.h"

#include "platform/Db.h"
#include "platform/Prompt.h"
#include "platform/Vb.h"
#include "startup/Generator.h"
#include "platform/IProgress.h"

#include <cmath>
#include <limits>

namespace TestDataCommands {

qint32 CountFromAnswer(const QString& answer)
{
    // Rounding happens before the range check, so "2147483647.4" passes while "2147483647.6"
    // rounds to 2147483648 and is refused.
    const double value = vb::RoundHalfEven(vb::Val(answer), 0);
    // NaN and infinities fail this test as well and give -1.
    if (!std::isfinite(value) || value > std::numeric_limits<qint32>::max()
        || value < std::numeric_limits<qint32>::min())
        return -1;
    return qint32(value);
}

QString CountRefusal(const QString& answer)
{
    // Negatives are tested first, because "-1" would otherwise come back as -1 from
    // CountFromAnswer and be reported as too large.
    if (vb::RoundHalfEven(vb::Val(answer), 0) < 0) return QStringLiteral("The number of records cannot be negative.");
    if (CountFromAnswer(answer) < 0) return QStringLiteral("The number of records is too large.");
    return {};
}

QString Question(Kind kind)
{
    return kind == Kind::Invoices ? QStringLiteral("How many additional invoices do you want to generate ?")
                                  : QStringLiteral("How many additional transaction records do you want to generate ?");
}

QString DefaultAnswer(Kind kind) { return kind == Kind::Invoices ? QStringLiteral("100") : QStringLiteral("1000"); }

QString ProgressLabel(Kind kind)
{
    return kind == Kind::Invoices ? QStringLiteral("Generating invoices ... please wait")
                                  : QStringLiteral("Generating transactions ... please wait");
}

qint32 Run(Kind kind, IProgress* progress)
{
    Generator gen;
    bool cancelled = false;
    const QString answer = prompt().inputBox(nullptr, Question(kind), "Generate Records", DefaultAnswer(kind), &cancelled);
    // An empty refusal means the answer can be used; after Cancel no check is made.
    if (const QString refusal = cancelled ? QString() : CountRefusal(answer); !refusal.isEmpty()) {
        prompt().msgBox(nullptr, refusal, MsgBox::Exclamation, "Generate Records");
        return 0;
    }
    // Cancel goes on with a count of 0.
    const qint32 count = cancelled ? 0 : CountFromAnswer(answer);
    if (progress) progress->setLabel(ProgressLabel(kind));
    // The lambda holds the pointer by value, so with a null progress the fractions are dropped.
    gen.Progress = [progress](double fraction) {
        if (progress) progress->setProgress(fraction);
    };
    try {
        if (kind == Kind::Invoices)
            gen.GenerateInvoices(count);
        else
            gen.GenerateTransactions(count);
    } catch (const DbError& e) {
        prompt().msgBox(nullptr, e.description(), MsgBox::Exclamation, "Generate Records");
    }
    return count;
}

} // namespace TestDataCommands
