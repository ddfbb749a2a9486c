#pragma once

#include <QString>

// The cash drawer holds its takings until a banking takes them: a receipt of one of the payment
// types the banking takes ("Cash", "Cheque", "Credit Card Manual") written in the drawer, or the
// payment of a patient's invoice a bill was posted to (the parent row of an invoice payment, coded
// "DINV", one of whose lines paid such an invoice), a payout from the drawer, and the reversal of
// any of these written while it was still in the drawer. Such a row is in the drawer from its own
// date; it leaves the drawer for the bank on its banking's day: the date of the "BANK" row it became
// a line of, or, for a payout an earlier version banked and left a top-level row, the BankedDate the
// banking marked on it. A row not banked yet stays in the drawer. The statements and the cashbook's
// bank balance both read the drawer's rows through these conditions.
namespace DrawerRows {

// The condition that a top-level row aliased alias is one of the drawer's (banked or not).
QString TopLevel(const QString& alias);

// True (in SQL) when the data file may hold drawer rows at all: it has a day sheet, whose drawer
// writes them, or a bill. A constant condition, which SQLite weighs once before reading any row: a
// book without the practice's screens never reads its invoice payments for drawer rows.
QString MayHoldAny();

// The day (an SQL date) a top-level drawer row aliased alias reached the bank; Null while it is
// not banked.
QString BankedDay(const QString& alias);

} // namespace DrawerRows
