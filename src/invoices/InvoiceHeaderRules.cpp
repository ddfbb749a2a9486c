/*
 * Decides how the invoice header boxes react to edits, without touching the screen itself.
 * ForClientCode looks up the client's name to set the combo and buttons. The freight helpers share
 * one routine that differs only in whether Enter reformats the amount. FreightRate supplies the
 * rate those helpers take. TrimNotes cleans the notes box, and RoutePick sends a picker result to
 * the grid cell or the date box.
 */
#include "invoices/InvoiceHeaderRules.h"

#include "invoices/InvoiceLineRules.h"
#include "ledger/InvoiceFreight.h"
#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/Money.h"
#include "platform/Vb.h"

namespace InvoiceHeaderRules {

ClientShown ForClientCode(QSqlDatabase db, const QString& code, const QString& comboText, const QString& shipStreet)
{
    ClientShown out;
    // "[NEW]" asks for an empty name with both buttons off, and skips the lookup.
    if (code == QLatin1String("[NEW]")) {
        out.setName = true;
        return out;
    }
    const QVariant name = Db::scalar(db, QStringLiteral("SELECT [Name] FROM BClients WHERE [Number] = ?"), {code});
    // An unknown code returns the defaults: the combo keeps its text and both buttons stay off.
    if (!name.isValid()) return out;
    out.name = name.toString();
    // The name is set only when the combo shows something else.
    out.setName = comboText != out.name;
    out.buttonsEnabled = true;
    out.useDefault = shipStreet.isEmpty();
    return out;
}

namespace {
Freight freight(const QString& text, const QString& rate, bool reformat)
{
    Freight out;
    // A non-numeric freight is ignored after Enter. When the box is left, both freight and tax are
    // reset to "0".
    if (!vb::IsNumeric(text)) {
        if (reformat) return out;
        out.handled = true;
        out.freight = QStringLiteral("0");
        out.tax = QStringLiteral("0");
        return out;
    }
    const double value = vb::ToNumber(text);
    // A non-numeric rate falls back to its leading number.
    const double r = vb::IsNumeric(rate) ? vb::ToNumber(rate) : vb::Val(rate);
    out.handled = true;
    // The tax is money: to the cent.
    out.tax = QString::number(Money::Cents(value * r), 'g', 15);
    // Leaving the box keeps the freight exactly as typed. Only Enter rewrites it in the currency
    // format.
    out.freight = reformat ? vb::FormatNumber(value, QStringLiteral("Currency")) : text;
    return out;
}
} // namespace

Freight FreightOnEnter(const QString& freightText, const QString& salesTaxRate)
{
    return freight(freightText, salesTaxRate, true);
}

Freight FreightOnLeave(const QString& freightText, const QString& salesTaxRate)
{
    return freight(freightText, salesTaxRate, false);
}

QString FreightRate(QSqlDatabase db, InvoiceLedger::Ledger ledger, const QString& salesTaxRate)
{
    const QString account = AppEnvironment::GetSystemAccount(db, InvoiceFreight::Role(ledger));
    const std::optional<double> rate = InvoiceLineRules::AccountRate(db, account);
    // The freight account's rate is used only when that account exists in BAccounts. Otherwise the
    // caller's salesTaxRate text passes through unchanged.
    return rate ? QString::number(*rate, 'g', 15) : salesTaxRate;
}

QString TrimNotes(const QString& notes)
{
    const QString crlf = QStringLiteral("\r\n");
    auto trimBlanks = [](QString s) {
        while (s.startsWith(QLatin1Char(' '))) s.remove(0, 1);
        while (s.endsWith(QLatin1Char(' '))) s.chop(1);
        return s;
    };
    QString s = notes;
    // Each pass removes at most one CRLF from each end, so the loop repeats until nothing changes.
    // For example, " \r\n x \r\n\r\n " becomes "x". Only spaces count as blanks.
    for (;;) {
        QString before = s;
        s = trimBlanks(s);
        if (s.startsWith(crlf)) s.remove(0, 2);
        if (s.endsWith(crlf)) s.chop(2);
        if (s == before) break;
    }
    return trimBlanks(s);
}

PickTarget RoutePick(const QString& pickerTag, int action, const QVariant& cellValue, const QVariant& pickerValue)
{
    if (pickerTag == QLatin1String("grid")) {
        // The grid takes only actions 1 and 2. An empty cell always takes the pick, and a cell
        // already holding the picked value, compared as a variant or as text, is left alone.
        if (action != 1 && action != 2) return PickTarget::None;
        const QVariant cell = vb::Nz(cellValue);
        if (cell.toString().isEmpty()) return PickTarget::GridCell;
        const bool same = cell == pickerValue || cell.toString() == pickerValue.toString();
        return same ? PickTarget::None : PickTarget::GridCell;
    }
    // Any other tag routes only action 1, to the date box.
    return action == 1 ? PickTarget::DateBox : PickTarget::None;
}

} // namespace InvoiceHeaderRules
