#pragma once

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The rules that describe the boxes of the tax forms (BTaxFormRules) and the derivation of the
// account list of every account-list box from its selections against the chart of accounts.
//
// A rule's list texts (SelectAccounts, ExceptAccounts, SelectTaxCode, UserExceptions,
// AccountList) hold items in double quotation marks separated by commas: "1001","GST". They are
// parsed into items here and compared item by item; no list text ever becomes part of a
// statement, so an item holding a double quote or spelled like a column name stands only for
// itself.
namespace TaxFormRules {

// The Formula of an account-list box.
inline constexpr char AccountListFormula[] = "{Account List}";
// What an empty selection or exclusion list is read as: it selects (or excludes) only an account
// or role named "_".
inline constexpr char EmptyListPlaceholder[] = "\"_\"";

// The items of a list text, in order (quotes removed; an item written without quotes is
// trimmed). Empty items are skipped.
QStringList ListItems(const QString& listText);
// The list text of codes: each in double quotation marks, separated by commas, no blanks.
QString ListText(const QStringList& codes);

// One account of the chart as the derivation reads it.
struct ChartAccount {
    QString Account;
    QString ParentAccount;
    QString TaxCode;
    QString SpecialRole; // one role, or several separated by commas
};

// The chart of accounts read once, in the data file's order, with each account's sub-accounts.
class Chart {
public:
    // Reads BAccounts. Raises DbError.
    static Chart Read(QSqlDatabase db);
    explicit Chart(QList<ChartAccount> accounts = {});

    const QList<ChartAccount>& accounts() const { return m_accounts; }
    // The positions of the sub-accounts of code (the data file compares codes without case).
    QList<int> children(const QString& code) const;

private:
    QList<ChartAccount> m_accounts;
    QHash<QString, QList<int>> m_children;
};

// One rule's selections as the derivation takes them, with Null read as "" and an empty
// selection or exclusion list read as the placeholder.
struct RuleLists {
    QString SelectAccounts;
    QString ExceptAccounts;
    QString SelectTaxCode;
    QString UserExceptions;
};

// Appends to List a comma and the quoted code of every qualifying account among the accounts
// that the selection names (by code or by whole special role) and that the exclusions do not
// name, and recursively among their sub-accounts:
//  - an account whose code is in Exclusions is skipped with its whole subtree;
//  - an account qualifies when its TaxCode is in TaxCodes and its code is not in
//    UserExceptions; a qualifying account holding a role that Exclusions names is dropped with
//    its whole subtree, any other qualifying account is listed;
//  - the sub-accounts of every account not dropped are examined, qualifying or not.
// An account reachable twice is listed twice; a cycle in the tree is walked once.
void CollectTaxformAccounts(QString& List, const QString& TaxCodes, const QString& UserExceptions,
                            const QString& Exclusions, const QString& Selection, const Chart& chart);

// The stored AccountList of one rule against the chart: the collected list without its
// leading comma.
QString DeriveAccountList(const RuleLists& rule, const Chart& chart);
// The same with the rule's columns as stored (Null read as "").
RuleLists RuleListsOf(const QVariant& selectAccounts, const QVariant& exceptAccounts, const QVariant& selectTaxCode,
                      const QVariant& userExceptions);

// Recomputes AccountList of every rule whose Formula is "{Account List}", whatever its form,
// in one transaction (joining the caller's): on a failure no list changes. Raises DbError.
void UpdateTaxformAccountLists(QSqlDatabase db);

// ---- The rules editor's pure pieces -----------------------------------------------------------

// A formula as the calculation reads it: blanks removed, one blank either side of every
// operator, capitals. "g1+g2- 1a" gives "G1 + G2 - 1A".
QString NormalisedFormula(const QString& typed);
// The UserExceptions text of the keys of the excluded list, in order (keys are quoted codes):
// joined with commas; "" for none.
QString ExceptionsText(const QStringList& keys);

// A code as a list entry's key: in double quotation marks.
QString QuotedCode(const QString& code);

} // namespace TaxFormRules
