#pragma once

#include <QLatin1String>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <utility>

// The roles of the chart's system accounts (BAccounts.SpecialRole): the account a rule posts to is
// found by its role (AppEnvironment::GetSystemAccount), never by its number. Every part of the
// program that names a role names it here; a misspelt constant does not compile, where a misspelt
// text would find no account and the posting would skip it. The comment is the seed account's
// name. A practitioner's income role is made from the practitioner's number (Practitioner).
namespace SystemRole {

inline const QString TopLevelIncome = QStringLiteral("TopLevelIncome");                 // Income
inline const QString DefaultReceipt = QStringLiteral("DefaultReceipt");                 // Sales
inline const QString DebtorFreight = QStringLiteral("DebtorFreight");                   // Freight and delivery charged
inline const QString TopLevelMedicalIncome = QStringLiteral("TopLevelMedicalIncome");   // Medical fees
inline const QString TopLevelOtherIncome = QStringLiteral("TopLevelOtherIncome");       // Other Income
inline const QString SaleOfAsset = QStringLiteral("SaleOfAsset");                       // Proceeds from sale of assets
inline const QString ProfitOnSale = QStringLiteral("ProfitOnSale");                     // Profit on sale of assets
inline const QString TopLevelCost = QStringLiteral("TopLevelCost");                     // Cost of Sales
inline const QString CreditorFreight = QStringLiteral("CreditorFreight");               // Freight inwards
inline const QString TopLevelExpense = QStringLiteral("TopLevelExpense");               // Expenses
inline const QString Depreciation = QStringLiteral("Depreciation");                     // Depreciation
inline const QString DefaultPayment = QStringLiteral("DefaultPayment");                 // General expenses
inline const QString DefaultInterest = QStringLiteral("DefaultInterest");               // Interest paid
inline const QString LossOnSale = QStringLiteral("LossOnSale");                         // Loss on sale of assets
inline const QString SuperLevy = QStringLiteral("SuperLevy");                           // Superannuation
inline const QString Wages = QStringLiteral("Wages");                                   // Wages and salaries
inline const QString WagesWithholding = QStringLiteral("WagesWithholding");             // Payments to suppliers without an ABN
inline const QString CompanyTax = QStringLiteral("CompanyTax");                         // Company tax instalments
inline const QString DeferredTax = QStringLiteral("DeferredTax");                       // Deferred company tax instalments
inline const QString PAYGFringeBenefitsTax = QStringLiteral("PAYGFringeBenefitsTax");   // Fringe benefits tax instalments
inline const QString CompanyTaxRefund = QStringLiteral("CompanyTaxRefund");             // Company tax refunds
inline const QString DeferredTaxRefund = QStringLiteral("DeferredTaxRefund");           // Deferred company tax refunds
inline const QString PAYGFringeBenefitsTaxRefund = QStringLiteral("PAYGFringeBenefitsTaxRefund"); // Fringe benefits tax refunds
inline const QString CashAtBank = QStringLiteral("CashAtBank");                         // Cash at bank
inline const QString PettyCash = QStringLiteral("PettyCash");                           // Petty cash
inline const QString RetainedCash = QStringLiteral("RetainedCash");                     // Cash drawer
inline const QString TradeDebtor = QStringLiteral("TradeDebtor");                       // Trade debtors
inline const QString Prepayments = QStringLiteral("Prepayments");                       // Prepayments
inline const QString TopLevelNoncurrentAssets = QStringLiteral("TopLevelNoncurrentAssets"); // Non-current Assets
inline const QString TradeCreditor = QStringLiteral("TradeCreditor");                   // Trade creditors
inline const QString IncomeInAdvance = QStringLiteral("IncomeInAdvance");               // Income received in advance
inline const QString SuperannuationPayable = QStringLiteral("SuperannuationPayable");   // Superannuation payable
inline const QString TaxCollected = QStringLiteral("TaxCollected");                     // GST collected
inline const QString TaxPaid = QStringLiteral("TaxPaid");                               // GST paid
inline const QString ProvisionForGSTCollected = QStringLiteral("ProvisionForGSTCollected"); // Provision for GST collected
inline const QString ProvisionForGSTPaid = QStringLiteral("ProvisionForGSTPaid");       // Provision for GST paid
inline const QString GST = QStringLiteral("GST");                                       // GST instalments paid
inline const QString GSTRefund = QStringLiteral("GSTRefund");                           // GST refunds received
inline const QString ATO = QStringLiteral("ATO");                                       // Activity statement payments
inline const QString ATORefund = QStringLiteral("ATORefund");                           // Activity statement refunds
inline const QString ProvisionForPAYG = QStringLiteral("ProvisionForPAYG");             // PAYG withheld from wages
inline const QString ProvisionForWithholding = QStringLiteral("ProvisionForWithholding"); // Amounts withheld where no ABN quoted
inline const QString PAYGTax = QStringLiteral("PAYGTax");                               // PAYG withholding paid
inline const QString WithholdingTax = QStringLiteral("WithholdingTax");                 // No-ABN withholding paid
inline const QString PAYGTaxRefund = QStringLiteral("PAYGTaxRefund");                   // PAYG withholding refunds
inline const QString WithholdingTaxRefund = QStringLiteral("WithholdingTaxRefund");     // No-ABN withholding refunds
inline const QString ProvisionForTax = QStringLiteral("ProvisionForTax");               // Provision for income tax
inline const QString TopLevelNoncurrentLiabilities = QStringLiteral("TopLevelNoncurrentLiabilities"); // Non-current Liabilities
inline const QString CommercialLoan = QStringLiteral("CommercialLoan");                 // Commercial loans
inline const QString ProprietorsOpeningBalance = QStringLiteral("ProprietorsOpeningBalance"); // Proprietors' opening balance
inline const QString Drawings = QStringLiteral("Drawings");                             // Drawings
inline const QString RetainedEarnings = QStringLiteral("RetainedEarnings");             // Share of Profit or Loss for Distribution

// A practitioner's income account: "Operator_" and the practitioner's number.
inline const QString PractitionerPrefix = QStringLiteral("Operator_");
inline QString Practitioner(qint64 number) { return PractitionerPrefix + QString::number(number); }

// The role of the account a refund of the tax paid to a role's account comes into ("GST":
// "GSTRefund"); empty for a role without one.
inline QString RefundOf(const QString& role)
{
    static const std::pair<const QString*, const QString*> refunds[] = {
        {&ATO, &ATORefund}, {&GST, &GSTRefund}, {&WithholdingTax, &WithholdingTaxRefund}, {&PAYGTax, &PAYGTaxRefund},
        {&PAYGFringeBenefitsTax, &PAYGFringeBenefitsTaxRefund}, {&CompanyTax, &CompanyTaxRefund},
        {&DeferredTax, &DeferredTaxRefund}};
    for (const auto& [paid, refund] : refunds)
        if (*paid == role) return *refund;
    return QString();
}

// Roles as SQL text literals ("'Depreciation', 'LossOnSale'") for a statement's text. Only these
// constants go in, never typed text.
inline QString Sql(std::initializer_list<QString> roles)
{
    QStringList quoted;
    for (const QString& role : roles) quoted << QLatin1Char('\'') + role + QLatin1Char('\'');
    return quoted.join(QStringLiteral(", "));
}

} // namespace SystemRole
