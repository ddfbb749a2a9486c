#pragma once

#include <QString>

class IProgress;

// The two test-data commands of the menu: ask how many records to add, then run the generator
// with its progress shown through an IProgress.
namespace TestDataCommands {

enum class Kind { Invoices, Transactions };

// The count from the input box's answer: the leading number of the text, to the nearest whole
// number with halves to the even neighbour ("2.5" gives 2, "3.5" gives 4); a text without a
// number, or Cancel (the empty text), gives 0. A count beyond the range of a 32-bit number
// gives -1 (refused).
qint32 CountFromAnswer(const QString& answer);
// Why the answer's count cannot be used (negative, or too large), or an empty text.
QString CountRefusal(const QString& answer);

// Asks through the prompt ("Generate Records") and generates. progress (may be null) receives
// the label and every Progress fraction; the caller shows and hides its window. Returns the
// count used; failures of the generator are reported in a message and end the run.
qint32 Run(Kind kind, IProgress* progress);

QString Question(Kind kind);
QString DefaultAnswer(Kind kind);
QString ProgressLabel(Kind kind);

} // namespace TestDataCommands
