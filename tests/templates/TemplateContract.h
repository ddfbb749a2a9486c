/*
 * Describes, as plain data, what each report template must contain. templateContracts builds one
 * TemplateContract per template once and returns the same list on every call, and
 * TemplateContractTest runs its checks once for each entry. The four inline functions at the end
 * give the tax-form field codes in page order, and the codes whose row has no data cell, for
 * TaxFormTest. The tests compare these values with the pages literally, so an entry has to change
 * whenever its template changes.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <QList>
#include <ostream>

// What the report component relies on in each report template: its page title, the text of its
// heading, the element ids it fills and the captions it shows (in page order).
struct TemplateContract {
    // Resource name passed to templateHtml. It also becomes the test instance suffix and is
    // matched against the resource list, so it must be unique and usable as a test identifier.
    QString name;
    // Expected page title. It can differ from the heading, as with "BAS and IAS Calculations
    // Report" against "BAS & IAS Calculations Report".
    QString title;
    // When set, the rendered lines of Heading must be exactly this one string, so markup inside
    // the heading does not count.
    QString heading;         // empty: the template has no heading element
    // When true, the test also expects Header to have class Default and HeaderBusinessMini to hold
    // {BusinessName} with class BusinessInfo.
    bool headerBlock;        // the shared header block (Header, Heading, DateRange, HeaderBusinessMini)
    // Each id must be present in the page; their order is not checked and the page may have
    // further ids.
    QStringList ids;
    // Compared with the page's rendered lines, so repeated entries such as the $0.00 totals must
    // each be found again further down.
    QStringList captions;    // in page order; a two-line caption is two entries
};

// Prints only the template name when googletest reports a failing parameter.
inline void PrintTo(const TemplateContract& c, std::ostream* os) { *os << c.name.toStdString(); }

// Builds the contracts into a function-local static on the first call and returns a reference to
// it, so every later call, including the one that feeds ValuesIn, sees the same list.
inline const QList<TemplateContract>& templateContracts()
{
    // Start and end date ids shared by the reports that cover a period. Entries prepend them with
    // +; DAYBOOK has only a start date and lists HeaderStartDate alone.
    static const QStringList period = {QStringLiteral("HeaderStartDate"), QStringLiteral("HeaderEndDate")};
    // Each entry is brace-initialised in field order: name, title, heading, headerBlock, ids,
    // captions. An empty heading together with an empty id list, as for MEDICALINVOICELIST, leaves
    // only the shared frame to be checked.
    static const QList<TemplateContract> contracts = {
        {"ACCOUNTLIST", "Chart of Accounts", "Chart of Accounts", true,
         {"HeaderReportDate", "DetailTable", "Detail"},
         {"Description", "Account", "Tax Category", "Tax Rate"}},
        {"AGEDSUMMARY", "Aged Summary", "Aged Summary", true,
         {"HeaderReportDate", "DetailTable", "Detail"},
         {"Number", "Name", "Total owed", "Not due yet", "Current balance", "30 days balance", "60 days balance",
          "90 days balance", "120+ days balance"}},
        {"AUDIT", "Audit Trail", "Audit Trail", true,
         period + QStringList{"Detail", "DetailTable"},
         {"Timestamp", "Action", "Account", "Debit", "Credit", "Amount", "Previous", "Total", "New", "Total"}},
        {"BALANCESHEET", "Balance Sheet", "Balance Sheet", true,
         period + QStringList{"DetailTable", "ProprietorDetail", "ProprietorTotal", "AssetDetail", "AssetTotal",
                              "LiabilityDetail", "LiabilityTotal", "NetAssets"},
         {"Proprietor's Funds", "Amount", "Total Proprietor's Funds", "$0.00", "Assets", "Amount", "Total Assets",
          "$0.00", "Less Liabilities", "Amount", "Total Liabilities", "$0.00", "Net Assets", "$0.00"}},
        {"BANKSTATEMENT", "Bank Reconciliation Statement", "Bank Reconciliation Statement", true,
         period + QStringList{"Detail", "DetailTable", "WorksheetPart", "WorksheetHeading", "WorksheetTable", "Worksheet"},
         {"Date Presented", "Account", "Details", "Payments", "Receipts", "Balance"}},
        {"BANKSUMMARY", "Bank Summary Slip", "Bank Summary Slip", false,
         {"HeaderBusinessName", "HeaderTable", "AccountName", "Date", "AccountNumber", "BranchName", "DetailTable",
          "Detail"},
         {"Account name", "Date", "dd/mm/yyyy", "BSB / Account number", "Branch name", "Drawer", "Bank", "A/C", "BSB",
          "Cheque No.", "Amount"}},
        {"BASCALCULATIONS", "BAS and IAS Calculations Report", "BAS & IAS Calculations Report", true,
         period + QStringList{"Detail", "DetailTable"},
         {"Description", "Date", "Details", "Amount"}},
        {"BUDGET", "Cash Flow Budget Sheet", "Cash Flow Budget Sheet", true,
         period + QStringList{"DetailTable", "Month_0", "Month_1", "Month_2", "Month_3", "Month_4", "Month_5",
                              "Month_6", "Month_7", "Month_8", "Month_9", "Month_10", "Month_11", "Detail"},
         {"Account"}},
        {"CASHBOOK", "Cashbook Report", "Cashbook Report", true,
         period + QStringList{"Detail", "DetailTable"},
         {"Date", "Account", "Details", "Payments", "Receipts", "Balance"}},
        {"CHEQUE", "Cheque", "", false,
         {"Details", "AmountWords", "Amount", "Payee"},
         {}},
        {"CHEQUEBATCH", "Cheque Batch", "Cheque Batch", true,
         {"HeaderCreateDate", "HeaderPrintDate", "DetailTable", "Detail"},
         {"Date", "Cheque No.", "Payee", "Amount"}},
        {"DAYBOOK", "Daybook Report", "Daybook Report", true,
         {"HeaderStartDate", "Detail", "DetailTable"},
         {"Patient", "Billing", "Cash", "Cheque", "Credit", "Account", "Medicare", "Vet Affairs", "Workers Comp",
          "Total"}},
        {"DEPRECIATION", "Depreciaton Schedule", "Depreciation Schedule", true,
         period + QStringList{"DetailTable", "Detail"},
         {}},
        {"DEPRECIATIONSHEET", "Depreciaton Schedule", "Depreciation Schedule", true,
         period + QStringList{"DetailTable", "Detail"},
         {}},
        {"GENERALLEDGER", "General Ledger Report", "General Ledger Report", true,
         period + QStringList{"Detail", "DetailTable"},
         {"Account", "Date", "Details", "Debits", "Credits"}},
        {"INVOICE", "Tax Invoice", "Tax Invoice", false,
         {"FrontPage", "HeaderBusinessName", "HeaderBusinessInfo", "Logo", "Heading", "MinorHeading", "InvoiceNumber",
          "ClientInformation", "ClientTable", "Client", "InvoiceDateLabel", "InvoiceDate", "InvoiceTermLabel",
          "InvoiceTerm", "ClientLeft", "RelatedNumberLabel", "RelatedNumber", "ClientRight", "Notes", "DetailTable",
          "SubtotalColumnLabel", "Detail", "DetailFooter", "Conditions", "ConditionsText", "ActionWord",
          "TotalBeforeTax", "TotalTax", "Freight", "FreightTax", "Total", "Page2", "PageNumber", "Detail2"},
         {"{BusinessName}", "{BusinessInfo}", "Tax Invoice", "No. 000000", "Invoice date", "dd/mm/yyyy",
          "Invoice terms", "Date", "Description", "Qty", "Price/unit", "GST/unit", "Subtotal", "Sales excluding GST",
          "$0.00", "Sales GST", "$0.00", "Freight & delivery", "$0.00", "Freight & delivery GST", "$0.00",
          "Total Inc. GST", "$0.00"}},
        {"LOAN", "Loan Repayment Schedule", "Loan Repayment Schedule", true,
         {"LoanTable", "Loan", "LoanNameLabel", "LoanName", "DetailTable", "Detail"},
         {"Loan description", "Date", "Principal Repaid", "Interest Repaid", "Total Repaid", "Balance"}},
        {"MEDICALBILLING", "Practitioner Income Report", "Practitioner Income Report", true,
         period + QStringList{"Detail", "DetailTable"},
         {"Practitioner", "Patient", "Description", "Amount"}},
        {"MEDICALINVOICE", "Memorandum of fees", "Memorandum of fees", false,
         {"HeaderBusinessName", "HeaderBusinessDetails", "HeaderBusinessInfo", "InvoiceDate", "InvoiceNumber",
          "EnvelopeWindow", "ClientInformation", "Heading", "DetailTable", "SubtotalColumnLabel",
          "BalanceColumnLabel", "Detail", "DetailFooter", "Total", "BalanceTotal", "Conditions", "ConditionsText"},
         {"{BusinessName}", "{BusinessInfo}", "{BusinessAddress}", "Memorandum of fees", "Date", "Description",
          "Subtotal", "Balance Owing", "Total", "$0.00", "$0.00"}},
        {"MEDICALINVOICELIST", "Invoices", "", false,
         {},
         {}},
        {"MEDICALSCHEDULE", "Appointment Schedule", "Appointment Schedule", true,
         period + QStringList{"Detail", "DetailTable"},
         {}},
        {"OVERDUESUMMARY", "Overdue Summary", "Overdue Summary", true,
         {"HeaderReportDate", "Detail", "DetailTable"},
         {"Number", "Name", "Total owed", "Not due yet", "Overdue amount", "Days overdue"}},
        {"PAYMENTSUMMARY", "Payment Summary", "Payment Summary", true,
         period + QStringList{"DetailTable", "Detail"},
         {"Ref.number", "Date", "Account", "Payee", "Amount", "Presented on"}},
        {"PROFITLOSS", "Profit and Loss Statement", "Profit and Loss Statement", true,
         period + QStringList{"IncomeCaptions", "IncomeDetail", "IncomeTotals", "CostCaptions", "CostDetail",
                              "CostTotals", "GrossTotals", "ExpenseCaptions", "ExpenseDetail", "ExpenseTotals",
                              "BeforeInterestTotals", "InterestCaptions", "InterestDetail", "InterestTotals",
                              "NetTotals"},
         {"Income", "Total Income", "Less Cost of goods sold", "Total Cost of goods sold", "Gross Profit",
          "Less Expenses", "Total Expenses", "Profit Before Interest and Charges", "Less Interest and Charges",
          "Total Interest and Charges", "Net Profit Before Tax"}},
        {"QUOTE", "Quotation", "Quotation", false,
         {"HeaderBusinessName", "HeaderBusinessInfo", "Logo", "Heading", "InvoiceNumber", "ClientName", "ClientAddress",
          "ClientPlace", "QuoteDate", "PreMessage", "DetailTable", "Detail", "TotalBeforeTax", "TotalTax", "Total",
          "PostMessage"},
         {"{BusinessName}", "{BusinessInfo}", "Quotation", "No. 000000", "Date:", "Description", "Qty", "Price",
          "GST", "Total", "Total excluding GST", "$0.00", "Total GST", "$0.00", "Total inc. GST", "$0.00"}},
        {"STATEMENT", "Statement", "Statement", true,
         period + QStringList{"HeaderClient", "DetailTable", "Detail"},
         {"Date", "Customer", "Invoice No.", "Total Amount", "Credited", "Paid", "Still Due"}},
        {"TAXREPORT", "GST Report", "GST Report", true,
         period + QStringList{"DebtorDetailTable", "DebtorDetail", "CreditorDetailTable", "CreditorDetail",
                              "SummaryTable", "Summary", "SummaryLabel", "SummaryTotal"},
         {"Debtor", "Date", "Invoice", "Client", "Total ex. GST", "Total GST", "Total inc. GST", "Creditor", "Date",
          "Invoice", "Client", "Total ex. GST", "Total GST", "Total inc. GST"}},
        {"TRIALBALANCE", "Trial Balance Report", "Trial Balance Report", true,
         period + QStringList{"Detail", "DetailTable"},
         {"Date", "Account", "Details", "Debits", "Credits"}},
        {"TRIALBALANCESUMMARY", "Trial Balance Summary", "Trial Balance Summary", true,
         period + QStringList{"DetailTable", "Detail"},
         {"Account", "Debits", "Credits"}},
        {"WAGES", "Wages Report", "Wages Report", true,
         period + QStringList{"Detail", "DetailTable"},
         {"Account", "Details", "Gross wage", "PAYG withheld", "Net wage"}},
    };
    // The same object is returned on every call; no entry is rebuilt or changed after the first
    // call.
    return contracts;
}

// The field codes of the two tax forms in page order, and those without a data cell.
inline QStringList basFieldCodes()
{
    // G1 stands twice because the page repeats its row. The order is the page order that
    // idsEndingIn must reproduce, including W4 before W3 and Prepaid among the summary codes.
    return {"G1", "G2", "G3", "G10", "G11", "G1", "G21", "G22", "G23", "G24", "W1", "W2", "W4", "W3", "W5",
            "1A", "Prepaid", "4", "1B", "8A", "9"};
}

// G21 has a code and a description cell but no data cell, so it is removed from the expected _data
// ids.
inline QStringList basCodesWithoutData() { return {"G21"}; }

inline QStringList iasFieldCodes()
{
    // T4 stands twice, after T9 and after T11, matching the two T4 rows of the page. The list
    // holds 28 entries and 27 distinct codes.
    return {"T7", "T8", "T9", "T4", "W1", "W2", "W4", "W3", "W5", "T1", "T2", "T3", "T11", "T4",
            "F1", "F2", "F3", "F4", "4", "1B", "5A", "5B", "6A", "6B", "7", "8A", "8B", "9"};
}

// These four rows have no data cell. TaxFormTest removes every occurrence of each from
// iasFieldCodes, leaving 24 expected _data ids.
inline QStringList iasCodesWithoutData() { return {"T7", "T2", "F1", "1B"}; }
