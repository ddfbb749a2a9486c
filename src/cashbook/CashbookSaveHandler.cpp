#include "cashbook/CashbookSaveHandler.h"


#include "accounts/AccountTree.h"
#include "cashbook/AuditWriter.h"
#include "cashbook/CashbookRecord.h"
#include "cashbook/CashbookRowRules.h"
#include "cashbook/Reversal.h"
#include "controls/DataFlexGridCore.h"
#include "platform/AppEnvironment.h"
#include "platform/ChequeNumbers.h"
#include "platform/Db.h"
#include "platform/Money.h"
#include "platform/Prompt.h"
#include "platform/Recordset.h"
#include "platform/SystemRoles.h"
#include "platform/UserRights.h"
#include "platform/Vb.h"

#include <cmath>

namespace CashbookSave {

namespace {

// The tick and its date written on every row beneath the row numbered number, at any depth (none
// for 0), on the caller's transaction.
void PassReconciliationDown(QSqlDatabase db, qint64 number, const QVariant& reconciled, const QVariant& reconciledDate)
{
    if (number == 0) return;
    AppEnvironment::UpdateRecordTree(db, QStringLiteral("BTransactions"), {QStringLiteral("Reconciled"), QStringLiteral("ReconciledDate")},
                                     {reconciled.toBool() ? 1 : 0, reconciledDate}, QStringLiteral("ParentNumber = ?"), {number},
                                     QStringLiteral("Number"), QStringLiteral("ParentNumber"));
}

} // namespace

void StoreRow(int level, Recordset& row, const std::function<void()>& write)
{
    QSqlDatabase db = row.Connection();
    // A row stored before takes its lines with it: its reconciliation (the tick and its date, as it
    // is about to be stored) goes down to every row beneath it in the row's own transaction, before
    // the row is written, so the row's tick and its lines' are kept together or not at all, and a
    // refusal leaves the row as it was read. A new row has no lines.
    const bool stored = row.Mode() != EditMode::Add;
    const std::function<void()> store = [&] {
        if (stored)
            PassReconciliationDown(db, row.Value(QStringLiteral("Number")).toLongLong(), row.Value(QStringLiteral("Reconciled")),
                                   row.Value(QStringLiteral("ReconciledDate")));
        write();
    };
    const QString type = vb::Nz(row.Value(QStringLiteral("PaymentType"))).toString();
    const QString number = vb::Nz(row.Value(QStringLiteral("PaymentNumber"))).toString();
    bool checked = level == 0 && row.Value(QStringLiteral("Payment")).toBool()
                   && type.compare(QLatin1String("Cheque"), Qt::CaseInsensitive) == 0 && !number.trimmed().isEmpty();
    if (checked && row.Mode() != EditMode::Add) {
        // A stored row keeps a number it already had without a question.
        const QVariant typeWas = row.OriginalValue(row.FieldIndex(QStringLiteral("PaymentType")));
        const QVariant numberWas = row.OriginalValue(row.FieldIndex(QStringLiteral("PaymentNumber")));
        checked = vb::Nz(typeWas).toString().compare(type, Qt::CaseInsensitive) != 0
                  || vb::Nz(numberWas).toString().trimmed() != number.trimmed();
    }
    if (!checked) {
        Transaction t(db);
        store();
        t.commit();
        return;
    }
    ChequeNumbers::Write(db, number, row.Value(QStringLiteral("Number")).toLongLong(), [&](const QString& answered) {
        if (answered != number) row.setValue(QStringLiteral("PaymentNumber"), answered);
        store();
    });
}

} // namespace CashbookSave

namespace {

double Number(const QVariant& v)
{
    if (vb::IsNull(v)) return 0;
    if (v.typeId() == QMetaType::QString) return vb::ToNumber(v.toString());
    return v.toDouble();
}

// A failure shown: one the data file reported, titled with its number ("Busy" when the file was
// busy); a refusal a rule raised without a number, titled as the step's own refusals are (a
// Delete's "Delete"), with the exclamation.
void ShowFailure(const AppError& e, const QString& refusalTitle = QStringLiteral("Error"))
{
    if (e.number() == 0) {
        prompt().msgBox(nullptr, e.description(), int(MsgBox::OKOnly) | int(MsgBox::Exclamation), refusalTitle);
        return;
    }
    prompt().msgBox(nullptr, e.description(), int(MsgBox::OKOnly) | int(MsgBox::Critical),
                    Db::FailureTitle(e, QStringLiteral("Error %1").arg(e.number())));
}

const QString DeleteTitle = QStringLiteral("Delete");

// A check before a removal: its answer, or false when it raised (the failure shown).
bool Passes(const std::function<bool()>& check)
{
    try {
        return check();
    } catch (const AppError& e) {
        ShowFailure(e, DeleteTitle);
        return false;
    }
}

// False, with the refusal shown, while a reversal of the row (or of a row beneath it) stands.
bool MayGoWithoutReversal(QSqlDatabase db, qint64 number)
{
    const QString refusal = number != 0 ? Reversal::DeleteRefusal(db, number) : QString();
    if (!refusal.isEmpty())
        prompt().msgBox(nullptr, refusal, int(MsgBox::OKOnly) | int(MsgBox::Exclamation), DeleteTitle);
    return refusal.isEmpty();
}

// False, with the refusal shown, while the row is a banking the bank has presented (ticked).
bool MayGoUnticked(QSqlDatabase db, qint64 number)
{
    const bool ticked = number != 0 && CashbookRecord::IsTickedBanking(db, number);
    if (ticked)
        prompt().msgBox(nullptr, QString::fromLatin1(CashbookRecord::TickedBankingNotDeleted),
                        int(MsgBox::OKOnly) | int(MsgBox::Exclamation), DeleteTitle);
    return !ticked;
}

// The current row of a grid is the started one, which has no record yet.
bool OnStartedRow(const DataFlexGridCore& grid)
{
    return grid.isNewRow() && grid.currentRow() == grid.rowCount() - 1;
}

} // namespace

void CashbookSaveHandler::RowStarted()
{
    IsNewRow = true;
    RememberedAmount = 0;
}

void CashbookSaveHandler::RowDiscarded()
{
    IsNewRow = false;
    RememberedAmount = 0;
}

void CashbookSaveHandler::RowChange(DataFlexGridCore& grid)
{
    // A started row has no record yet: it starts from nothing, whatever record the recordset
    // still stands on.
    if (OnStartedRow(grid)) {
        RememberedAmount = 0;
        return;
    }
    Recordset* rs = grid.Recordset();
    if (!rs || rs->isEOF() || rs->isBOF()) return;
    try {
        RememberedAmount = Number(rs->Value("Amount"));
    } catch (const AppError&) {
    }
}

void CashbookSaveHandler::AfterUpdate(QSqlDatabase db, bool payment, DataFlexGridCore& grid, Recordset& rs,
                                      const QString& user, bool autoShow)
{
    const double remembered = RememberedAmount;
    try {
        const qint64 number = rs.Value("Number").toLongLong();
        const double amount = Number(rs.Value("Amount"));
        const QVariant account = rs.Value("Account");

        // The reconciliation went down to the row's lines with the row itself (CashbookSave::StoreRow).
        const bool autoView = !SuppressAutoView && autoShow;
        // 2. Payments show the debit and credit view before the superannuation and the audit.
        if (payment && autoView && ShowDebitsCredits) ShowDebitsCredits();
        // 3. The superannuation line of a wages group.
        if (payment) SuperannuationStep(db, grid, rs);
        // 4. The audit row of the saved row.
        if (amount != remembered) {
            AuditWriter::Write(db, {IsNewRow ? AuditWriter::Added : AuditWriter::Modified, account, amount - remembered,
                                    AuditWriter::CashbookArea(payment), number, {}, 0},
                               user);
        }
        // 5. The amount of the row the grid now stands on.
        if (Recordset* current = grid.Recordset(); current && !current->isEOF() && !current->isBOF())
            RememberedAmount = Number(current->Value("Amount"));
        else
            RememberedAmount = amount;
        // Receipts show the view after the audit.
        if (!payment && autoView && ShowDebitsCredits) ShowDebitsCredits();
        IsNewRow = false;
    } catch (const AppError& e) {
        ShowFailure(e);
    }
}

void CashbookSaveHandler::SuperannuationStep(QSqlDatabase db, DataFlexGridCore& grid, Recordset& rs)
{
    const QString code = vb::Nz(rs.Value("ReferenceCode")).toString();
    const bool withholding = code.compare(QLatin1String(CashbookRecord::Withholding), Qt::CaseInsensitive) == 0;
    const QString account = vb::Nz(rs.Value("Account")).toString();
    if (!withholding) {
        const QString wages = AppEnvironment::GetSystemAccount(db, SystemRole::Wages);
        if (!AccountTree::IsWithin(db, wages, account)) return;
    }
    const qint64 w = withholding ? rs.Value("ReferenceNumber").toLongLong() : rs.Value("Number").toLongLong();
    const int amountColumn = CashbookRowRules::PayCol::Amount;
    double total = 0;
    if (grid.Find(QStringLiteral("Number = %1").arg(w))) total += Number(grid.ColumnValue(amountColumn));
    if (grid.Find(QStringLiteral("ReferenceCode = %1 AND ReferenceNumber = %2").arg(ReferenceCode::Sql({ReferenceCode::Withholding}), QString::number(w))))
        total += Number(grid.ColumnValue(amountColumn));
    if (!grid.Find(QStringLiteral("ReferenceCode = %1 AND ReferenceNumber = %2").arg(ReferenceCode::Sql({ReferenceCode::Superannuation}), QString::number(w)))) return;
    const QString rate = AppEnvironment::GetSetting(db, QStringLiteral("SuperLevyRate")).trimmed();
    // Without a rate that reads as a number the line stays as it is.
    if (rate.isEmpty() || !vb::IsNumeric(rate)) return;
    const double super = Money::Cents(vb::ToNumber(rate) * total);
    Recordset* lines = grid.Recordset();
    lines->setValue("Amount", super);
    lines->Update();
    grid.setColumnValue(amountColumn, super);
}

bool CashbookSaveHandler::BeforeDelete(QSqlDatabase db, bool payment, DataFlexGridCore& grid)
{
    m_beforeDeleteSeen = true;
    m_removingStarted = OnStartedRow(grid);
    m_deletedAmount = 0;
    if (m_removingStarted) {
        DeletedNumber = 0;
        DeletedDepreciation = 0;
        DeletedAccount.clear();
        RememberedAmount = 0;
        return false;
    }
    if (!Passes([&] { return UserRights::CheckMayDelete(db); })) {
        m_beforeDeleteSeen = false;
        return true;
    }
    DeletedNumber = 0;
    DeletedDepreciation = 0;
    DeletedAccount.clear();
    Recordset* rs = grid.Recordset();
    try {
        // The record of the grid's current row (inner rows count the header first).
        if (rs && grid.currentRow() >= 1) grid.MoveToRow(grid.currentRow());
        if (rs && !rs->isEOF() && !rs->isBOF()) {
            if (!payment) DeletedDepreciation = rs->Value("DepreciationNumber").toLongLong();
            DeletedNumber = rs->Value("Number").toLongLong();
            DeletedAccount = vb::Nz(rs->Value("Account")).toString();
            RememberedAmount = m_deletedAmount = Number(rs->Value("Amount"));
        }
    } catch (const AppError&) {
    }
    // A line of a banking of the cash drawer goes only with its bank row, a bank row only while the
    // bank has not presented it (unticked), and a row whose reversal stands only after its reversal
    // (each looked at in the removal's transaction); the rows removed with it (the rest of its wages
    // group) stay too.
    const auto notBankingLine = [&] {
        if (DeletedNumber != 0 && CashbookRecord::IsBankingLine(db, DeletedNumber))
            throw AppError(QString::fromLatin1(CashbookRecord::BankingLineNotDeleted));
        return true;
    };
    if (!Passes(notBankingLine) || !Passes([&] { return MayGoUnticked(db, DeletedNumber); })
        || !Passes([&] { return MayGoWithoutReversal(db, DeletedNumber); })) {
        DeletedNumber = 0;
        m_beforeDeleteSeen = false;
        m_removalFailed = true;
        return true;
    }
    return false;
}

void CashbookSaveHandler::AfterDelete(QSqlDatabase db, bool payment, const QString& user, DataFlexGridCore* grid)
{
    const bool started = m_removingStarted || !m_beforeDeleteSeen;
    m_beforeDeleteSeen = false;
    m_removingStarted = false;
    const double removed = m_deletedAmount;
    m_deletedAmount = 0;
    if (started) {
        // A started row went without a record: nothing else to remove or audit.
        DeletedNumber = 0;
        DeletedDepreciation = 0;
        DeletedAccount.clear();
        IsNewRow = false;
    } else {
        try {
            if (!payment)
                Db::exec(db, "UPDATE BDepreciation SET SellDate = NULL WHERE [Number] = ?", {DeletedDepreciation});
            if (DeletedNumber != 0) CashbookRecord::DeleteRelated(db, DeletedNumber);
            if (removed != 0) {
                QString account = DeletedAccount;
                if (payment && account.isEmpty()) account = QLatin1String(CashbookSave::UnknownAccount);
                AuditWriter::Write(db, {AuditWriter::Deleted, account, -removed, AuditWriter::CashbookArea(payment),
                                        DeletedNumber, {}, 0},
                                   user);
            }
        } catch (const AppError& e) {
            m_removalFailed = true;
            ShowFailure(e, DeleteTitle);
        }
    }
    // The amount of the row the grid now stands on (none: 0).
    RememberedAmount = 0;
    if (grid) RowChange(*grid);
}

bool CashbookSaveHandler::RemoveRow(QSqlDatabase db, const std::function<void()>& remove)
{
    m_removalFailed = false;
    m_beforeDeleteSeen = false;
    try {
        Transaction transaction(db);
        remove();
        if (m_removalFailed) {
            transaction.rollback();
            return false;
        }
        transaction.commit();
        return true;
    } catch (const AppError& e) {
        // The transaction (when it began) has rolled back as it went out of scope.
        m_removalFailed = true;
        m_beforeDeleteSeen = false;
        ShowFailure(e, DeleteTitle);
        return false;
    }
}
