#pragma once

#include "controls/ColumnDef.h"

#include <QString>

// Shared procedures of the screens that edit through a DataFlexGrid. The window layout rule
// (LayoutButtons) needs widgets and lives in controls/widgets/GridHelperLayout.h.
namespace GridHelper {

// A column definition in one call. Note the order: caption, field, then format.
// Visible stays false and ForeColor 0.
ColumnDef NewColumnDef(const QString& Caption, const QString& Field, const QString& Format, double Width, int Style,
                       bool Locked, int Align, bool SkipFocus, bool Updateable, quint32 BackColor);

// The standard question after a failed row validation, made to be assigned to the Response of
// the grid's BeforeUpdate: 1 (Retry, or the box closed any other way) keeps the user in the row,
// 2 (Cancel) abandons the row's changes. Asked through prompt().
int AskRetryValidation(const QString& message);

} // namespace GridHelper
