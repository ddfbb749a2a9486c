/*
 * Reads and writes cheques and cheque batches, turning the window's texts into stored rows and
 * back. A cheque's texts must pass Check and the Payee length check before SaveCheque writes them.
 * Its HTML body is built from head, a details cell and tail, with every value escaped. Batch
 * numbers come from the cheque-batch counter, and a batch stays open until MarkPrinted sets
 * Printed, the column OpenBatches filters on. A cheque's Batch column is written and compared as
 * the batch number's text, "0" for a cheque printed at once.
 */
#include "cashbook/ChequeStore.h"

#include "platform/CounterNames.h"
#include "platform/Counters.h"
#include "platform/Db.h"
#include "platform/Prompt.h"
#include "platform/Vb.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace ChequeStore {

namespace {

const QString DayPattern = QStringLiteral("dd/mm/yyyy");

QString esc(const QString& text) { return text.toHtmlEscaped(); }

// The body's pieces before and after the payment details.
QString head(const QString& number)
{
    return QStringLiteral("<div class=\"ReportHeading\">Cheque number ") + esc(number)
           + QStringLiteral("</div><br><br><table class=\"ChequeText\" cellpadding=\"4\">");
}

QString tail(const QString& date, const QString& amount)
{
    return QStringLiteral("<tr><td>&nbsp;</td></tr>") + QStringLiteral("<tr><td><b>Payment date </b></td><td>") + esc(date)
           + QStringLiteral("</td></tr>") + QStringLiteral("<tr><td><b>Payment amount </b></td><td>") + esc(amount)
           + QStringLiteral("</td></tr>") + QStringLiteral("</table>");
}

const QString DetailsCell = QStringLiteral("<tr valign=\"top\"><td><b>Payment details &nbsp;&nbsp;&nbsp;&nbsp;&nbsp;</b></td><td>");

// A whole number above 0 written in digits (blanks around it allowed).
std::optional<qint64> wholeNumber(const QString& text)
{
    // At most 18 digits, so toLongLong cannot overflow a qint64; signs, decimals and inner blanks
    // fail the match.
    static const QRegularExpression digits(QStringLiteral("^\\s*\\d{1,18}\\s*$"));
    if (!digits.match(text).hasMatch()) return std::nullopt;
    const qint64 n = text.trimmed().toLongLong();
    // "0" and "000" pass the pattern, so zero is refused here.
    if (n <= 0) return std::nullopt;
    return n;
}

} // namespace

std::optional<Fields> Find(QSqlDatabase db, qint64 number)
{
    QSqlQuery q = Db::exec(db, "SELECT Number, Date, Payee, Amount, Body FROM BCheques WHERE Number = ?", {number});
    if (!q.next()) return std::nullopt;
    Fields f;
    f.Number = q.value(0).toString();
    f.Date = vb::FormatDate(vb::DateFromSql(q.value(1)), DayPattern);
    f.Payee = q.value(2).toString();
    // The amount becomes currency text and the date dd/mm/yyyy, the forms the window's boxes hold.
    f.Amount = vb::FormatNumber(q.value(3).toDouble(), QStringLiteral("Currency"));
    f.Body = q.value(4).toString();
    return f;
}

Fields ForPayment(QSqlDatabase db, qint64 number, const QString& payee, const QString& amountText, const QString& body,
                  const QDate& today)
{
    // A stored cheque wins over the payment's values, so reopening a saved cheque shows what was
    // saved, body included.
    if (auto stored = Find(db, number)) return *stored;
    return {QString::number(number), vb::FormatDate(today, DayPattern), payee, amountText, body};
}

QString ShortBody(const QString& number, const QString& payee, const QString& date, const QString& amount)
{
    return head(number) + DetailsCell + esc(payee) + QStringLiteral("</td></tr>") + tail(date, amount);
}

std::optional<Client> FindClient(QSqlDatabase db, const QString& code)
{
    QSqlQuery q = Db::exec(db, "SELECT Name, Address, Suburb, State, Postcode, Phone, Fax, Email FROM BClients WHERE Number = ?",
                           {code});
    if (!q.next()) return std::nullopt;
    return Client{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                  q.value(4).toString(), q.value(5).toString(), q.value(6).toString(), q.value(7).toString()};
}

QString ClientBody(const QString& number, const Client& c, const QString& date, const QString& amount)
{
    const QString row = QStringLiteral("</td></tr>");
    return head(number) + DetailsCell + esc(c.Name) + QStringLiteral("<br>") + esc(c.Address) + QStringLiteral("<br>")
           + esc(c.Suburb) + ' ' + esc(c.State) + ' ' + esc(c.Postcode) + row
           + QStringLiteral("<tr><td><b>Phone </b></td><td>") + esc(c.Phone) + row
           + QStringLiteral("<tr><td><b>Fax </b></td><td>") + esc(c.Fax) + row
           + QStringLiteral("<tr><td><b>Email  </b></td><td>") + esc(c.Email) + row + tail(date, amount);
}

QString Check(const Fields& f)
{
    if (!wholeNumber(f.Number)) return QStringLiteral("The cheque number must be a whole number above 0.");
    if (!vb::ParseDate(f.Date).isValid()) return QStringLiteral("The date you have entered is invalid.");
    if (!vb::IsNumeric(f.Amount)) return QStringLiteral("The amount must be a number.");
    return QString();
}

Outcome SaveCheque(QSqlDatabase db, const Fields& f, qint64 batch)
{
    QString problem = Check(f);
    // The length is checked only once Check has passed, so the user sees one problem at a time.
    if (problem.isEmpty()) problem = Db::lengthProblem(db, QStringLiteral("BCheques"), QStringLiteral("Payee"), f.Payee);
    if (!problem.isEmpty()) {
        prompt().msgBox(nullptr, problem, int(MsgBox::OKOnly) | int(MsgBox::Exclamation), QStringLiteral("Cheque"));
        return Outcome::Refused;
    }
    // Check has already accepted the number, so wholeNumber yields a value here.
    const qint64 number = *wholeNumber(f.Number);
    // Whether the number is stored is looked at inside the transaction that writes, as another
    // user may save a cheque of that number at any time; the question is asked outside it.
    bool overwrite = false;
    for (;;) {
        {
            Transaction t(db);
            const bool stored = Db::scalar(db, "SELECT 1 FROM BCheques WHERE Number = ?", {number}).isValid();
            // On the first pass a stored number with overwrite false ends the transaction without
            // writing, and the question is asked. After Yes, the second pass looks again, deletes
            // the row if it is still there and inserts, all committed together. If another user
            // removed it meanwhile, the second pass just inserts.
            if (!stored || overwrite) {
                if (stored) Db::exec(db, "DELETE FROM BCheques WHERE Number = ?", {number});
                // Batch is bound as text and the amount is converted with vb::ToNumber. The date
                // text is parsed again, and Check has already accepted it.
                Db::exec(db, "INSERT INTO BCheques ([Number], [Batch], [Date], Payee, Amount, Body) VALUES (?, ?, ?, ?, ?, ?)",
                         {number, QString::number(batch), vb::SqlDate(vb::ParseDate(f.Date)), f.Payee, vb::ToNumber(f.Amount),
                          f.Body});
                t.commit();
                return Outcome::Saved;
            }
        } // rolled back
        // The question is asked with no transaction open, so no lock is held while the user
        // decides. No leaves the stored cheque as it was.
        if (prompt().msgBox(nullptr, QString::fromLatin1(OverwriteText), int(MsgBox::YesNo) | int(MsgBox::Question),
                            QString::fromLatin1(OverwriteTitle))
            != MsgBox::Yes)
            return Outcome::Declined;
        overwrite = true;
    }
}

std::optional<qint64> PaymentChequeNumber(bool paymentsOnShow, const QString& paymentType, const QVariant& paymentNumber)
{
    std::optional<qint64> number;
    // The type is compared without regard to case. A number that is empty, zero, negative or not
    // digits leaves number empty, and the message is shown.
    if (paymentsOnShow && paymentType.compare(QLatin1String("cheque"), Qt::CaseInsensitive) == 0)
        number = wholeNumber(paymentNumber.toString());
    if (!number)
        prompt().msgBox(nullptr, QString::fromLatin1(UnavailableText), int(MsgBox::OKOnly) | int(MsgBox::Information),
                        QString::fromLatin1(UnavailableTitle));
    return number;
}

QList<OpenBatch> OpenBatches(QSqlDatabase db)
{
    QList<OpenBatch> out;
    // A NULL Printed counts as unprinted. Batches come newest date first, then highest number
    // within the same date.
    QSqlQuery q = Db::exec(db, "SELECT Number, Name, Date FROM BChequeBatches WHERE COALESCE(Printed, 0) = 0 "
                               "ORDER BY [Date] DESC, Number DESC");
    while (q.next()) {
        const QString day = vb::FormatDate(vb::DateFromSql(q.value(2)), DayPattern);
        // Only the first row appended, the newest, gets ", Latest", because out is still empty
        // then.
        out.append({q.value(0).toLongLong(), q.value(1).toString() + QStringLiteral(" (") + day
                                                 + (out.isEmpty() ? QStringLiteral(", Latest") : QString()) + ')'});
    }
    return out;
}

qint64 NewNamedBatch(QSqlDatabase db, const QDateTime& now)
{
    const qint64 number = Counters::Next(db, CounterName::ChequeBatch);
    const QString name = prompt().inputBox(nullptr, QString::fromLatin1(BatchNameText), QString::fromLatin1(BatchNameTitle),
                                           QStringLiteral("Batch ") + QString::number(number));
    if (name.isEmpty()) return 0; // the drawn number stays spent
    // Dated with the time of day, unlike NewBatch, which stores the date only.
    Db::exec(db, "INSERT INTO BChequeBatches ([Number], [Name], [Date]) VALUES (?, ?, ?)", {number, name, vb::SqlDateTime(now)});
    return number;
}

qint64 NewBatch(QSqlDatabase db, const QDate& today)
{
    const qint64 number = Counters::Next(db, CounterName::ChequeBatch);
    Db::exec(db, "INSERT INTO BChequeBatches ([Number], [Date]) VALUES (?, ?)", {number, vb::SqlDate(today)});
    return number;
}

void RemoveBatch(QSqlDatabase db, qint64 number)
{
    Transaction t(db);
    // The cheques go first, matched by the batch number's text as SaveCheque writes it. Both
    // deletes commit together, or neither takes effect.
    Db::exec(db, "DELETE FROM BCheques WHERE Batch = ?", {QString::number(number)});
    Db::exec(db, "DELETE FROM BChequeBatches WHERE Number = ?", {number});
    t.commit();
}

void MarkPrinted(QSqlDatabase db, qint64 number, const QDateTime& now)
{
    // Setting Printed takes the batch out of OpenBatches.
    Db::exec(db, "UPDATE BChequeBatches SET Printed = 1, DatePrinted = ? WHERE Number = ?", {vb::SqlDateTime(now), number});
}

} // namespace ChequeStore
