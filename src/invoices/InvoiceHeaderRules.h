#pragma once

#include "platform/InvoiceLedger.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

// How the header boxes of the invoice screen (and of the purchase order screen, which shares
// them) behave while the user edits them: the client name and client buttons for the hidden
// client code, the freight and its tax, the cleaning of the notes, and which field a pick of
// the shared picker goes to.
namespace InvoiceHeaderRules {

// What the screen shows for the client code of the current row.
struct ClientShown {
    bool setName = false;     // the combo takes name (with the "NoChange" tag)
    QString name;
    bool buttonsEnabled = false; // "C&lient details" and "Delivery addres&s"
    bool useDefault = false;  // run "&Use default" (a known client and an empty delivery street)
};
// code "[NEW]": an empty name and both buttons off; a code of no client: both buttons off, the
// name left alone; a client: its name (when the combo shows another), both buttons on, and
// "&Use default" when the delivery street is empty.
ClientShown ForClientCode(QSqlDatabase db, const QString& code, const QString& comboText, const QString& shipStreet);

// The freight after Enter (reformat true) or after leaving the box (reformat false). A numeric
// freight (money texts such as "$1,200.00" count) gives its tax at the "SalesTaxRate" setting as
// a plain number to the cent, and after Enter the freight in the currency format. After Enter a text that is
// not numeric changes nothing (handled false); when the box is left it sets both to "0".
struct Freight {
    bool handled = false;
    QString freight;
    QString tax;
};
Freight FreightOnEnter(const QString& freightText, const QString& salesTaxRate);
Freight FreightOnLeave(const QString& freightText, const QString& salesTaxRate);

// The rate an invoice's freight is taxed at: the GST rate of the ledger's freight account ("D" or
// "C"), which the books count it on; salesTaxRate while the ledger has no freight account in the
// chart. The rate as the freight's texts above take it. Raises DbError.
QString FreightRate(QSqlDatabase db, InvoiceLedger::Ledger ledger, const QString& salesTaxRate);

// The notes when the box is left: blanks trimmed and leading and trailing line breaks removed,
// repeatedly; line breaks inside stay.
QString TrimNotes(const QString& notes);

// Where a pick of the shared picker goes: "grid" with a date or an account goes to the grid's
// current cell, when the cell holds something else; any other tag with a date to the date box.
enum class PickTarget { None, GridCell, DateBox };
PickTarget RoutePick(const QString& pickerTag, int action, const QVariant& cellValue, const QVariant& pickerValue);

} // namespace InvoiceHeaderRules
