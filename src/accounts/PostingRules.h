#pragma once

#include <QSqlDatabase>

// The posting rules of the chart of accounts (BAccountRules): one rule per account, saying
// against which accounts a transaction on it posts its two sides. Requery keeps the rules in
// step with the chart; the main menu runs it when it loads ("RequeryAccountRules") and the chart
// of accounts screen when it closes.
namespace PostingRules {

// Gives every account without a rule one derived from its parent's rule and deletes the rules of
// accounts that no longer exist, in one transaction (joining the caller's).
//
// A new account B with parent P gets DebitAccount = P's DebitAccount when P has a rule whose
// DebitAccount is not P itself, otherwise B; CreditAccount likewise; P's TaxAction (Null without
// a rule); both multipliers 1. Rules are added level by level, parents first, so a new child of
// a new parent inherits the parent's redirections and tax action too. A rule naming a deleted
// account as a target stays: only the rule's own account is checked.
//
// The connection stays open: other windows' recordsets live on it. Raises DbError (nothing is
// then changed).
void Requery(QSqlDatabase db);

} // namespace PostingRules
