/*
 * Converts the business description between the text the settings screen shows and the text stored
 * as settings, and writes it back with the account changes its business type implies. Fields() is
 * a fixed table of twenty text fields; each has a settings key, a flag for keeping a copy on this
 * computer, and a Conversion that ShownText and StoredText apply in opposite directions. Load
 * fills fields[] and the four lists from the settings, emptying a list value that is not one of
 * its choices. Save writes everything inside one transaction, checks the payer codes first when
 * medical is set, and copies the local fields to this computer only after the commit.
 */
#include "menu/BusinessSettings.h"

#include "platform/AppEnvironment.h"
#include "platform/Db.h"
#include "platform/SystemRoles.h"
#include "platform/Vb.h"

namespace {

using C = BusinessSettings::Conversion;

// The stored form of a line break in Lines fields. ShownText turns it into "\n", and StoredText
// turns every kind of line ending back into it.
const QString kBreak = QStringLiteral("<br>");

} // namespace

const QList<BusinessSettings::Field>& BusinessSettings::Fields()
{
    // Each entry's first member equals its position, and Load and Save use it to index fields[],
    // so a new or moved entry must keep the two matching and below FieldCount. Only Company Name
    // and Business Name (0 and 4) are local, and only they use Trimmed.
    static const QList<Field> fields{
        {0, QStringLiteral("Company Name"), QStringLiteral("CompanyName"), true, C::Trimmed, false},
        {1, QStringLiteral("ABN"), QStringLiteral("ABN"), false, C::Lines, false},
        {2, QStringLiteral("ACN (if applicable)"), QStringLiteral("ACN"), false, C::Lines, false},
        {3, QStringLiteral("Email address"), QStringLiteral("BusinessEmail"), false, C::Lines, false},
        {4, QStringLiteral("Business Name"), QStringLiteral("BusinessName"), true, C::Trimmed, false},
        {5, QStringLiteral("Address"), QStringLiteral("BusinessAddress"), false, C::Lines, true},
        {6, QStringLiteral("Phone"), QStringLiteral("BusinessPhone"), false, C::Lines, false},
        {7, QStringLiteral("Fax"), QStringLiteral("BusinessFax"), false, C::Lines, false},
        {8, QStringLiteral("Mobile"), QStringLiteral("BusinessMobile"), false, C::Lines, false},
        {9, QStringLiteral("Web"), QStringLiteral("BusinessWeb"), false, C::Lines, false},
        {10, QStringLiteral("Business Name"), QStringLiteral("BusinessTrading"), false, C::Lines, false},
        {11, QStringLiteral("Business Details"), QStringLiteral("BusinessDetails"), false, C::Lines, true},
        {12, QStringLiteral("Additional Contact Information"), QStringLiteral("MoreContactInfo"), false, C::Lines, true},
        {13, QStringLiteral("BSB"), QStringLiteral("BankBSB"), false, C::Lines, false},
        {14, QStringLiteral("Account No."), QStringLiteral("BankAccountNumber"), false, C::Lines, false},
        {15, QStringLiteral("Bank Name"), QStringLiteral("BankName"), false, C::Lines, false},
        {16, QStringLiteral("Branch Name"), QStringLiteral("BankBranch"), false, C::Lines, false},
        {17, QStringLiteral("Account Name"), QStringLiteral("BankAccount"), false, C::Lines, false},
        {18, QStringLiteral("Company Tax Rate"), QStringLiteral("CompanyTaxRate"), false, C::Rate, false},
        {19, QStringLiteral("Superannuation Rate"), QStringLiteral("SuperLevyRate"), false, C::Rate, false},
    };
    return fields;
}

QString BusinessSettings::ShownText(Conversion conversion, const QString& stored)
{
    switch (conversion) {
    case C::Trimmed:
        return stored;
    case C::Lines:
        // The copy leaves the const argument untouched; "1 Main St<br>Town" shows as two lines.
        return QString(stored).replace(kBreak, QStringLiteral("\n"));
    case C::Rate:
        // The stored fraction is shown as a percentage with the "0.00" pattern: "0.3" is
        // multiplied to 30 before formatting.
        return vb::FormatNumber(vb::Val(stored) * 100, QStringLiteral("0.00"));
    }
    // Reached only for a Conversion outside the three cases; the text comes back unchanged.
    return stored;
}

QString BusinessSettings::StoredText(Conversion conversion, const QString& shown)
{
    switch (conversion) {
    case C::Trimmed:
        return shown.trimmed();
    case C::Lines: {
        QString text = shown;
        // "\r\n" is replaced before lone "\n" and "\r", so one line ending gives one "<br>", not
        // two.
        text.replace(QStringLiteral("\r\n"), kBreak).replace(QStringLiteral("\n"), kBreak).replace(QStringLiteral("\r"), kBreak);
        return text.trimmed();
    }
    case C::Rate: {
        // Text the numeric check accepts is converted whole; anything else falls back to Val.
        // Dividing by 100 and keeping up to 15 significant digits turns "30" into "0.3", the form
        // ShownText reads back as 30.
        const double percent = vb::IsNumeric(shown) ? vb::ToNumber(shown) : vb::Val(shown);
        return QString::number(percent / 100.0, 'g', 15);
    }
    }
    return shown;
}

QStringList BusinessSettings::BusinessTypes()
{
    return {QStringLiteral("Company"), QStringLiteral("Partnership"), QStringLiteral("Sole Trader")};
}

QStringList BusinessSettings::AccountingModels()
{
    return {QStringLiteral("Cash Accounting"), QStringLiteral("Accruals Accounting")};
}

QStringList BusinessSettings::ReportingChoices()
{
    return {QStringLiteral("none"), QStringLiteral("monthly"), QStringLiteral("quarterly"), QStringLiteral("yearly")};
}

void BusinessSettings::ApplyBusinessType(QSqlDatabase db, const QString& businessType)
{
    // Only the exact text "Company" counts. With it, the retained-earnings account gets the
    // company wording and drawings are hidden (Visible 0). Any other type, an empty one included,
    // gets the distribution wording and shows drawings.
    const bool company = businessType == QStringLiteral("Company");
    Db::exec(db, QStringLiteral("UPDATE BAccounts SET Description = ? WHERE SpecialRole = ?"),
             {company ? QStringLiteral("Retained Earnings") : QStringLiteral("Share of Profit or Loss for Distribution"),
              SystemRole::RetainedEarnings});
    Db::exec(db, QStringLiteral("UPDATE BAccounts SET Visible = ? WHERE SpecialRole = ?"), {company ? 0 : 1, SystemRole::Drawings});
}

void BusinessSettings::Load(AppEnvironment& env)
{
    for (const Field& f : Fields()) {
        QString stored;
        // The names of this data file's business; the copy kept on this computer only stands
        // in for a file that has none (it may be another business's).
        stored = env.GetSetting(f.key);
        // Only local fields fall back, and only when the data file's value is empty.
        if (f.local && stored.isEmpty()) stored = env.GetLocalSetting(f.key, true);
        fields[f.index] = ShownText(f.conversion, stored);
    }
    // A stored value that is not, case for case, one of the choices loads as empty; for example
    // "company" gives "".
    const auto pick = [](const QStringList& entries, const QString& stored) {
        return entries.contains(stored, Qt::CaseSensitive) ? stored : QString();
    };
    businessType = pick(BusinessTypes(), env.GetSetting(QStringLiteral("BusinessType")));
    accountingModel = pick(AccountingModels(), env.GetSetting(QStringLiteral("AccountingModel")));
    basReporting = pick(ReportingChoices(), env.GetSetting(QStringLiteral("BASReporting")));
    iasReporting = pick(ReportingChoices(), env.GetSetting(QStringLiteral("IASReporting")));
    // The payer codes load as stored and untrimmed; they are checked only when saved.
    medicareClient = env.GetSetting(QStringLiteral("MedicareClient"));
    repatClient = env.GetSetting(QStringLiteral("RepatClient"));
}

QString BusinessSettings::PayerRefusal(QSqlDatabase db) const
{
    // Without medical there is nothing to check, and the result is always empty.
    if (!medical) return {};
    // Checked in order, Medicare first, so only the first unknown code is reported. A code that is
    // empty after trimming is skipped.
    const std::pair<QString, const char*> payers[] = {{medicareClient.trimmed(), "Medicare"},
                                                      {repatClient.trimmed(), "veterans' affairs"}};
    for (const auto& [code, payer] : payers) {
        if (code.isEmpty()) continue;
        // A code passes when some BClients row has it as [Number]. With no such row the scalar is
        // invalid, and the refusal names both the code and the payer.
        if (!Db::scalar(db, QStringLiteral("SELECT 1 FROM BClients WHERE [Number] = ?"), {code}).isValid())
            return QStringLiteral("No client has the code \"%1\" given as the %2 client.").arg(code, QLatin1String(payer));
    }
    return {};
}

void BusinessSettings::Save(AppEnvironment& env) const
{
    QSqlDatabase db = env.Connection();
    Transaction transaction(db);
    for (const Field& f : Fields()) {
        const QString stored = StoredText(f.conversion, fields[f.index]);
        env.SaveSetting(f.key, stored);
    }
    env.SaveSetting(QStringLiteral("BusinessType"), businessType);
    ApplyBusinessType(db, businessType);
    env.SaveSetting(QStringLiteral("AccountingModel"), accountingModel);
    env.SaveSetting(QStringLiteral("BASReporting"), basReporting);
    env.SaveSetting(QStringLiteral("IASReporting"), iasReporting);
    if (medical) {
        const QString refusal = PayerRefusal(db);
        // Raised before commit() is reached, after the fields, the lists and the account changes
        // were written in this transaction.
        if (!refusal.isEmpty()) throw AppError(refusal);
        // Stored trimmed, the same form PayerRefusal checked.
        env.SaveSetting(QStringLiteral("MedicareClient"), medicareClient.trimmed());
        env.SaveSetting(QStringLiteral("RepatClient"), repatClient.trimmed());
    }
    transaction.commit();
    // The names stay on this computer as well, once the data file has them.
    for (const Field& f : Fields())
        if (f.local) env.SaveLocalSetting(f.key, StoredText(f.conversion, fields[f.index]));
}
