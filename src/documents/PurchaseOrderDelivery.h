#pragma once

#include <QString>
#include <QStringList>

// "&Use default" of a purchase order's delivery address: the business's own address and name,
// split into the five delivery boxes (street, suburb, state, postcode, business name).
//
// The address's lines are separated by "<br>": the street is the first line and the rest is the
// suburb line. Of the suburb line's last word a number is the postcode and anything else the
// state; the word before it then gives the one still missing. So "Springfield NSW 2000" and
// "Springfield 2000 NSW" both give "Springfield", "NSW", "2000". An address of one line gives the
// street alone; a third line stays in the suburb with its "<br>".
QStringList BusinessDeliveryAddress(const QString& businessAddress, const QString& businessName);
