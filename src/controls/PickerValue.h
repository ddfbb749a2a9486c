#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

// The rules of the shared picker that need no window: what each Action lists, how wide it is
// drawn, and how the stored value is reduced when a caller reads it.
namespace PickerValue {

// Actions of the picker.
enum Action {
    Idle = 0,
    Date = 1,
    Accounts = 2,
    PaymentTypes = 3,
    PaymentDetails = 4,
    DataEntryRoles = 5,
    ReportRoles = 6,
    TaxCodes = 7,
    Clients = 8,
    Prices = 9,
    CustomList = 10,
    CustomQuery = 11,
};

// The separator the lists of Actions 7 to 9 put between a code and its description.
inline constexpr char CodeSeparator[] = " - ";

// The value a caller reads: for Actions 5 and 6 the first character (the role code); for 7, 8
// and 9 the code before the list's own separator " - ", blanks trimmed, or the whole value when
// it holds no separator (so codes that contain "-" come back whole); otherwise unchanged. Null
// stays Null.
QVariant Reduce(int action, const QVariant& stored);

// The statement whose rows fill the data list of Actions 3 to 9, and the column it shows.
// Empty for other Actions.
QString Statement(int action);
QString ShownColumn(int action);

// True for the Actions shown in the data list (3 to 9), the custom list (10, 11).
bool UsesOptionList(int action);
bool UsesCustomList(int action);

// The entries of a custom list: the text split at ";", in order, empty entries kept.
QStringList SplitCustomList(const QString& text);

// Size of the shown list in twips for a window font of fontSize points: Action 2 is 500 x F
// wide, Action 3 400 x F, the others 600 x F; all 300 x F high. Action 1 keeps the calendar's
// own size (0 returned).
int WidthTwips(int action, double fontSize);
int HeightTwips(int action, double fontSize);

} // namespace PickerValue
