/*
 * Parses and writes the quoted, comma-separated list texts of the tax form rules, and derives each
 * account-list rule's AccountList by walking the chart of accounts. Chart reads BAccounts once and
 * indexes each account's sub-accounts by case-folded parent code. CollectTaxformAccounts turns a
 * rule's four list texts into sets, finds the selected accounts and lets Walk descend from each
 * one, appending quoted codes. UpdateTaxformAccountLists does this for every "{Account List}" rule
 * and writes the lists back in one transaction; the rest are text helpers for the rules editor.
 */
#include "ledger/TaxFormRules.h"

#include "platform/Db.h"

#include <QSet>
#include <QSqlQuery>

namespace TaxFormRules {

namespace {

// The data file compares codes and roles without regard to case.
QString foldKey(const QString& text) { return text.toCaseFolded(); }

QSet<QString> foldedSet(const QStringList& items)
{
    QSet<QString> set;
    for (const QString& item : items) set.insert(foldKey(item));
    return set;
}

QString textOf(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// One rule's lists parsed once for the walk down the tree.
struct Walk {
    QSet<QString> taxCodes;       // exact
    QSet<QString> userExceptions; // exact
    QSet<QString> exclusions;     // exact, for the role test
    QSet<QString> excludedCodes;  // folded, as the data file compares account codes
    const Chart& chart;
    QString& list;
    QSet<int> path; // the accounts being descended, so a cycle is walked once

    void visit(int index)
    {
        const ChartAccount& a = chart.accounts().at(index);
        // The exclusion test comes first, so an excluded account is neither listed nor descended
        // into, whatever its tax code.
        if (excludedCodes.contains(foldKey(a.Account))) return;
        if (taxCodes.contains(a.TaxCode) && !userExceptions.contains(a.Account)) {
            // SpecialRole is split on commas and each role is compared exactly. Only a qualifying
            // account gets this role test, so a non-qualifying account carrying an excluded role
            // is still descended into.
            const QStringList roles = a.SpecialRole.split(u',');
            for (const QString& role : roles)
                if (exclusions.contains(role)) return;
            list += u',' + QuotedCode(a.Account);
        }
        if (path.contains(index)) return;
        path.insert(index);
        // Children already on the current path are skipped, so a cycle ends instead of recursing
        // forever. The index is removed on the way back, so an account reached by another branch
        // is walked, and listed, again.
        for (int child : chart.children(a.Account))
            if (!path.contains(child)) visit(child);
        path.remove(index);
    }
};

} // namespace

QStringList ListItems(const QString& listText)
{
    QStringList items;
    const qsizetype n = listText.size();
    qsizetype i = 0;
    // Each pass skips blanks and commas between items, then reads one quoted or unquoted item.
    // Tracing `"a,b" , c` gives the items a,b and c.
    while (i < n) {
        while (i < n && (listText[i] == u' ' || listText[i] == u',')) ++i;
        if (i >= n) break;
        QString item;
        if (listText[i] == u'"') {
            // A quoted item ends at the quote that is followed by a comma (blanks allowed) or by
            // the end of the text, so a code may itself hold a quote or a comma.
            qsizetype j = i + 1;
            qsizetype end = -1;
            // A quote followed by anything but blanks and a comma stays inside the code: `"x"y"`
            // gives the item x"y.
            for (; j < n; ++j) {
                if (listText[j] != u'"') continue;
                qsizetype k = j + 1;
                while (k < n && listText[k] == u' ') ++k;
                if (k >= n || listText[k] == u',') {
                    end = j;
                    break;
                }
            }
            if (end < 0) { // no closing quote: the rest is the item
                item = listText.mid(i + 1);
                i = n;
            } else {
                item = listText.mid(i + 1, end - i - 1);
                i = end + 1;
                while (i < n && listText[i] == u' ') ++i;
                if (i < n && listText[i] == u',') ++i;
            }
        } else {
            qsizetype j = listText.indexOf(u',', i);
            if (j < 0) j = n;
            // An unquoted item runs to the next comma and is trimmed, so it cannot hold a comma; i
            // may pass n by one, which ends the loop.
            item = listText.mid(i, j - i).trimmed();
            i = j + 1;
        }
        if (!item.isEmpty()) items.append(item);
    }
    return items;
}

QString QuotedCode(const QString& code) { return u'"' + code + u'"'; }

QString ListText(const QStringList& codes)
{
    QStringList quoted;
    quoted.reserve(codes.size());
    for (const QString& code : codes) quoted.append(QuotedCode(code));
    return quoted.join(u',');
}

Chart::Chart(QList<ChartAccount> accounts)
    : m_accounts(std::move(accounts))
{
    // Each position is filed under the folded parent code, in chart order; accounts without a
    // parent all share the empty key.
    for (int i = 0; i < m_accounts.size(); ++i)
        m_children[foldKey(m_accounts[i].ParentAccount)].append(i);
}

Chart Chart::Read(QSqlDatabase db)
{
    QList<ChartAccount> accounts;
    QSqlQuery q = Db::exec(db, QStringLiteral("SELECT Account, ParentAccount, TaxCode, SpecialRole FROM BAccounts "
                                              "ORDER BY rowid"));
    while (q.next())
        accounts.append({textOf(q.value(0)), textOf(q.value(1)), textOf(q.value(2)), textOf(q.value(3))});
    return Chart(std::move(accounts));
}

QList<int> Chart::children(const QString& code) const { return m_children.value(foldKey(code)); }

void CollectTaxformAccounts(QString& List, const QString& TaxCodes, const QString& UserExceptions,
                            const QString& Exclusions, const QString& Selection, const Chart& chart)
{
    // Tax codes, user exceptions and excluded roles are compared exactly, while excluded account
    // codes and the selection are folded. An Exclusions item "abc" thus skips account "ABC" but
    // not role "ABC".
    const QStringList excluded = ListItems(Exclusions);
    const QStringList taxCodes = ListItems(TaxCodes);
    const QStringList userExceptions = ListItems(UserExceptions);
    Walk walk{QSet<QString>(taxCodes.begin(), taxCodes.end()),
              QSet<QString>(userExceptions.begin(), userExceptions.end()),
              QSet<QString>(excluded.begin(), excluded.end()),
              foldedSet(excluded),
              chart,
              List,
              {}};
    const QSet<QString> selected = foldedSet(ListItems(Selection));
    const QList<ChartAccount>& accounts = chart.accounts();
    for (int i = 0; i < accounts.size(); ++i) {
        const ChartAccount& a = accounts[i];
        // The role is matched as its whole SpecialRole text, not split. Selected accounts are
        // visited in chart order, and one that is also reached under a selected parent is listed
        // by both walks.
        const bool named = selected.contains(foldKey(a.Account))
                           || (!a.SpecialRole.isEmpty() && selected.contains(foldKey(a.SpecialRole)));
        if (named) walk.visit(i);
    }
}

RuleLists RuleListsOf(const QVariant& selectAccounts, const QVariant& exceptAccounts, const QVariant& selectTaxCode,
                      const QVariant& userExceptions)
{
    RuleLists rule{textOf(selectAccounts), textOf(exceptAccounts), textOf(selectTaxCode), textOf(userExceptions)};
    // With the placeholder, an empty selection or exclusion names only "_" instead of parsing to
    // no items.
    if (rule.SelectAccounts.isEmpty()) rule.SelectAccounts = QString::fromLatin1(EmptyListPlaceholder);
    if (rule.ExceptAccounts.isEmpty()) rule.ExceptAccounts = QString::fromLatin1(EmptyListPlaceholder);
    return rule;
}

QString DeriveAccountList(const RuleLists& rule, const Chart& chart)
{
    QString list;
    CollectTaxformAccounts(list, rule.SelectTaxCode, rule.UserExceptions, rule.ExceptAccounts, rule.SelectAccounts,
                           chart);
    // Every entry is appended with a leading comma, so mid(1) drops the first one; when nothing is
    // listed the result is an empty string.
    return list.isEmpty() ? QString() : list.mid(1);
}

void UpdateTaxformAccountLists(QSqlDatabase db)
{
    Transaction transaction(db);
    const Chart chart = Chart::Read(db);
    // The new lists are computed while the SELECT runs and written only after finish(), so no row
    // is updated under the open cursor that reads it.
    QList<QPair<qint64, QString>> lists;
    QSqlQuery q = Db::exec(db,
                           QStringLiteral("SELECT rowid, SelectAccounts, ExceptAccounts, SelectTaxCode, UserExceptions "
                                          "FROM BTaxFormRules WHERE Formula = ? ORDER BY rowid"),
                           {QString::fromLatin1(AccountListFormula)});
    while (q.next())
        lists.append({q.value(0).toLongLong(),
                      DeriveAccountList(RuleListsOf(q.value(1), q.value(2), q.value(3), q.value(4)), chart)});
    q.finish();
    for (const auto& [rowid, list] : lists)
        Db::exec(db, QStringLiteral("UPDATE BTaxFormRules SET AccountList = ? WHERE rowid = ?"), {list, rowid});
    transaction.commit();
}

QString NormalisedFormula(const QString& typed)
{
    QString text = typed;
    // Blanks go first: "g1+g2- 1a" becomes "g1+g2-1a". Then each operator gets one blank either
    // side, and capitals give "G1 + G2 - 1A".
    text.remove(u' ');
    QString out;
    out.reserve(text.size() * 2);
    for (const QChar c : text) {
        if (c == u'+' || c == u'-' || c == u'/' || c == u'*') out += u' ' + QString(c) + u' ';
        else out += c;
    }
    return out.toUpper();
}

QString ExceptionsText(const QStringList& keys) { return keys.join(u','); }

} // namespace TaxFormRules
