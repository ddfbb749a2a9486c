/*
 * Builds column definitions in one call and asks the standard Retry/Cancel question after a row
 * fails validation. Neither keeps state; the question goes through prompt().
 */
#include "controls/GridHelper.h"

#include "platform/Prompt.h"

namespace GridHelper {

ColumnDef NewColumnDef(const QString& Caption, const QString& Field, const QString& Format, double Width, int Style,
                       bool Locked, int Align, bool SkipFocus, bool Updateable, quint32 BackColor)
{
    ColumnDef d;
    d.Caption = Caption;
    d.Field = Field;
    d.Format = Format;
    d.Width = Width;
    // The int codes for style and alignment are cast straight to ColumnStyle and ColumnAlign.
    d.Style = ColumnStyle(Style);
    d.Locked = Locked;
    d.Align = ColumnAlign(Align);
    d.SkipFocus = SkipFocus;
    d.Updateable = Updateable;
    d.BackColor = BackColor;
    return d;
}

int AskRetryValidation(const QString& message)
{
    const QString text = message + QStringLiteral("\r\n\r\n")
        + QStringLiteral("Press 'Retry' to continue editing the record and enter valid data for this column, or press "
                         "'Cancel' to undo all changes made to the current record and revert to a stable state.");
    const int answer = prompt().msgBox(nullptr, text, int(MsgBox::RetryCancel) | int(MsgBox::Exclamation) | int(MsgBox::DefaultButton1),
                                       QStringLiteral("Validation"));
    // Only Cancel maps to 2, which undoes the row; every other answer, Retry included, maps to 1,
    // which keeps the user in the row.
    return answer == MsgBox::Cancel ? 2 : 1;
}

} // namespace GridHelper
