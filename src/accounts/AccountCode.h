#pragma once

#include <QString>

// The code of an account, made from its range: the key BAccounts.Account that every other table
// names the account by. A single-number account is coded by its number ("1000.1"), a range by its
// first and last numbers ("1000 - 1999").
namespace AccountCode {

// A range number in its shortest decimal form: at most 15 significant digits, "." as the decimal
// separator, no trailing zeros, no thousands separator and no exponent. So 1000 + 0.1 + 0.1,
// which a double holds as 1000.2000000000000455, is written "1000.2".
QString NumberText(double number);

// The code of the range: the start alone when start and end are written alike, otherwise the
// start, " - " and the end.
QString Of(double StartRange, double EndRange);

} // namespace AccountCode
