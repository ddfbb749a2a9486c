/*
 * Implements the rules of the client form over BClients: converting the term text, filling in name
 * and code, building the "Go" targets, saving a row, adding a client, handling patient rows and
 * deleting a client. Places and PayerSettings are the shared map of where a client code appears.
 * ChangeCode rewrites every one of them, and recordsNaming and settingsNaming read them for
 * ReferencedBy and the delete refusal. Save calls ChangeCode inside its own transaction when the
 * code changes, so the row's edits and the new code commit together. Delete asks about references
 * both before its question and again inside its transaction.
 */
#include "invoices/ClientRules.h"

#include "cashbook/ClientLookup.h"
#include "cashbook/ClientStore.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/InvoiceLedger.h"
#include "platform/Prompt.h"
#include "platform/Recordset.h"
#include "platform/UserRights.h"
#include "platform/Vb.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace ClientRules {

const QStringList EditedFields = {
    QStringLiteral("Number"),       QStringLiteral("ABN"),        QStringLiteral("Name"),
    QStringLiteral("Address"),      QStringLiteral("Suburb"),     QStringLiteral("State"),
    QStringLiteral("Postcode"),     QStringLiteral("ContactSalutation"), QStringLiteral("ContactFirst"),
    QStringLiteral("ContactLast"),  QStringLiteral("Phone"),      QStringLiteral("Fax"),
    QStringLiteral("Mobile"),       QStringLiteral("Pager"),      QStringLiteral("Email"),
    QStringLiteral("Web"),          QStringLiteral("Term"),
};

const QStringList PatientFields = {
    QStringLiteral("MCNumber"),  QStringLiteral("MCIndex"),   QStringLiteral("PensionNumber"),
    QStringLiteral("PensionCode"), QStringLiteral("DVANumber"), QStringLiteral("SafetyNetNumber"),
    QStringLiteral("RecordNumber"), QStringLiteral("DateOfBirth"), QStringLiteral("LinkTo"),
    QStringLiteral("Sex"),       QStringLiteral("LinkCode"),
};

namespace {
using InvoiceLedger::Ledger;
using InvoiceLedger::Table;
using InvoiceLedger::TableName;
} // namespace

// ChangeCode updates every entry. Entries that share the same words, the debtor and creditor
// tables of one kind, are asked in a single query by recordsNaming, so the order of this list
// fixes the order of the kinds in a refusal.
const QList<Place> Places = {
    {TableName(Ledger::Debtors, Table::Invoices), "Client", "invoices"},
    {TableName(Ledger::Creditors, Table::Invoices), "Client", "invoices"},
    {TableName(Ledger::Debtors, Table::Lines), "TemplateClient", "invoice template lines"},
    {TableName(Ledger::Creditors, Table::Lines), "TemplateClient", "invoice template lines"},
    {TableName(Ledger::Debtors, Table::Templates), "DefaultClient", "invoice templates"},
    {TableName(Ledger::Creditors, Table::Templates), "DefaultClient", "invoice templates"},
    {TableName(Ledger::Creditors, Table::PurchaseOrders), "Client", "purchase orders"},
    {TableName(Ledger::Debtors, Table::Quotes), "Client", "quotations"},
    {TableName(Ledger::Debtors, Table::QuoteCostLines), "Supplier", "quotation cost lines"},
    {QStringLiteral("CLoanSchedules"), "Client", "loans"},
    {QStringLiteral("MBills"), "Client", "patient bills"},
};

// payerWords calls any setting other than MedicareClient the veterans' affairs client, so a new
// setting added here needs its own words there.
const QStringList PayerSettings = {QStringLiteral("MedicareClient"), QStringLiteral("RepatClient")};

namespace {

// The 'g' format with 15 digits drops trailing zeros: 30 gives "30" and 2.5 gives "2.5", not
// "30.000000".
QString plain(double value) { return QString::number(value, 'g', 15); }

// A stored value for a box's text: an empty text is Null.
QVariant stored(const QVariant& value)
{
    // Only a string value is turned into Null; a null or non-string value passes through
    // unchanged.
    if (value.typeId() == QMetaType::QString && value.toString().isEmpty()) return QVariant();
    return value;
}

// The settings of PayerSettings that name the client code, read as the bill posting reads them.
QStringList settingsNaming(QSqlDatabase db, const QString& code)
{
    QStringList out;
    for (const QString& name : PayerSettings) {
        const QString value = AppEnvironment::GetSetting(db, name).trimmed();
        // The comparison is made by SQLite with COLLATE NOCASE, which folds ASCII letters only; a
        // setting of " abc01 " is trimmed to "abc01" and so names the client ABC01.
        if (!value.isEmpty()
            && Db::scalar(db, QStringLiteral("SELECT 1 WHERE ? = ? COLLATE NOCASE"), {value, code}).isValid())
            out << name;
    }
    return out;
}

bool codeTaken(QSqlDatabase db, const QString& code, const QVariant& exceptRowid)
{
    // With no row to exclude (a new client), -1 is used, so every stored row counts as another
    // client.
    const QVariant found = Db::scalar(db, QStringLiteral("SELECT rowid FROM BClients WHERE [Number] = ? AND rowid <> ?"),
                                      {code, exceptRowid.isValid() ? exceptRowid : QVariant(-1)});
    return found.isValid();
}

} // namespace

QString TermDaysShown(const QVariant& term)
{
    // Val reads the leading number of the term: "45-M" gives 45, and a Null term reads as "30-I",
    // giving 30.
    return plain(vb::Val(vb::Nz(term, QStringLiteral("30-I")).toString()));
}

QString TermLetterShown(const QVariant& term)
{
    // A Null term gives "I" and "45-m" gives "M"; only an empty text gives an empty letter.
    const QString text = vb::Nz(term, QStringLiteral("00-I")).toString();
    return text.isEmpty() ? QString() : text.right(1).toUpper();
}

QString ClampTermDays(const QString& daysText)
{
    const double days = vb::Val(daysText);
    // For example, "150" gives "99", "-3" gives "0", "12.5" gives "12.5", and text with no leading
    // number, such as "abc", reads as 0 and gives "0".
    if (days > 99) return QStringLiteral("99");
    if (days < 0) return QStringLiteral("0");
    return plain(days);
}

QString TermText(const QString& daysText, const QString& letter)
{
    // For example, ("7", "m") gives "07-M", ("150", "") gives "99-I", and any letter other than M
    // gives I.
    const double days = qBound(0.0, vb::Val(daysText), 99.0);
    const QString l = letter.toUpper();
    return vb::FormatNumber(days, QStringLiteral("00")) + QLatin1Char('-')
           + (l == QLatin1String("M") ? QStringLiteral("M") : QStringLiteral("I"));
}

Filled FillOnLeave(QSqlDatabase db, const QString& name, const QString& code, const QString& first,
                   const QString& last)
{
    Filled out{name, code};
    // The name is filled only when both parts are given: "Ann" and "Lee" give "Ann Lee".
    if (out.name.isEmpty() && !first.isEmpty() && !last.isEmpty()) out.name = first + QLatin1Char(' ') + last;
    // The code is generated from the name as just completed, so a name built from the contact also
    // yields a code.
    if (out.code.isEmpty() && !out.name.isEmpty()) out.code = ClientStore::NewClientNumber(db, out.name);
    return out;
}

QString MailTarget(const QString& email)
{
    // The prefix is compared without regard to case, so "MAILTO:x" is kept as it is.
    if (email.left(7).toLower() == QLatin1String("mailto:")) return email;
    return QStringLiteral("mailto:") + email;
}

QString WebTarget(const QString& webIn)
{
    const QString web = webIn.trimmed();
    if (web.isEmpty()) return QString();
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):"));
    const QRegularExpressionMatch m = scheme.match(web);
    if (!m.hasMatch()) return QStringLiteral("http://") + web;
    const QString s = m.captured(1).toLower();
    // "host:port" without a scheme reads as a scheme made of the host name: only a number after
    // the colon tells it apart.
    if (s != QLatin1String("http") && s != QLatin1String("https")) {
        static const QRegularExpression hostPort(QStringLiteral("^[A-Za-z0-9.-]+\\.[A-Za-z]{2,}:\\d+(/.*)?$"));
        return hostPort.match(web).hasMatch() ? QStringLiteral("http://") + web : QString();
    }
    // An http or https address is returned as typed, with its scheme's case kept.
    return web;
}

QString CodeInUseMessage(const QString& code)
{
    return QStringLiteral("The client code %1 is already in use. Please enter another code.").arg(code);
}

void Save(Recordset& clients, const QVariantMap& edits, const QDateTime& now)
{
    const bool adding = clients.Mode() == EditMode::Add;
    // For a stored row, a zero AbsolutePosition ends the save at once, with nothing written and
    // nothing raised.
    if (!adding && clients.AbsolutePosition() == 0) return;
    // The row's own rowid is excluded when codeTaken looks for another client with the code; a new
    // row has none.
    const QVariant rowid = adding ? QVariant() : clients.Bookmark();
    const QString number = QStringLiteral("Number");
    // A stored client's code is written by ChangeCode with every row that names it; the rest of
    // the row through the recordset, which writes only over what still holds what was read.
    const QString oldCode = adding ? QString() : clients.Value(number).toString();
    // A Number edit given as an empty text becomes Null and so an empty code, which is refused
    // below.
    const QString code = edits.contains(number) ? stored(edits.value(number)).toString() : oldCode;
    // The codes are compared exactly, so a change of case alone also counts as a recode.
    const bool recoded = !adding && code != oldCode;
    for (auto it = edits.constBegin(); it != edits.constEnd(); ++it) {
        const QVariant value = stored(it.value());
        // For a stored row, unchanged values are skipped and Number is left to ChangeCode; a new
        // row gets every edit, its code included.
        if (!adding && (value == clients.Value(it.key()) || it.key() == number)) continue;
        clients.setValue(it.key(), value);
    }
    // LastModified is stamped even when no other field changed.
    clients.setValue(QStringLiteral("LastModified"), now);
    QSqlDatabase db = clients.Connection();
    try {
        // The checks run after the values are set, so any refusal leads to the catch below, which
        // unwinds the pending edit.
        if (code.isEmpty()) throw AppError(QStringLiteral("Please enter a client code."));
        if (codeTaken(db, code, rowid)) throw AppError(CodeInUseMessage(code));
        const QString name = QStringLiteral("Name");
        // Emptying the name is refused only when the row originally had one; a stored row that was
        // already nameless may stay that way.
        if (!adding && vb::Text(clients.Value(name)).isEmpty()
            && !vb::Text(clients.OriginalValue(clients.FieldIndex(name))).isEmpty())
            throw AppError(QString::fromLatin1(NameNeededMessage));
        if (!recoded) {
            clients.Update();
            return;
        }
        {
            // The row is updated first, while it still has its old code, so ChangeCode then finds
            // oldCode and carries the new code to every reference in the same commit.
            Transaction tx(db);
            clients.Update();
            ChangeCode(db, oldCode, code);
            tx.commit();
        }
        // Resync reads the row again, because ChangeCode wrote Number outside the recordset.
        clients.Resync();
    } catch (...) {
        // A stored row's pending edit is cancelled, but a new row is left pending for the caller,
        // as Add relies on.
        if (!adding && clients.Mode() != EditMode::None) clients.CancelUpdate();
        // The row written before the code was refused was rolled back with it.
        else if (recoded) clients.Resync();
        throw;
    }
}

void Add(Recordset& clients, const QString& name, const QString& code, bool lender, const QDateTime& now)
{
    // AddNew puts the recordset in add mode, which is what makes Save treat the row as new.
    clients.AddNew();
    QVariantMap fields{{QStringLiteral("Name"), name}, {QStringLiteral("Number"), code}};
    if (lender) fields.insert(QStringLiteral("Lender"), true);
    try {
        Save(clients, fields, now);
    } catch (...) {
        // Unlike a direct Save, Add drops the pending new row when the save fails.
        clients.CancelUpdate();
        throw;
    }
}

bool EnsurePatientRow(QSqlDatabase db, const QString& code, bool medical)
{
    // The function also returns false when the row already exists.
    if (!medical || code.isEmpty()) return false;
    if (Db::scalar(db, QStringLiteral("SELECT 1 FROM BClientDetails_Patient WHERE Client = ?"), {code}).isValid())
        return false;
    Db::exec(db, QStringLiteral("INSERT INTO BClientDetails_Patient (Client) VALUES (?)"), {code});
    return true;
}

QVariantMap PatientDetails(QSqlDatabase db, const QString& code, bool medical)
{
    QVariantMap out;
    if (!medical || code.isEmpty()) return out;
    // The column list is built from PatientFields, so q.value(i) lines up with PatientFields[i].
    QSqlQuery q = Db::exec(db,
                           QStringLiteral("SELECT %1 FROM BClientDetails_Patient WHERE Client = ?")
                               .arg(PatientFields.join(QStringLiteral(", "))),
                           {code});
    if (q.next())
        for (int i = 0; i < PatientFields.size(); ++i) out.insert(PatientFields[i], q.value(i));
    return out;
}

void SavePatientDetails(QSqlDatabase db, const QString& code, const QVariantMap& fields, bool medical)
{
    if (!medical || code.isEmpty() || fields.isEmpty()) return;
    Transaction tx(db);
    // The row is ensured inside the same transaction, so that the UPDATE has a target and the
    // insert rolls back with it.
    EnsurePatientRow(db, code, medical);
    QStringList sets;
    QVariantList values;
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it) {
        // Keys not in PatientFields are skipped, which keeps the column names written into the SQL
        // to that fixed list.
        if (!PatientFields.contains(it.key())) continue;
        sets << Db::identifier(it.key()) + QStringLiteral(" = ?");
        values << stored(it.value());
    }
    if (sets.isEmpty()) return;
    values << code;
    Db::exec(db, QStringLiteral("UPDATE BClientDetails_Patient SET %1 WHERE Client = ?").arg(sets.join(", ")), values);
    tx.commit();
}

QString FirstNameContaining(QSqlDatabase db, const QString& text) { return ClientLookup::FirstNameContaining(db, text); }

namespace {

// The records of Places that name the client, in words, each kind once.
QStringList recordsNaming(QSqlDatabase db, const QString& code)
{
    // The places of the same records (a kind of both ledgers) are asked together, once.
    QStringList out;
    // asked records each kind already queried, so every kind is asked only once.
    QStringList asked;
    for (const Place& place : Places) {
        const QString words = QString::fromLatin1(place.words);
        if (asked.contains(words)) continue;
        asked << words;
        QStringList selects;
        QVariantList values;
        for (const Place& p : Places) {
            if (QLatin1String(p.words) != words) continue;
            // For "invoices" this builds two SELECTs, one on each ledger's invoices table, joined
            // with UNION ALL and limited to one row, so the query stops at the first hit.
            selects << QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(p.table, QLatin1String(p.column));
            values << code;
        }
        if (Db::scalar(db, selects.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" LIMIT 1"), values).isValid())
            out << words;
    }
    return out;
}

// A setting of PayerSettings in words, as the business settings and their refusals name it.
QString payerWords(const QString& setting)
{
    return setting == QLatin1String("MedicareClient") ? QStringLiteral("the Medicare client")
                                                      : QStringLiteral("the veterans' affairs client");
}

// Why the client may not be deleted: the records that name it and the payer settings that do,
// each said as it is; empty when nothing names it.
QString deleteRefusal(QSqlDatabase db, const QString& code)
{
    const QStringList records = recordsNaming(db, code);
    QStringList payers;
    for (const QString& setting : settingsNaming(db, code)) payers << payerWords(setting);
    if (records.isEmpty() && payers.isEmpty()) return {};
    const QString because = QStringLiteral("This client cannot be deleted because ");
    const QString referred = QStringLiteral("%1 refer to it").arg(records.join(QStringLiteral(", ")));
    const QString named =
        QStringLiteral("%1 name it as %2").arg(QLatin1String(PayerSettingsWords), payers.join(QStringLiteral(" and ")));
    // For example, records of invoices and loans give "This client cannot be deleted because
    // invoices, loans refer to it. Please delete those records first."
    if (payers.isEmpty()) return because + referred + QStringLiteral(". Please delete those records first.");
    if (records.isEmpty()) return because + named + QLatin1Char('.');
    return because + referred + QStringLiteral(" and ") + named
           + QStringLiteral(". Please delete those records and change the business settings first.");
}

} // namespace

QStringList ReferencedBy(QSqlDatabase db, const QString& code)
{
    QStringList out = recordsNaming(db, code);
    // However many settings name the client, they appear as the single entry PayerSettingsWords at
    // the end.
    if (!settingsNaming(db, code).isEmpty()) out << QString::fromLatin1(PayerSettingsWords);
    return out;
}

void ChangeCode(QSqlDatabase db, const QString& oldCode, const QString& newCode)
{
    // The comparison is exact, so a change of case alone goes on.
    if (oldCode == newCode) return;
    Transaction tx(db);
    // What was read before the transaction is read again inside it: another user may have
    // changed or deleted the client, or given another client the new code, meanwhile.
    if (!Db::scalar(db, QStringLiteral("SELECT 1 FROM BClients WHERE [Number] = ?"), {oldCode}).isValid())
        throw AppError(ClientStore::NotFoundMessage(oldCode));
    // "NOT [Number] = ?" leaves out the client itself under the column's own comparison, so a
    // change of case alone is not reported as taken.
    if (Db::scalar(db, QStringLiteral("SELECT 1 FROM BClients WHERE [Number] = ? AND NOT [Number] = ?"), {newCode, oldCode})
            .isValid())
        throw AppError(CodeInUseMessage(newCode));
    // Every Place is updated unconditionally; tables with no row naming oldCode are left
    // unchanged.
    for (const Place& p : Places)
        Db::exec(db, QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?").arg(p.table, QLatin1String(p.column)),
                 {newCode, oldCode});
    // Each matching setting is replaced by the new code exactly, which also drops any spaces
    // around the old value.
    for (const QString& name : settingsNaming(db, oldCode))
        Db::exec(db, QStringLiteral("UPDATE USettings SET Value = ? WHERE Name = ?"), {newCode, name});
    // When the codes differ beyond case, a patient row already under newCode belongs to no client
    // (checked above) and would collide with the move below. For a change of case alone, that row
    // is the client's own and must be kept.
    if (oldCode.compare(newCode, Qt::CaseInsensitive) != 0)
        Db::exec(db, QStringLiteral("DELETE FROM BClientDetails_Patient WHERE Client = ?"), {newCode});
    Db::exec(db, QStringLiteral("UPDATE BClientDetails_Patient SET Client = ? WHERE Client = ?"), {newCode, oldCode});
    // The client's own row is renamed last, after every row that refers to it.
    Db::exec(db, QStringLiteral("UPDATE BClients SET [Number] = ? WHERE [Number] = ?"), {newCode, oldCode});
    tx.commit();
}

DeleteOutcome Delete(QSqlDatabase db, const QString& code, bool medical, const QString& title)
{
    try {
        if (!UserRights::CheckMayDelete(db)) return DeleteOutcome::NotAllowed;
        // Each refusal is shown to the user and reported as InUse.
        auto refuse = [&](const QString& refusal) {
            prompt().msgBox(nullptr, refusal, int(MsgBox::OKOnly) | int(MsgBox::Exclamation), title);
            return DeleteOutcome::InUse;
        };
        if (const QString refusal = deleteRefusal(db, code); !refusal.isEmpty()) return refuse(refusal);
        const int answer = prompt().msgBox(nullptr, QString::fromLatin1(DeleteQuestion),
                                           int(MsgBox::YesNo) | int(MsgBox::Question) | int(MsgBox::DefaultButton2),
                                           title);
        // DefaultButton2 makes No the default, and any answer other than Yes leaves the client
        // untouched.
        if (answer != MsgBox::Yes) return DeleteOutcome::NotConfirmed;
        Transaction tx(db);
        // Another user may have used the client while the question was open.
        if (const QString refusal = deleteRefusal(db, code); !refusal.isEmpty()) {
            // The transaction is rolled back explicitly before the refusal is shown.
            tx.rollback();
            return refuse(refusal);
        }
        if (medical) Db::exec(db, QStringLiteral("DELETE FROM BClientDetails_Patient WHERE Client = ?"), {code});
        // Remove returning false means no row had the code, which is raised as an error and rolls
        // the transaction back.
        if (!ClientStore::Remove(db, code)) throw AppError(QStringLiteral("The client %1 was not found.").arg(code));
        tx.commit();
        return DeleteOutcome::Deleted;
    } catch (const AppError& e) {
        prompt().msgBox(nullptr, e.description(), int(MsgBox::OKOnly) | int(MsgBox::Critical), title);
        return DeleteOutcome::Failed;
    }
}

} // namespace ClientRules
