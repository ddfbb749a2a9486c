/*
 * Validates an edited chart-of-accounts row and plans its side writes without touching the file,
 * then writes them. Check asks its questions through prompt(), gathers the validation messages and
 * the leftmost column at fault, and, only for a row that will be written, calls basLists. basLists
 * edits a snapshot of the tax form lists as they will read after any renumbering. Write applies
 * the Outcome's renumbering, the parent's HasChildren flag and the changed lists in one
 * transaction.
 */
#include "accounts/AccountSaveRules.h"

#include "accounts/AccountCode.h"
#include "accounts/AccountListText.h"
#include "accounts/AccountRenumberer.h"
#include "accounts/AccountTree.h"
#include "controls/GridHelper.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/Prompt.h"
#include "platform/SystemRoles.h"

#include <QStringList>

namespace AccountSaveRules {

namespace {

const QString kBreak = QStringLiteral("\r\n");

// A field counts as empty when null, invalid or converting to empty text, so a blank cell and a
// missing value are treated alike.
bool isEmpty(const QVariant& v) { return v.isNull() || !v.isValid() || v.toString().isEmpty(); }

// A yes/no question; defaultButton lets a caller make No the default, as the built-in warning
// does.
int ask(const QString& text, const QString& title, int defaultButton = MsgBox::DefaultButton1)
{
    return prompt().msgBox(nullptr, text, int(MsgBox::YesNo) | int(MsgBox::Question) | defaultButton, title);
}

// Counts other accounts with this code; except is the row's stored code, or empty for a new
// account, so a row never conflicts with itself.
bool codeExists(QSqlDatabase db, const QString& code, const QString& except)
{
    return Db::scalar(db, QStringLiteral("SELECT COUNT(*) FROM BAccounts WHERE Account = ? AND Account <> ?"),
                      {code, except})
               .toInt()
        > 0;
}

// The tax form rules' lists as they will read once the renumbering is written.
struct Lists {
    // stored is the text the file will hold after the renumbering; list starts equal to it and
    // takes this save's appends and removals, so comparing them yields only this save's edits.
    struct Row {
        qint64 rowid;
        QString fieldCode;
        QString stored; // after the renumbering
        QString list;   // with this save's changes
    };
    QList<Row> rows;

    Lists(QSqlDatabase db, const QString& renumberFrom, const QString& code)
    {
        // Ordered by rowid so first() picks the same rule each time a field code appears in more
        // than one row.
        QSqlQuery q = Db::exec(db, QStringLiteral("SELECT rowid, FieldCode, AccountList FROM BTaxFormRules ORDER BY rowid"));
        while (q.next()) {
            QString list = q.value(2).toString();
            // Renumbering here lets Contains and Append below see the new code, matching what
            // AccountRenumberer will write.
            if (!renumberFrom.isEmpty()) list = AccountListText::Renumber(list, renumberFrom, code);
            rows.append({q.value(0).toLongLong(), q.value(1).toString(), list, list});
        }
    }
    static bool is(const Row& r, const QStringList& codes)
    {
        for (const QString& c : codes)
            if (r.fieldCode.compare(c, Qt::CaseInsensitive) == 0) return true;
        return false;
    }
    QList<Row*> holding(const QStringList& fieldCodes, const QString& code)
    {
        QList<Row*> found;
        for (Row& r : rows)
            if (is(r, fieldCodes) && AccountListText::Contains(r.list, code)) found << &r;
        return found;
    }
    Row* first(const QString& fieldCode)
    {
        for (Row& r : rows)
            if (is(r, {fieldCode})) return &r;
        return nullptr;
    }
    QList<ListChange> changes() const
    {
        QList<ListChange> out;
        for (const Row& r : rows)
            if (r.list != r.stored) out.append({r.rowid, r.list});
        return out;
    }
};

// True when the account lies at or below the system account of any of the given roles.
bool within(QSqlDatabase db, const QStringList& roles, const QString& account)
{
    for (const QString& role : roles)
        if (AccountTree::IsWithin(db, AppEnvironment::GetSystemAccount(db, role), account)) return true;
    return false;
}

// The BAS list rules for a row that will be written with this code and tax code.
QList<ListChange> basLists(QSqlDatabase db, const Outcome& o, const QString& taxCode)
{
    Lists lists(db, o.RenumberFrom, o.Code);
    QString list;
    // The placement is judged by the parent: an account under top-level income goes to G1, one
    // under top-level cost or expense to G11, anything else to neither.
    if (within(db, {SystemRole::TopLevelIncome, SystemRole::TopLevelOtherIncome}, o.ParentAccount))
        list = QStringLiteral("G1");
    else if (within(db, {SystemRole::TopLevelCost, SystemRole::TopLevelExpense}, o.ParentAccount))
        list = QStringLiteral("G11");
    // Appended only when no G1 (or G11) row already holds the code, and then only to the first
    // such row.
    if (!list.isEmpty() && lists.holding({list}, o.Code).isEmpty()) {
        if (Lists::Row* r = lists.first(list)) r->list = AccountListText::Append(r->list, o.Code);
    }

    const QStringList gstFree = {QStringLiteral("G2"), QStringLiteral("G3")};
    // A GST account found in G2 or G3 leaves every row holding it after one question; declining
    // leaves the lists as they are.
    if (taxCode.compare(QStringLiteral("GST"), Qt::CaseInsensitive) == 0) {
        const QList<Lists::Row*> holding = lists.holding(gstFree, o.Code);
        if (!holding.isEmpty()
            && ask(RemoveFromGstFreeQuestion(), QString::fromLatin1(TaxCodeTitle)) == MsgBox::Yes) {
            for (Lists::Row* r : holding) r->list = AccountListText::Remove(r->list, o.Code);
        }
    } else if (taxCode.compare(QStringLiteral("FRE"), Qt::CaseInsensitive) == 0) {
        // A GST-free account is offered for G3 only when a G3 row exists and neither G2 nor G3
        // holds it already.
        Lists::Row* g3 = lists.first(QStringLiteral("G3"));
        if (g3 && lists.holding(gstFree, o.Code).isEmpty()
            && ask(AddToGstFreeQuestion(), QString::fromLatin1(TaxCodeTitle)) == MsgBox::Yes)
            g3->list = AccountListText::Append(g3->list, o.Code);
    }
    return lists.changes();
}

} // namespace

QString BuiltInQuestion()
{
    return QStringLiteral("You have modified a built-in account.") + kBreak + kBreak
        + QStringLiteral("While you can modify the starting range, ending range, and description of this account, this "
                         "account has a special meaning to the system which you cannot change.")
        + kBreak + kBreak + QStringLiteral("Are you sure you still want to modify this account ?.");
}

QString RenumberQuestion()
{
    return QStringLiteral("Changing the account start or end ranges will cause this account number to be updated "
                          "throughout the system, changing any existing transactions to reflect the new accountnumber.")
        + kBreak + kBreak + QStringLiteral("Are you sure you wish to do that ?.");
}

QString RemoveFromGstFreeQuestion()
{
    return QStringLiteral("This account is currently part of the GST free category of the BAS / IAS.") + kBreak
        + QStringLiteral("Would you like to remove it from the GST free category ?");
}

QString AddToGstFreeQuestion()
{
    return QStringLiteral("This account is currently not part of the GST free category of the BAS / IAS.") + kBreak
        + QStringLiteral("Would you like to add it to the GST free category ?");
}

QString CodeExistsMessage(const QString& code) { return QStringLiteral("An account with the code %1 already exists.").arg(code); }

Outcome Check(QSqlDatabase db, const Edited& row, int level, const std::optional<ParentRow>& parent)
{
    Outcome o;
    // No is the default here; any answer but Yes undoes the row's edits (Response 2) before any
    // other check runs.
    if (row.Fixed && ask(BuiltInQuestion(), QString::fromLatin1(BuiltInTitle), MsgBox::DefaultButton2) != MsgBox::Yes) {
        o.Response = 2;
        return o;
    }

    QString messages;
    int col = 99;
    bool forcedRetry = false;
    // Each message adds a line and pulls the cursor column down to the leftmost field at fault; 99
    // means nothing was collected.
    auto collect = [&](const QString& text, int column) {
        messages += text + kBreak;
        col = qMin(col, column);
    };

    // Account: a new account is completed from its range and its parent.
    o.Code = row.Account;
    o.ParentAccount = row.ParentAccount;
    const bool hasRange = !isEmpty(row.StartRange) && !isEmpty(row.EndRange);
    // Example: start 1000 and end 1999 give "1000 - 1999"; start and end both 1000.1 give
    // "1000.1".
    const QString rangeCode = hasRange ? AccountCode::Of(row.StartRange.toDouble(), row.EndRange.toDouble()) : QString();
    if (row.Account.isEmpty()) {
        o.IsNew = true;
        o.Code = rangeCode;
        o.Level = level;
        // Without a parent row a new account keeps the edited ParentAccount and an empty category.
        if (parent) {
            o.ParentAccount = parent->Account;
            o.CategoryAccount = parent->CategoryAccount;
        }
    }

    if (isEmpty(row.Description)) collect(QStringLiteral("Description cannot be empty."), 0);

    if (isEmpty(row.StartRange)) collect(QStringLiteral("Start and end ranges cannot be empty."), 1);
    if (isEmpty(row.EndRange)) collect(QStringLiteral("Start and end ranges cannot be empty."), 1);
    if (hasRange) {
        if (o.IsNew) {
            if (codeExists(db, rangeCode, QString())) collect(CodeExistsMessage(rangeCode), 1);
        } else if (rangeCode != row.Account) {
            // Another account's code is refused before anything is asked: the two accounts'
            // references would otherwise be merged.
            if (codeExists(db, rangeCode, row.Account)) {
                collect(CodeExistsMessage(rangeCode), 1);
            } else if (ask(RenumberQuestion(), QString::fromLatin1(RenumberTitle)) == MsgBox::Yes) {
                o.RenumberFrom = row.Account;
                o.Code = rangeCode;
            } else {
                // Declining the renumbering keeps the row in editing at the range column; messages
                // gathered so far are dropped and the tax code message is not added.
                forcedRetry = true;
                messages.clear();
                col = qMin(col, 1);
            }
        }
    }

    const QString taxCode = isEmpty(row.TaxCode) ? QString() : row.TaxCode.toString();
    if (taxCode.isEmpty() && !forcedRetry) collect(QStringLiteral("Tax code cannot be empty."), 5);

    if (forcedRetry) {
        o.Response = 1;
        o.Col = col;
        return o;
    }
    if (!messages.isEmpty()) {
        o.Response = GridHelper::AskRetryValidation(messages);
        o.Col = col < 99 ? col : -1;
        return o;
    }
    // Only a row that will be written changes the lists.
    o.Lists = basLists(db, o, taxCode);
    return o;
}

void Write(QSqlDatabase db, const Outcome& o)
{
    if (o.Response != 0) return;
    Transaction tx(db);
    // The renumbering runs before the list changes; those were computed from the renumbered lists,
    // so they overwrite them with this save's edits added.
    if (!o.RenumberFrom.isEmpty()) AccountRenumberer::Renumber(db, o.RenumberFrom, o.Code);
    // A new account under a parent marks that parent as having children.
    if (o.IsNew && !o.ParentAccount.isEmpty())
        Db::exec(db, QStringLiteral("UPDATE BAccounts SET HasChildren = 1 WHERE Account = ?"), {o.ParentAccount});
    for (const ListChange& c : o.Lists)
        Db::exec(db, QStringLiteral("UPDATE BTaxFormRules SET AccountList = ? WHERE rowid = ?"), {c.AccountList, c.RowId});
    tx.commit();
}

} // namespace AccountSaveRules
