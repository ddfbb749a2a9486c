#pragma once

#include <QList>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

// The tax office entries of the cashbook's tax menu: each starts a new row paying the tax office
// (payments) or receiving a refund from it (receipts) on the account of a system role, the tag of
// its entry. Their captions read as payments or instalments on the payments side and as refunds
// on the receipts side.
namespace TaxEntries {

struct Entry {
    int index = 0;    // the menu array index
    QString caption;  // as on the payments side ("&&" shows one ampersand); empty: a separator
    QString tag;      // the system role of the account
};
// The entries in menu order.
const QList<Entry>& MenuEntries();

// A caption rewritten for the side on view: by its last " payment" or " instalment", then by its
// last " refund " or " refund", so that "BAS payment" reads "BAS refund " (a trailing blank) and
// "GST instalment" reads "GST refund" on receipts, and they read as before on payments again.
QString TaxMenuCaptions(const QString& caption, bool payments);

// The cells of the new row by column: on payments the payee "ATO" and the account of the tag's
// role; on receipts the details "Bank (ATO)" and the account of the tag's refund role
// (SystemRole::RefundOf). Raises DbError.
QMap<int, QVariant> Cells(QSqlDatabase db, bool payments, const QString& tag);

} // namespace TaxEntries
