-- Quorvel data file: seed rows of a new data file.
--
-- Run after schema.sql by CreateDatabase (and by ClearDatabase after it has
-- emptied the tables). Holds the counters, role and tax code lists, payment
-- types, standard texts, activity statement rules, bank statement formats,
-- billing codes, the default chart of accounts with its posting rules, and
-- the database settings a new file starts with. The set-up wizard adds the
-- administrator, the business details, the first period and its opening
-- balances, and the program writes FirstTime and the Version settings.
-- Plain INSERT statements with literal values only, one per line.

-- Database settings.
INSERT INTO USettings ([Name], [Value]) VALUES ('AccountingModel', 'Cash Accounting');
INSERT INTO USettings ([Name], [Value]) VALUES ('BASReporting', 'quarterly');
INSERT INTO USettings ([Name], [Value]) VALUES ('IASReporting', 'none');
INSERT INTO USettings ([Name], [Value]) VALUES ('BusinessType', 'Sole Trader');
INSERT INTO USettings ([Name], [Value]) VALUES ('SalesTaxRate', '0.1');
INSERT INTO USettings ([Name], [Value]) VALUES ('CompanyTaxRate', '0.25');
INSERT INTO USettings ([Name], [Value]) VALUES ('SuperLevyRate', '0.12');
INSERT INTO USettings ([Name], [Value]) VALUES ('AuditTransactions', '1');
INSERT INTO USettings ([Name], [Value]) VALUES ('AuditInvoices', '1');
INSERT INTO USettings ([Name], [Value]) VALUES ('AuditPayments', '1');
INSERT INTO USettings ([Name], [Value]) VALUES ('SimilarDateRange', '3');
INSERT INTO USettings ([Name], [Value]) VALUES ('SimilarAmountRange', '0');
INSERT INTO USettings ([Name], [Value]) VALUES ('DefaultTerm', '30-I');

-- Counters of NextNumber. Configurable ones are shown on the starting
-- numbers screen.
INSERT INTO UNumbers ([Counter], [Description], [NextNumber], [Configurable]) VALUES ('Transaction', 'Cashbook transactions', 1, 0);
INSERT INTO UNumbers ([Counter], [Description], [NextNumber], [Configurable]) VALUES ('audit', 'Audit trail entries', 1, 0);
INSERT INTO UNumbers ([Counter], [Description], [NextNumber], [Configurable]) VALUES ('Period', 'Accounting periods', 1, 0);
INSERT INTO UNumbers ([Counter], [Description], [NextNumber], [Configurable]) VALUES ('DInvoice', 'Debtor invoices', 1, 1);
INSERT INTO UNumbers ([Counter], [Description], [NextNumber], [Configurable]) VALUES ('CInvoice', 'Creditor invoices', 1, 1);
INSERT INTO UNumbers ([Counter], [Description], [NextNumber], [Configurable]) VALUES ('DInvoiceLine', 'Debtor invoice lines', 1, 0);
INSERT INTO UNumbers ([Counter], [Description], [NextNumber], [Configurable]) VALUES ('CInvoiceLine', 'Creditor invoice lines', 1, 0);
INSERT INTO UNumbers ([Counter], [Description], [NextNumber], [Configurable]) VALUES ('DInvoiceTemplate', 'Debtor invoice templates', 1, 0);
INSERT INTO UNumbers ([Counter], [Description], [NextNumber], [Configurable]) VALUES ('CInvoiceTemplate', 'Creditor invoice templates', 1, 0);
INSERT INTO UNumbers ([Counter], [Description], [NextNumber], [Configurable]) VALUES ('CInvoiceSchedule', 'Scheduled payments', 1, 0);
INSERT INTO UNumbers ([Counter], [Description], [NextNumber], [Configurable]) VALUES ('CPurchaseOrder', 'Purchase orders', 1, 1);
INSERT INTO UNumbers ([Counter], [Description], [NextNumber], [Configurable]) VALUES ('CPurchaseOrderLine', 'Purchase order lines', 1, 0);
INSERT INTO UNumbers ([Counter], [Description], [NextNumber], [Configurable]) VALUES ('DQuote', 'Quotations', 1, 1);
INSERT INTO UNumbers ([Counter], [Description], [NextNumber], [Configurable]) VALUES ('DQuoteLine', 'Quotation lines', 1, 0);
INSERT INTO UNumbers ([Counter], [Description], [NextNumber], [Configurable]) VALUES ('DQuoteCostLine', 'Quotation cost lines', 1, 0);
INSERT INTO UNumbers ([Counter], [Description], [NextNumber], [Configurable]) VALUES ('CLoanSchedule', 'Loans', 1, 0);
INSERT INTO UNumbers ([Counter], [Description], [NextNumber], [Configurable]) VALUES ('CLoanScheduleLine', 'Loan repayment lines', 1, 0);
INSERT INTO UNumbers ([Counter], [Description], [NextNumber], [Configurable]) VALUES ('Budget', 'Budgets', 1, 0);
INSERT INTO UNumbers ([Counter], [Description], [NextNumber], [Configurable]) VALUES ('AccountRule', 'Account posting rules', 1, 0);
INSERT INTO UNumbers ([Counter], [Description], [NextNumber], [Configurable]) VALUES ('ChequeBatch', 'Cheque batches', 1, 1);
INSERT INTO UNumbers ([Counter], [Description], [NextNumber], [Configurable]) VALUES ('Depreciation', 'Depreciable assets', 1, 0);
INSERT INTO UNumbers ([Counter], [Description], [NextNumber], [Configurable]) VALUES ('xbankstatement', 'Imported bank statements', 1, 0);
INSERT INTO UNumbers ([Counter], [Description], [NextNumber], [Configurable]) VALUES ('xbankstatementline', 'Imported bank statement lines', 1, 0);
INSERT INTO UNumbers ([Counter], [Description], [NextNumber], [Configurable]) VALUES ('Timesheet', 'Appointment book days', 1, 0);
INSERT INTO UNumbers ([Counter], [Description], [NextNumber], [Configurable]) VALUES ('TimesheetLine', 'Appointment book time slots', 1, 0);
INSERT INTO UNumbers ([Counter], [Description], [NextNumber], [Configurable]) VALUES ('Operator', 'Practitioners', 1, 0);
INSERT INTO UNumbers ([Counter], [Description], [NextNumber], [Configurable]) VALUES ('procedure', 'Procedure notes', 1, 0);
INSERT INTO UNumbers ([Counter], [Description], [NextNumber], [Configurable]) VALUES ('bill', 'Patient bills', 1, 0);
INSERT INTO UNumbers ([Counter], [Description], [NextNumber], [Configurable]) VALUES ('BillLine', 'Patient bill lines', 1, 0);

-- Display lists of the account role codes (first character is the code).
INSERT INTO BAccountDataEntryRoles ([Role], [Position]) VALUES ('P - Payments only', 1);
INSERT INTO BAccountDataEntryRoles ([Role], [Position]) VALUES ('R - Receipts only', 2);
INSERT INTO BAccountDataEntryRoles ([Role], [Position]) VALUES ('A - Payments and receipts', 3);
INSERT INTO BAccountDataEntryRoles ([Role], [Position]) VALUES ('N - Not used in the cashbook', 4);
INSERT INTO BAccountReportRoles ([Role], [Position]) VALUES ('A - Asset', 1);
INSERT INTO BAccountReportRoles ([Role], [Position]) VALUES ('L - Liability', 2);
INSERT INTO BAccountReportRoles ([Role], [Position]) VALUES ('P - Proprietorship (equity)', 3);
INSERT INTO BAccountReportRoles ([Role], [Position]) VALUES ('I - Income', 4);
INSERT INTO BAccountReportRoles ([Role], [Position]) VALUES ('C - Cost of sales', 5);
INSERT INTO BAccountReportRoles ([Role], [Position]) VALUES ('E - Expense', 6);
INSERT INTO BAccountReportRoles ([Role], [Position]) VALUES ('B - Below the line (income tax)', 7);
INSERT INTO BAccountReportRoles ([Role], [Position]) VALUES ('N - Not reported', 8);

-- Tax codes. Rates are fractions of one.
INSERT INTO UTaxCodes ([Code], [Description], [Rate], [Type]) VALUES ('GST', 'Goods and services tax', 0.1, 'BAS');
INSERT INTO UTaxCodes ([Code], [Description], [Rate], [Type]) VALUES ('CAP', 'Capital purchase with GST', 0.1, 'BAS');
INSERT INTO UTaxCodes ([Code], [Description], [Rate], [Type]) VALUES ('FRE', 'GST free', 0, 'BAS');
INSERT INTO UTaxCodes ([Code], [Description], [Rate], [Type]) VALUES ('EXP', 'GST free export', 0, 'BAS');
INSERT INTO UTaxCodes ([Code], [Description], [Rate], [Type]) VALUES ('INP', 'Input taxed', 0, 'BAS');
INSERT INTO UTaxCodes ([Code], [Description], [Rate], [Type]) VALUES ('NT', 'Not reportable for GST', 0, 'BAS');

-- Resident individual income tax brackets (sole trader tax table).
INSERT INTO UTaxRates ([From], [To], [Rate]) VALUES (0, 18200, 0);
INSERT INTO UTaxRates ([From], [To], [Rate]) VALUES (18201, 45000, 0.16);
INSERT INTO UTaxRates ([From], [To], [Rate]) VALUES (45001, 135000, 0.3);
INSERT INTO UTaxRates ([From], [To], [Rate]) VALUES (135001, 190000, 0.37);
INSERT INTO UTaxRates ([From], [To], [Rate]) VALUES (190001, 999999999, 0.45);

-- Payment types.
INSERT INTO BPaymentTypes ([PaymentType]) VALUES ('Bill Payment');
INSERT INTO BPaymentTypes ([PaymentType]) VALUES ('Cash');
INSERT INTO BPaymentTypes ([PaymentType]) VALUES ('Cheque');
INSERT INTO BPaymentTypes ([PaymentType]) VALUES ('Credit Card');
INSERT INTO BPaymentTypes ([PaymentType]) VALUES ('Credit Card Manual');
INSERT INTO BPaymentTypes ([PaymentType]) VALUES ('Direct Credit');
INSERT INTO BPaymentTypes ([PaymentType]) VALUES ('Direct Debit');
INSERT INTO BPaymentTypes ([PaymentType]) VALUES ('EFTPOS');
INSERT INTO BPaymentTypes ([PaymentType]) VALUES ('Other');
INSERT INTO BPaymentTypes ([PaymentType]) VALUES ('PAYG');
INSERT INTO BPaymentTypes ([PaymentType]) VALUES ('Transfer');
INSERT INTO BPaymentTypes ([PaymentType]) VALUES ('Withholding Tax');

-- Standard texts. Line breaks are stored as <br>.
INSERT INTO UTemplates ([Name], [Type], [Template]) VALUES ('Invoice notes', 'InvoiceNotes', 'Payment is due within the terms shown on this invoice.<br>Please quote the invoice number with your payment.');
INSERT INTO UTemplates ([Name], [Type], [Template]) VALUES ('Purchase order notes', 'PurchaseOrderNotes', 'Please quote our purchase order number on all invoices and delivery dockets.<br>Deliveries are accepted during business hours unless arranged otherwise.');
INSERT INTO UTemplates ([Name], [Type], [Template]) VALUES ('Quotation opening text', 'PreQuote', '{DATE}<br><br>{CLIENT_NAME}<br>{CLIENT_ADDRESS}<br>{CONTACT_NAME}<br><br>Thank you for the opportunity to quote. We are pleased to submit the following quotation.');
INSERT INTO UTemplates ([Name], [Type], [Template]) VALUES ('Quotation closing text', 'PostQuote', 'This quotation is valid for 30 days. Prices include GST where shown.<br><br>Please contact us if you have any questions.<br><br>Yours faithfully,<br><br>{BUSINESS_NAME}');

-- Billing codes of patient bill lines.
INSERT INTO MBillCodes ([BillCode]) VALUES ('BB - Medicare');
INSERT INTO MBillCodes ([BillCode]) VALUES ('BB - Repat');
INSERT INTO MBillCodes ([BillCode]) VALUES ('PP - Account');
INSERT INTO MBillCodes ([BillCode]) VALUES ('pp - cash');
INSERT INTO MBillCodes ([BillCode]) VALUES ('pp - gap');

-- Default chart of accounts. Codes come from the ranges: a range such as
-- 1000 - 1999 heads a group, single numbers are accounts, 1001.1 is a
-- sub-account of 1001. Every special role the program asks for is held by
-- exactly one account.
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('1000 - 1999', '0', 'Income', 0, 1, '1000 - 1999', 1000, 1999, 'R', 'I', 'GST', 1, 1, 1, 'TopLevelIncome');
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('1001', '1000 - 1999', 'Sales', 1, 1, '1000 - 1999', 1001, 1001, 'R', 'I', 'GST', 1, 1, 1, 'DefaultReceipt');
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('1001.1', '1001', 'Sales - goods', 2, 0, '1000 - 1999', 1001.1, 1001.1, 'R', 'I', 'GST', 1, 1, 0, NULL);
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('1001.2', '1001', 'Sales - services', 2, 0, '1000 - 1999', 1001.2, 1001.2, 'R', 'I', 'GST', 1, 1, 0, NULL);
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('1002', '1000 - 1999', 'GST-free sales', 1, 0, '1000 - 1999', 1002, 1002, 'R', 'I', 'FRE', 1, 1, 0, NULL);
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('1003', '1000 - 1999', 'Export sales', 1, 0, '1000 - 1999', 1003, 1003, 'R', 'I', 'EXP', 1, 1, 0, NULL);
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('1004', '1000 - 1999', 'Fees and commissions', 1, 0, '1000 - 1999', 1004, 1004, 'R', 'I', 'GST', 1, 1, 0, NULL);
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('1005', '1000 - 1999', 'Freight and delivery charged', 1, 0, '1000 - 1999', 1005, 1005, 'R', 'I', 'GST', 1, 1, 1, 'DebtorFreight');
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('1100 - 1199', '1000 - 1999', 'Medical fees', 1, 0, '1000 - 1999', 1100, 1199, 'R', 'I', 'FRE', 1, 1, 1, 'TopLevelMedicalIncome');
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('2000 - 2999', '0', 'Other Income', 0, 1, '2000 - 2999', 2000, 2999, 'R', 'I', 'GST', 1, 1, 1, 'TopLevelOtherIncome');
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('2001', '2000 - 2999', 'Interest received', 1, 0, '2000 - 2999', 2001, 2001, 'R', 'I', 'INP', 1, 1, 0, NULL);
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('2002', '2000 - 2999', 'Sundry income', 1, 0, '2000 - 2999', 2002, 2002, 'R', 'I', 'GST', 1, 1, 0, NULL);
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('2003', '2000 - 2999', 'Proceeds from sale of assets', 1, 0, '2000 - 2999', 2003, 2003, 'R', 'N', 'GST', 1, 1, 1, 'SaleOfAsset');
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('2004', '2000 - 2999', 'Profit on sale of assets', 1, 0, '2000 - 2999', 2004, 2004, 'N', 'I', 'NT', 0, 1, 1, 'ProfitOnSale');
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('3000', '0', 'Cost of Sales', 0, 1, '3000', 3000, 3000, 'P', 'C', 'GST', 1, 1, 1, 'TopLevelCost');
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('3000.1', '3000', 'Purchases', 1, 0, '3000', 3000.1, 3000.1, 'P', 'C', 'GST', 1, 1, 0, NULL);
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('3000.2', '3000', 'Freight inwards', 1, 0, '3000', 3000.2, 3000.2, 'P', 'C', 'GST', 1, 1, 1, 'CreditorFreight');
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('3000.3', '3000', 'Subcontractors', 1, 0, '3000', 3000.3, 3000.3, 'P', 'C', 'GST', 1, 1, 0, NULL);
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('4000 - 4899', '0', 'Expenses', 0, 1, '4000 - 4899', 4000, 4899, 'P', 'E', 'GST', 1, 1, 1, 'TopLevelExpense');
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('4001', '4000 - 4899', 'Accounting and legal fees', 1, 0, '4000 - 4899', 4001, 4001, 'P', 'E', 'GST', 1, 1, 0, NULL);
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('4002', '4000 - 4899', 'Advertising', 1, 0, '4000 - 4899', 4002, 4002, 'P', 'E', 'GST', 1, 1, 0, NULL);
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('4003', '4000 - 4899', 'Motor vehicle expenses', 1, 1, '4000 - 4899', 4003, 4003, 'P', 'E', 'GST', 1, 1, 0, NULL);
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('4003.1', '4003', 'Fuel', 2, 0, '4000 - 4899', 4003.1, 4003.1, 'P', 'E', 'GST', 1, 1, 0, NULL);
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('4003.2', '4003', 'Repairs and servicing', 2, 0, '4000 - 4899', 4003.2, 4003.2, 'P', 'E', 'GST', 1, 1, 0, NULL);
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('4003.3', '4003', 'Registration and insurance', 2, 0, '4000 - 4899', 4003.3, 4003.3, 'P', 'E', 'GST', 1, 1, 0, NULL);
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('4004', '4000 - 4899', 'Bank fees', 1, 0, '4000 - 4899', 4004, 4004, 'P', 'E', 'INP', 1, 1, 0, NULL);
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('4005', '4000 - 4899', 'Cleaning', 1, 0, '4000 - 4899', 4005, 4005, 'P', 'E', 'GST', 1, 1, 0, NULL);
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('4006', '4000 - 4899', 'Depreciation', 1, 0, '4000 - 4899', 4006, 4006, 'N', 'E', 'NT', 0, 1, 1, 'Depreciation');
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('4007', '4000 - 4899', 'Electricity and gas', 1, 0, '4000 - 4899', 4007, 4007, 'P', 'E', 'GST', 1, 1, 0, NULL);
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('4008', '4000 - 4899', 'General expenses', 1, 0, '4000 - 4899', 4008, 4008, 'P', 'E', 'GST', 1, 1, 1, 'DefaultPayment');
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('4009', '4000 - 4899', 'Insurance', 1, 0, '4000 - 4899', 4009, 4009, 'P', 'E', 'GST', 1, 1, 0, NULL);
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('4010', '4000 - 4899', 'Interest paid', 1, 0, '4000 - 4899', 4010, 4010, 'P', 'E', 'INP', 1, 1, 1, 'DefaultInterest');
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('4011', '4000 - 4899', 'Loss on sale of assets', 1, 0, '4000 - 4899', 4011, 4011, 'N', 'E', 'NT', 0, 1, 1, 'LossOnSale');
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('4012', '4000 - 4899', 'Office supplies', 1, 0, '4000 - 4899', 4012, 4012, 'P', 'E', 'GST', 1, 1, 0, NULL);
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('4013', '4000 - 4899', 'Postage and courier', 1, 0, '4000 - 4899', 4013, 4013, 'P', 'E', 'GST', 1, 1, 0, NULL);
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('4014', '4000 - 4899', 'Rent', 1, 0, '4000 - 4899', 4014, 4014, 'P', 'E', 'GST', 1, 1, 0, NULL);
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('4015', '4000 - 4899', 'Repairs and maintenance', 1, 0, '4000 - 4899', 4015, 4015, 'P', 'E', 'GST', 1, 1, 0, NULL);
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('4016', '4000 - 4899', 'Subscriptions', 1, 0, '4000 - 4899', 4016, 4016, 'P', 'E', 'GST', 1, 1, 0, NULL);
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('4017', '4000 - 4899', 'Superannuation', 1, 0, '4000 - 4899', 4017, 4017, 'P', 'E', 'NT', 1, 1, 1, 'SuperLevy');
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('4018', '4000 - 4899', 'Telephone and internet', 1, 0, '4000 - 4899', 4018, 4018, 'P', 'E', 'GST', 1, 1, 0, NULL);
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('4019', '4000 - 4899', 'Travel', 1, 0, '4000 - 4899', 4019, 4019, 'P', 'E', 'GST', 1, 1, 0, NULL);
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('4020', '4000 - 4899', 'Wages and salaries', 1, 0, '4000 - 4899', 4020, 4020, 'P', 'E', 'NT', 1, 1, 1, 'Wages');
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('4021', '4000 - 4899', 'Payments to suppliers without an ABN', 1, 0, '4000 - 4899', 4021, 4021, 'P', 'E', 'NT', 1, 1, 1, 'WagesWithholding');
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('4900 - 4999', '0', 'Income Tax', 0, 1, '4900 - 4999', 4900, 4999, 'A', 'B', 'NT', 1, 1, 1, NULL);
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('4901', '4900 - 4999', 'Company tax instalments', 1, 0, '4900 - 4999', 4901, 4901, 'P', 'B', 'NT', 1, 1, 1, 'CompanyTax');
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('4902', '4900 - 4999', 'Deferred company tax instalments', 1, 0, '4900 - 4999', 4902, 4902, 'P', 'B', 'NT', 1, 1, 1, 'DeferredTax');
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('4903', '4900 - 4999', 'Fringe benefits tax instalments', 1, 0, '4900 - 4999', 4903, 4903, 'P', 'B', 'NT', 1, 1, 1, 'PAYGFringeBenefitsTax');
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('4904', '4900 - 4999', 'Company tax refunds', 1, 0, '4900 - 4999', 4904, 4904, 'R', 'B', 'NT', 1, 1, 1, 'CompanyTaxRefund');
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('4905', '4900 - 4999', 'Deferred company tax refunds', 1, 0, '4900 - 4999', 4905, 4905, 'R', 'B', 'NT', 1, 1, 1, 'DeferredTaxRefund');
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('4906', '4900 - 4999', 'Fringe benefits tax refunds', 1, 0, '4900 - 4999', 4906, 4906, 'R', 'B', 'NT', 1, 1, 1, 'PAYGFringeBenefitsTaxRefund');
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('5000 - 5499', '0', 'Current Assets', 0, 1, '5000 - 5499', 5000, 5499, 'A', 'A', 'NT', 0, 1, 1, NULL);
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('5001', '5000 - 5499', 'Cash at bank', 1, 0, '5000 - 5499', 5001, 5001, 'N', 'A', 'NT', 1, 1, 1, 'CashAtBank');
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('5002', '5000 - 5499', 'Petty cash', 1, 0, '5000 - 5499', 5002, 5002, 'A', 'A', 'NT', 1, 1, 1, 'PettyCash');
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('5003', '5000 - 5499', 'Cash drawer', 1, 0, '5000 - 5499', 5003, 5003, 'A', 'A', 'NT', 1, 1, 1, 'RetainedCash');
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('5004', '5000 - 5499', 'Trade debtors', 1, 0, '5000 - 5499', 5004, 5004, 'N', 'A', 'NT', 0, 1, 1, 'TradeDebtor');
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('5005', '5000 - 5499', 'Prepayments', 1, 0, '5000 - 5499', 5005, 5005, 'N', 'A', 'NT', 0, 1, 1, 'Prepayments');
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('5500 - 5999', '0', 'Non-current Assets', 0, 1, '5500 - 5999', 5500, 5999, 'P', 'A', 'CAP', 0, 1, 1, 'TopLevelNoncurrentAssets');
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('5501', '5500 - 5999', 'Plant and equipment', 1, 0, '5500 - 5999', 5501, 5501, 'P', 'A', 'CAP', 0, 1, 0, NULL);
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('5502', '5500 - 5999', 'Motor vehicles', 1, 0, '5500 - 5999', 5502, 5502, 'P', 'A', 'CAP', 0, 1, 0, NULL);
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('5503', '5500 - 5999', 'Office furniture and equipment', 1, 0, '5500 - 5999', 5503, 5503, 'P', 'A', 'CAP', 0, 1, 0, NULL);
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('5504', '5500 - 5999', 'Computer equipment', 1, 0, '5500 - 5999', 5504, 5504, 'P', 'A', 'CAP', 0, 1, 0, NULL);
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('6000 - 6499', '0', 'Current Liabilities', 0, 1, '6000 - 6499', 6000, 6499, 'A', 'L', 'NT', 0, 1, 1, NULL);
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('6001', '6000 - 6499', 'Trade creditors', 1, 0, '6000 - 6499', 6001, 6001, 'N', 'L', 'NT', 0, 1, 1, 'TradeCreditor');
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('6002', '6000 - 6499', 'Income received in advance', 1, 0, '6000 - 6499', 6002, 6002, 'N', 'L', 'NT', 0, 1, 1, 'IncomeInAdvance');
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('6003', '6000 - 6499', 'Superannuation payable', 1, 0, '6000 - 6499', 6003, 6003, 'P', 'L', 'NT', 0, 1, 1, 'SuperannuationPayable');
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('6100 - 6199', '6000 - 6499', 'GST', 1, 1, '6000 - 6499', 6100, 6199, 'A', 'L', 'NT', 0, 1, 1, NULL);
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('6101', '6100 - 6199', 'GST collected', 2, 0, '6000 - 6499', 6101, 6101, 'N', 'L', 'NT', 0, 1, 1, 'TaxCollected');
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('6102', '6100 - 6199', 'GST paid', 2, 0, '6000 - 6499', 6102, 6102, 'N', 'L', 'NT', 0, 1, 1, 'TaxPaid');
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('6103', '6100 - 6199', 'Provision for GST collected', 2, 0, '6000 - 6499', 6103, 6103, 'N', 'L', 'NT', 0, 1, 1, 'ProvisionForGSTCollected');
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('6104', '6100 - 6199', 'Provision for GST paid', 2, 0, '6000 - 6499', 6104, 6104, 'N', 'L', 'NT', 0, 1, 1, 'ProvisionForGSTPaid');
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('6105', '6100 - 6199', 'GST instalments paid', 2, 0, '6000 - 6499', 6105, 6105, 'P', 'L', 'NT', 0, 1, 1, 'GST');
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('6106', '6100 - 6199', 'GST refunds received', 2, 0, '6000 - 6499', 6106, 6106, 'R', 'L', 'NT', 0, 1, 1, 'GSTRefund');
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('6107', '6100 - 6199', 'Activity statement payments', 2, 0, '6000 - 6499', 6107, 6107, 'P', 'L', 'NT', 0, 1, 1, 'ATO');
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('6108', '6100 - 6199', 'Activity statement refunds', 2, 0, '6000 - 6499', 6108, 6108, 'R', 'L', 'NT', 0, 1, 1, 'ATORefund');
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('6200 - 6299', '6000 - 6499', 'PAYG Withholding', 1, 1, '6000 - 6499', 6200, 6299, 'A', 'L', 'NT', 0, 1, 1, NULL);
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('6201', '6200 - 6299', 'PAYG withheld from wages', 2, 0, '6000 - 6499', 6201, 6201, 'P', 'L', 'NT', 0, 1, 1, 'ProvisionForPAYG');
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('6202', '6200 - 6299', 'Amounts withheld where no ABN quoted', 2, 0, '6000 - 6499', 6202, 6202, 'P', 'L', 'NT', 0, 1, 1, 'ProvisionForWithholding');
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('6203', '6200 - 6299', 'PAYG withholding paid', 2, 0, '6000 - 6499', 6203, 6203, 'P', 'N', 'NT', 0, 1, 1, 'PAYGTax');
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('6204', '6200 - 6299', 'No-ABN withholding paid', 2, 0, '6000 - 6499', 6204, 6204, 'P', 'N', 'NT', 0, 1, 1, 'WithholdingTax');
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('6205', '6200 - 6299', 'PAYG withholding refunds', 2, 0, '6000 - 6499', 6205, 6205, 'R', 'L', 'NT', 0, 1, 1, 'PAYGTaxRefund');
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('6206', '6200 - 6299', 'No-ABN withholding refunds', 2, 0, '6000 - 6499', 6206, 6206, 'R', 'L', 'NT', 0, 1, 1, 'WithholdingTaxRefund');
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('6301', '6000 - 6499', 'Provision for income tax', 1, 0, '6000 - 6499', 6301, 6301, 'N', 'L', 'NT', 0, 1, 1, 'ProvisionForTax');
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('6500 - 6999', '0', 'Non-current Liabilities', 0, 1, '6500 - 6999', 6500, 6999, 'A', 'L', 'NT', 0, 1, 1, 'TopLevelNoncurrentLiabilities');
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('6501', '6500 - 6999', 'Commercial loans', 1, 0, '6500 - 6999', 6501, 6501, 'A', 'L', 'NT', 0, 1, 1, 'CommercialLoan');
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('7000 - 7999', '0', 'Owner''s Equity', 0, 1, '7000 - 7999', 7000, 7999, 'A', 'P', 'NT', 0, 1, 1, NULL);
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('7001', '7000 - 7999', 'Proprietors'' opening balance', 1, 0, '7000 - 7999', 7001, 7001, 'N', 'P', 'NT', 0, 1, 1, 'ProprietorsOpeningBalance');
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('7002', '7000 - 7999', 'Capital contributed', 1, 0, '7000 - 7999', 7002, 7002, 'R', 'P', 'NT', 0, 1, 0, NULL);
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('7003', '7000 - 7999', 'Drawings', 1, 0, '7000 - 7999', 7003, 7003, 'P', 'P', 'NT', 0, 1, 1, 'Drawings');
INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) VALUES ('7004', '7000 - 7999', 'Share of Profit or Loss for Distribution', 1, 0, '7000 - 7999', 7004, 7004, 'N', 'P', 'NT', 0, 1, 1, 'RetainedEarnings');

-- Posting rules. Group accounts carry the rule their sub-accounts follow:
-- receipts accounts book the other side against the bank account and state
-- the credit side net of tax (D), payments accounts book the other side
-- against the bank account and state the debit side net of tax (C).
-- Accounts that the totals calculation sets itself post to themselves.
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('1000 - 1999', '1000 - 1999', '5001', 'D', 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('1001', '1001', '5001', 'D', 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('1001.1', '1001.1', '5001', 'D', 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('1001.2', '1001.2', '5001', 'D', 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('1002', '1002', '5001', 'D', 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('1003', '1003', '5001', 'D', 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('1004', '1004', '5001', 'D', 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('1005', '1005', '5001', 'D', 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('1100 - 1199', '1100 - 1199', '5001', 'D', 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('2000 - 2999', '2000 - 2999', '5001', 'D', 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('2001', '2001', '5001', 'D', 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('2002', '2002', '5001', 'D', 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('2003', '2003', '5001', 'D', 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('2004', '2004', '5001', 'D', 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('3000', '5001', '3000', 'C', 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('3000.1', '5001', '3000.1', 'C', 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('3000.2', '5001', '3000.2', 'C', 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('3000.3', '5001', '3000.3', 'C', 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('4000 - 4899', '5001', '4000 - 4899', 'C', 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('4001', '5001', '4001', 'C', 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('4002', '5001', '4002', 'C', 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('4003', '5001', '4003', 'C', 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('4003.1', '5001', '4003.1', 'C', 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('4003.2', '5001', '4003.2', 'C', 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('4003.3', '5001', '4003.3', 'C', 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('4004', '5001', '4004', 'C', 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('4005', '5001', '4005', 'C', 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('4006', '5001', '4006', 'C', 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('4007', '5001', '4007', 'C', 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('4008', '5001', '4008', 'C', 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('4009', '5001', '4009', 'C', 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('4010', '5001', '4010', 'C', 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('4011', '5001', '4011', 'C', 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('4012', '5001', '4012', 'C', 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('4013', '5001', '4013', 'C', 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('4014', '5001', '4014', 'C', 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('4015', '5001', '4015', 'C', 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('4016', '5001', '4016', 'C', 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('4017', '5001', '4017', 'C', 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('4018', '5001', '4018', 'C', 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('4019', '5001', '4019', 'C', 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('4020', '5001', '4020', 'C', 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('4021', '5001', '4021', 'C', 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('4900 - 4999', '5001', '4900 - 4999', NULL, 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('4901', '5001', '4901', NULL, 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('4902', '5001', '4902', NULL, 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('4903', '5001', '4903', NULL, 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('4904', '4904', '5001', NULL, 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('4905', '4905', '5001', NULL, 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('4906', '4906', '5001', NULL, 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('5000 - 5499', '5000 - 5499', '5000 - 5499', NULL, 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('5001', '5001', '5001', NULL, 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('5002', '5001', '5002', NULL, 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('5003', '5003', '5001', NULL, 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('5004', '5004', '5004', NULL, 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('5005', '5005', '5005', NULL, 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('5500 - 5999', '5001', '5500 - 5999', 'C', 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('5501', '5001', '5501', 'C', 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('5502', '5001', '5502', 'C', 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('5503', '5001', '5503', 'C', 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('5504', '5001', '5504', 'C', 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('6000 - 6499', '6000 - 6499', '6000 - 6499', NULL, 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('6001', '6001', '6001', NULL, 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('6002', '6002', '6002', NULL, 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('6003', '5001', '6003', NULL, 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('6100 - 6199', '6100 - 6199', '6100 - 6199', NULL, 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('6101', '6101', '6101', NULL, 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('6102', '6102', '6102', NULL, 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('6103', '6103', '6103', NULL, 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('6104', '6104', '6104', NULL, 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('6105', '5001', '6105', NULL, 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('6106', '6106', '5001', NULL, 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('6107', '5001', '6107', NULL, 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('6108', '6108', '5001', NULL, 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('6200 - 6299', '6200 - 6299', '6200 - 6299', NULL, 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('6201', '6201', '6201', NULL, 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('6202', '6202', '6202', NULL, 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('6203', '5001', '6203', NULL, 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('6204', '5001', '6204', NULL, 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('6205', '6205', '5001', NULL, 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('6206', '6206', '5001', NULL, 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('6301', '6301', '6301', NULL, 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('6500 - 6999', '6500 - 6999', '5001', NULL, 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('6501', '6501', '5001', NULL, 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('7000 - 7999', '7000 - 7999', '7000 - 7999', NULL, 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('7001', '7001', '7001', NULL, 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('7002', '7002', '5001', NULL, 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('7003', '5001', '7003', NULL, 1, 1);
INSERT INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) VALUES ('7004', '7004', '7004', NULL, 1, 1);

-- Business activity statement boxes, in the order they are evaluated.
-- Account-list boxes select accounts by code or special role and by tax
-- code. AccountList is recomputed from the selections before every BAS.
INSERT INTO BTaxFormRules ([FormCode], [FieldCode], [Description], [Formula], [AccountList], [NonStandard], [SelectAccounts], [ExceptAccounts], [SelectTaxCode], [UserExceptions]) VALUES ('BAS', 'G1', 'Total sales', '{Account List}', '"1000 - 1999","1001","1001.1","1001.2","1002","1003","1004","1005","1100 - 1199","2000 - 2999","2001","2002","2003"', 0, '"TopLevelIncome","TopLevelOtherIncome"', NULL, '"GST","FRE","EXP","INP"', NULL);
INSERT INTO BTaxFormRules ([FormCode], [FieldCode], [Description], [Formula], [AccountList], [NonStandard], [SelectAccounts], [ExceptAccounts], [SelectTaxCode], [UserExceptions]) VALUES ('BAS', 'G2', 'Export sales', '{Account List}', '"1003"', 0, '"TopLevelIncome","TopLevelOtherIncome"', NULL, '"EXP"', NULL);
INSERT INTO BTaxFormRules ([FormCode], [FieldCode], [Description], [Formula], [AccountList], [NonStandard], [SelectAccounts], [ExceptAccounts], [SelectTaxCode], [UserExceptions]) VALUES ('BAS', 'G3', 'Other GST-free sales', '{Account List}', '"1002","1100 - 1199"', 0, '"TopLevelIncome","TopLevelOtherIncome"', NULL, '"FRE"', NULL);
INSERT INTO BTaxFormRules ([FormCode], [FieldCode], [Description], [Formula], [AccountList], [NonStandard], [SelectAccounts], [ExceptAccounts], [SelectTaxCode], [UserExceptions]) VALUES ('BAS', 'G4', 'Input taxed sales', '{Account List}', '"2001"', 0, '"TopLevelIncome","TopLevelOtherIncome"', NULL, '"INP"', NULL);
INSERT INTO BTaxFormRules ([FormCode], [FieldCode], [Description], [Formula], [AccountList], [NonStandard], [SelectAccounts], [ExceptAccounts], [SelectTaxCode], [UserExceptions]) VALUES ('BAS', 'G10', 'Capital purchases', '{Account List}', '"5500 - 5999","5501","5502","5503","5504"', 0, '"TopLevelNoncurrentAssets"', NULL, '"CAP","GST","FRE","INP"', NULL);
INSERT INTO BTaxFormRules ([FormCode], [FieldCode], [Description], [Formula], [AccountList], [NonStandard], [SelectAccounts], [ExceptAccounts], [SelectTaxCode], [UserExceptions]) VALUES ('BAS', 'G11', 'Non-capital purchases', '{Account List}', '"3000","3000.1","3000.2","3000.3","4000 - 4899","4001","4002","4003","4003.1","4003.2","4003.3","4004","4005","4007","4008","4009","4010","4012","4013","4014","4015","4016","4018","4019"', 0, '"TopLevelCost","TopLevelExpense"', NULL, '"GST","FRE","INP"', NULL);
INSERT INTO BTaxFormRules ([FormCode], [FieldCode], [Description], [Formula], [AccountList], [NonStandard], [SelectAccounts], [ExceptAccounts], [SelectTaxCode], [UserExceptions]) VALUES ('BAS', 'G14', 'Purchases without GST in the price', '{Account List}', '"4004","4010"', 0, '"TopLevelCost","TopLevelExpense","TopLevelNoncurrentAssets"', NULL, '"FRE","INP"', NULL);
INSERT INTO BTaxFormRules ([FormCode], [FieldCode], [Description], [Formula], [AccountList], [NonStandard], [SelectAccounts], [ExceptAccounts], [SelectTaxCode], [UserExceptions]) VALUES ('BAS', 'W1', 'Total salary, wages and other payments', '{Account List}', '"4020","4021"', 0, '"Wages","WagesWithholding"', NULL, '"GST","CAP","FRE","EXP","INP","NT"', NULL);
INSERT INTO BTaxFormRules ([FormCode], [FieldCode], [Description], [Formula], [AccountList], [NonStandard], [SelectAccounts], [ExceptAccounts], [SelectTaxCode], [UserExceptions]) VALUES ('BAS', 'W2', 'Amount withheld from payments shown at W1', '{Account List}', '"6201"', 0, '"ProvisionForPAYG"', NULL, '"GST","CAP","FRE","EXP","INP","NT"', NULL);
INSERT INTO BTaxFormRules ([FormCode], [FieldCode], [Description], [Formula], [AccountList], [NonStandard], [SelectAccounts], [ExceptAccounts], [SelectTaxCode], [UserExceptions]) VALUES ('BAS', 'W4', 'Amount withheld where no ABN is quoted', '{Account List}', '"6202"', 0, '"ProvisionForWithholding"', NULL, '"GST","CAP","FRE","EXP","INP","NT"', NULL);
INSERT INTO BTaxFormRules ([FormCode], [FieldCode], [Description], [Formula], [AccountList], [NonStandard], [SelectAccounts], [ExceptAccounts], [SelectTaxCode], [UserExceptions]) VALUES ('BAS', 'G5', 'G2 + G3 + G4', 'G2 + G3 + G4', NULL, 0, NULL, NULL, NULL, NULL);
INSERT INTO BTaxFormRules ([FormCode], [FieldCode], [Description], [Formula], [AccountList], [NonStandard], [SelectAccounts], [ExceptAccounts], [SelectTaxCode], [UserExceptions]) VALUES ('BAS', 'G6', 'Total sales subject to GST (G1 minus G5)', 'G1 - G5', NULL, 0, NULL, NULL, NULL, NULL);
INSERT INTO BTaxFormRules ([FormCode], [FieldCode], [Description], [Formula], [AccountList], [NonStandard], [SelectAccounts], [ExceptAccounts], [SelectTaxCode], [UserExceptions]) VALUES ('BAS', 'G7', 'Adjustments', '', NULL, 0, NULL, NULL, NULL, NULL);
INSERT INTO BTaxFormRules ([FormCode], [FieldCode], [Description], [Formula], [AccountList], [NonStandard], [SelectAccounts], [ExceptAccounts], [SelectTaxCode], [UserExceptions]) VALUES ('BAS', 'G8', 'Total sales subject to GST after adjustments (G6 + G7)', 'G6 + G7', NULL, 0, NULL, NULL, NULL, NULL);
INSERT INTO BTaxFormRules ([FormCode], [FieldCode], [Description], [Formula], [AccountList], [NonStandard], [SelectAccounts], [ExceptAccounts], [SelectTaxCode], [UserExceptions]) VALUES ('BAS', 'G9', 'GST on sales (G8 divided by eleven)', 'G8 / "11"', NULL, 0, NULL, NULL, NULL, NULL);
INSERT INTO BTaxFormRules ([FormCode], [FieldCode], [Description], [Formula], [AccountList], [NonStandard], [SelectAccounts], [ExceptAccounts], [SelectTaxCode], [UserExceptions]) VALUES ('BAS', 'G12', 'G10 + G11', 'G10 + G11', NULL, 0, NULL, NULL, NULL, NULL);
INSERT INTO BTaxFormRules ([FormCode], [FieldCode], [Description], [Formula], [AccountList], [NonStandard], [SelectAccounts], [ExceptAccounts], [SelectTaxCode], [UserExceptions]) VALUES ('BAS', 'G13', 'Purchases for making input taxed sales', '', NULL, 0, NULL, NULL, NULL, NULL);
INSERT INTO BTaxFormRules ([FormCode], [FieldCode], [Description], [Formula], [AccountList], [NonStandard], [SelectAccounts], [ExceptAccounts], [SelectTaxCode], [UserExceptions]) VALUES ('BAS', 'G15', 'Estimated purchases for private use or not income tax deductible', '', NULL, 0, NULL, NULL, NULL, NULL);
INSERT INTO BTaxFormRules ([FormCode], [FieldCode], [Description], [Formula], [AccountList], [NonStandard], [SelectAccounts], [ExceptAccounts], [SelectTaxCode], [UserExceptions]) VALUES ('BAS', 'G16', 'G13 + G14 + G15', 'G13 + G14 + G15', NULL, 0, NULL, NULL, NULL, NULL);
INSERT INTO BTaxFormRules ([FormCode], [FieldCode], [Description], [Formula], [AccountList], [NonStandard], [SelectAccounts], [ExceptAccounts], [SelectTaxCode], [UserExceptions]) VALUES ('BAS', 'G17', 'Total purchases subject to GST (G12 minus G16)', 'G12 - G16', NULL, 0, NULL, NULL, NULL, NULL);
INSERT INTO BTaxFormRules ([FormCode], [FieldCode], [Description], [Formula], [AccountList], [NonStandard], [SelectAccounts], [ExceptAccounts], [SelectTaxCode], [UserExceptions]) VALUES ('BAS', 'G18', 'Adjustments', '', NULL, 0, NULL, NULL, NULL, NULL);
INSERT INTO BTaxFormRules ([FormCode], [FieldCode], [Description], [Formula], [AccountList], [NonStandard], [SelectAccounts], [ExceptAccounts], [SelectTaxCode], [UserExceptions]) VALUES ('BAS', 'G19', 'Total purchases subject to GST after adjustments (G17 + G18)', 'G17 + G18', NULL, 0, NULL, NULL, NULL, NULL);
INSERT INTO BTaxFormRules ([FormCode], [FieldCode], [Description], [Formula], [AccountList], [NonStandard], [SelectAccounts], [ExceptAccounts], [SelectTaxCode], [UserExceptions]) VALUES ('BAS', 'G20', 'GST on purchases (G19 divided by eleven)', 'G19 / "11"', NULL, 0, NULL, NULL, NULL, NULL);
INSERT INTO BTaxFormRules ([FormCode], [FieldCode], [Description], [Formula], [AccountList], [NonStandard], [SelectAccounts], [ExceptAccounts], [SelectTaxCode], [UserExceptions]) VALUES ('BAS', 'W3', 'Other amounts withheld (excluding any amount shown at W2 or W4)', '', NULL, 0, NULL, NULL, NULL, NULL);
INSERT INTO BTaxFormRules ([FormCode], [FieldCode], [Description], [Formula], [AccountList], [NonStandard], [SelectAccounts], [ExceptAccounts], [SelectTaxCode], [UserExceptions]) VALUES ('BAS', 'W5', 'Total amounts withheld (W2 + W3 + W4)', 'W2 + W3 + W4', NULL, 0, NULL, NULL, NULL, NULL);
INSERT INTO BTaxFormRules ([FormCode], [FieldCode], [Description], [Formula], [AccountList], [NonStandard], [SelectAccounts], [ExceptAccounts], [SelectTaxCode], [UserExceptions]) VALUES ('BAS', '1A', 'GST on sales', 'G9', NULL, 0, NULL, NULL, NULL, NULL);
INSERT INTO BTaxFormRules ([FormCode], [FieldCode], [Description], [Formula], [AccountList], [NonStandard], [SelectAccounts], [ExceptAccounts], [SelectTaxCode], [UserExceptions]) VALUES ('BAS', '1B', 'GST on purchases', 'G20', NULL, 0, NULL, NULL, NULL, NULL);
INSERT INTO BTaxFormRules ([FormCode], [FieldCode], [Description], [Formula], [AccountList], [NonStandard], [SelectAccounts], [ExceptAccounts], [SelectTaxCode], [UserExceptions]) VALUES ('BAS', '3', 'Net GST (1A less 1B)', '1A - 1B', NULL, 1, NULL, NULL, NULL, NULL);
INSERT INTO BTaxFormRules ([FormCode], [FieldCode], [Description], [Formula], [AccountList], [NonStandard], [SelectAccounts], [ExceptAccounts], [SelectTaxCode], [UserExceptions]) VALUES ('BAS', '4', 'PAYG tax withheld', 'W5', NULL, 0, NULL, NULL, NULL, NULL);
INSERT INTO BTaxFormRules ([FormCode], [FieldCode], [Description], [Formula], [AccountList], [NonStandard], [SelectAccounts], [ExceptAccounts], [SelectTaxCode], [UserExceptions]) VALUES ('BAS', 'T1', 'PAYG instalment income', 'G1 - 1A', NULL, 0, NULL, NULL, NULL, NULL);
INSERT INTO BTaxFormRules ([FormCode], [FieldCode], [Description], [Formula], [AccountList], [NonStandard], [SelectAccounts], [ExceptAccounts], [SelectTaxCode], [UserExceptions]) VALUES ('BAS', 'T2', 'Instalment rate (per cent)', '', NULL, 0, NULL, NULL, NULL, NULL);
INSERT INTO BTaxFormRules ([FormCode], [FieldCode], [Description], [Formula], [AccountList], [NonStandard], [SelectAccounts], [ExceptAccounts], [SelectTaxCode], [UserExceptions]) VALUES ('BAS', 'T11', 'T1 x T2', 'T1 * T2 / "100"', NULL, 0, NULL, NULL, NULL, NULL);
INSERT INTO BTaxFormRules ([FormCode], [FieldCode], [Description], [Formula], [AccountList], [NonStandard], [SelectAccounts], [ExceptAccounts], [SelectTaxCode], [UserExceptions]) VALUES ('BAS', '5A', 'PAYG income tax instalment', 'T11', NULL, 0, NULL, NULL, NULL, NULL);
INSERT INTO BTaxFormRules ([FormCode], [FieldCode], [Description], [Formula], [AccountList], [NonStandard], [SelectAccounts], [ExceptAccounts], [SelectTaxCode], [UserExceptions]) VALUES ('BAS', '7', 'Deferred company/fund instalment', '', NULL, 0, NULL, NULL, NULL, NULL);
INSERT INTO BTaxFormRules ([FormCode], [FieldCode], [Description], [Formula], [AccountList], [NonStandard], [SelectAccounts], [ExceptAccounts], [SelectTaxCode], [UserExceptions]) VALUES ('BAS', '8A', 'Total amount you owe the ATO', '1A + 4 + 5A + 7', NULL, 0, NULL, NULL, NULL, NULL);
INSERT INTO BTaxFormRules ([FormCode], [FieldCode], [Description], [Formula], [AccountList], [NonStandard], [SelectAccounts], [ExceptAccounts], [SelectTaxCode], [UserExceptions]) VALUES ('BAS', '8B', 'Total amount the ATO owes you', '1B', NULL, 0, NULL, NULL, NULL, NULL);
INSERT INTO BTaxFormRules ([FormCode], [FieldCode], [Description], [Formula], [AccountList], [NonStandard], [SelectAccounts], [ExceptAccounts], [SelectTaxCode], [UserExceptions]) VALUES ('BAS', '9', 'Payment or refund', '8A - 8B', NULL, 0, NULL, NULL, NULL, NULL);

-- Statement formats of the five banks. Fields are counted from 0 after the
-- line is split at commas, and each pattern is matched from the start of
-- its field without regard to case. The Credit, Debit, PaymentType,
-- PaymentNumber and Description columns name the submatch (from 0) that
-- gives the value. Westpac lines are shifted by the import so that field 0
-- holds the date. Fields names the layout a row reads by the number of
-- fields of its lines: NAB writes two layouts, the older one of 7 fields
-- (whose third is the transaction's reference) and the current one of 9
-- (whose third is the account number, never a payment number).
INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description], [Fields]) VALUES ('anz', '-\$?([0-9][0-9,]*(\.[0-9]+)?)', 1, NULL, 0, NULL, NULL, NULL, 3);
INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description], [Fields]) VALUES ('anz', '\+?\$?([0-9][0-9,]*(\.[0-9]+)?)', 1, 0, NULL, NULL, NULL, NULL, 3);
INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description], [Fields]) VALUES ('anz', '(.*)', 2, NULL, NULL, NULL, NULL, 0, 3);
INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description], [Fields]) VALUES ('anz', '(EFTPOS|VISA DEBIT PURCHASE|PAYMENT TO|PAYMENT FROM|TRANSFER TO|TRANSFER FROM|ANZ INTERNET BANKING BPAY|ANZ INTERNET BANKING FUNDS TFER|BPAY|CHEQUE|DIRECT DEBIT|DIRECT CREDIT|ATM)\s*([0-9]*)', 2, NULL, NULL, 0, 1, NULL, 3);
INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description], [Fields]) VALUES ('cba', '-\$?([0-9][0-9,]*(\.[0-9]+)?)', 1, NULL, 0, NULL, NULL, NULL, 4);
INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description], [Fields]) VALUES ('cba', '\+?\$?([0-9][0-9,]*(\.[0-9]+)?)', 1, 0, NULL, NULL, NULL, NULL, 4);
INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description], [Fields]) VALUES ('cba', '(.*)', 2, NULL, NULL, NULL, NULL, 0, 4);
INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description], [Fields]) VALUES ('cba', '(Direct Debit|Direct Credit|Transfer to|Transfer from|Cheque|EFTPOS|BPAY|Wdl ATM|Visa Purchase|Debit Card Purchase)\s*([0-9]*)', 2, NULL, NULL, 0, 1, NULL, 4);
INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description], [Fields]) VALUES ('nab', '-\$?([0-9][0-9,]*(\.[0-9]+)?)', 1, NULL, 0, NULL, NULL, NULL, 7);
INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description], [Fields]) VALUES ('nab', '\+?\$?([0-9][0-9,]*(\.[0-9]+)?)', 1, 0, NULL, NULL, NULL, NULL, 7);
INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description], [Fields]) VALUES ('nab', '([0-9]{1,8})$', 2, NULL, NULL, NULL, 0, NULL, 7);
INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description], [Fields]) VALUES ('nab', '(?:CHEQUE\s*)?([0-9]{1,8})$', 5, NULL, NULL, NULL, 0, NULL, 7);
INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description], [Fields]) VALUES ('nab', '(.+)', 4, NULL, NULL, 0, NULL, NULL, 7);
INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description], [Fields]) VALUES ('nab', '(.*)', 5, NULL, NULL, NULL, NULL, 0, 7);
INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description], [Fields]) VALUES ('nab', '-\$?([0-9][0-9,]*(\.[0-9]+)?)', 1, NULL, 0, NULL, NULL, NULL, 9);
INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description], [Fields]) VALUES ('nab', '\+?\$?([0-9][0-9,]*(\.[0-9]+)?)', 1, 0, NULL, NULL, NULL, NULL, 9);
INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description], [Fields]) VALUES ('nab', '(?:CHEQUE\s*)?([0-9]{1,8})$', 5, NULL, NULL, NULL, 0, NULL, 9);
INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description], [Fields]) VALUES ('nab', '(.+)', 4, NULL, NULL, 0, NULL, NULL, 9);
INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description], [Fields]) VALUES ('nab', '(.*)', 5, NULL, NULL, NULL, NULL, 0, 9);
INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description], [Fields]) VALUES ('stg', '-?\$?([0-9][0-9,]*(\.[0-9]+)?)', 2, NULL, 0, NULL, NULL, NULL, 5);
INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description], [Fields]) VALUES ('stg', '\+?\$?([0-9][0-9,]*(\.[0-9]+)?)', 3, 0, NULL, NULL, NULL, NULL, 5);
INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description], [Fields]) VALUES ('stg', '(.*)', 1, NULL, NULL, NULL, NULL, 0, 5);
INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description], [Fields]) VALUES ('stg', '(EFTPOS|VISA PURCHASE|BPAY|CHEQUE|DIRECT DEBIT|DIRECT CREDIT|INTERNET TRANSFER|TRANSFER|ATM)\s*([0-9]*)', 1, NULL, NULL, 0, 1, NULL, 5);
INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description], [Fields]) VALUES ('wpa', '-?\$?([0-9][0-9,]*(\.[0-9]+)?)', 3, NULL, 0, NULL, NULL, NULL, 8);
INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description], [Fields]) VALUES ('wpa', '\+?\$?([0-9][0-9,]*(\.[0-9]+)?)', 4, 0, NULL, NULL, NULL, NULL, 8);
INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description], [Fields]) VALUES ('wpa', '(.*)', 2, NULL, NULL, NULL, NULL, 0, 8);
INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description], [Fields]) VALUES ('wpa', '([A-Za-z]+)', 6, NULL, NULL, 0, NULL, NULL, 8);
INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description], [Fields]) VALUES ('wpa', '([0-9]+)', 7, NULL, NULL, NULL, 0, NULL, 8);

-- The cashbook's step-by-step guides.
INSERT INTO UWizards ([FormName], [Name], [Description]) VALUES ('frmTransactions', 'Entering a payment', 'Enter a payment');
INSERT INTO UWizards ([FormName], [Name], [Description]) VALUES ('frmTransactions', 'Entering a receipt', 'Enter a receipt');
INSERT INTO UWizards ([FormName], [Name], [Description]) VALUES ('frmTransactions', 'Splitting a transaction', 'Split a payment or receipt over several accounts');
INSERT INTO UWizards ([FormName], [Name], [Description]) VALUES ('frmTransactions', 'Reconciling a row', 'Mark a row as on the bank statement');
INSERT INTO UWizardSteps ([Name], [step], [Body], [Video]) VALUES ('Entering a payment', 1, 'Under View at the top right choose Payments, then pick the month and the year of the payment in the two lists at the top left.', NULL);
INSERT INTO UWizardSteps ([Name], [step], [Body], [Video]) VALUES ('Entering a payment', 2, 'Press Add (Alt + A). A new row opens at the bottom of the grid with a date in the month on view, the payment type Cheque and the next cheque number as its reference.', NULL);
INSERT INTO UWizardSteps ([Name], [step], [Body], [Video]) VALUES ('Entering a payment', 3, 'Type the date as dd/mm/yyyy, or as eight figures such as 15032024. A date outside the current accounting period asks whether to go on.', NULL);
INSERT INTO UWizardSteps ([Name], [step], [Body], [Video]) VALUES ('Entering a payment', 4, 'Change the payment type and the reference when the payment was not made by cheque, then type the payee.', NULL);
INSERT INTO UWizardSteps ([Name], [step], [Body], [Video]) VALUES ('Entering a payment', 5, 'Type the account the money was spent on and the amount including tax.', NULL);
INSERT INTO UWizardSteps ([Name], [step], [Body], [Video]) VALUES ('Entering a payment', 6, 'Press Enter past the last cell or click another row: the payment is checked and saved. A message lists anything missing; press Retry to correct it or Cancel to drop the row.', NULL);
INSERT INTO UWizardSteps ([Name], [step], [Body], [Video]) VALUES ('Entering a receipt', 1, 'Under View at the top right choose Receipts, then pick the month and the year of the receipt in the two lists at the top left.', NULL);
INSERT INTO UWizardSteps ([Name], [step], [Body], [Video]) VALUES ('Entering a receipt', 2, 'Press Add (Alt + A). A new row opens at the bottom of the grid with a date in the month on view and the description Bank.', NULL);
INSERT INTO UWizardSteps ([Name], [step], [Body], [Video]) VALUES ('Entering a receipt', 3, 'Type the date, a description of the receipt, the account the money came from and the amount including tax.', NULL);
INSERT INTO UWizardSteps ([Name], [step], [Body], [Video]) VALUES ('Entering a receipt', 4, 'Press Enter past the last cell or click another row: the receipt is checked and saved.', NULL);
INSERT INTO UWizardSteps ([Name], [step], [Body], [Video]) VALUES ('Splitting a transaction', 1, 'Enter and save the payment or receipt with its full amount, then click it so that it is the current row.', NULL);
INSERT INTO UWizardSteps ([Name], [step], [Body], [Video]) VALUES ('Splitting a transaction', 2, 'Press the button with the two arrows pointing right (Alt + RightArrow). A grid of sub-details opens below for the lines of the row.', NULL);
INSERT INTO UWizardSteps ([Name], [step], [Body], [Video]) VALUES ('Splitting a transaction', 3, 'Add one line per account with Add, typing the account and the part of the amount that belongs to it; each line takes the date, payee and reference of the row.', NULL);
INSERT INTO UWizardSteps ([Name], [step], [Body], [Video]) VALUES ('Splitting a transaction', 4, 'Press the button with the two arrows pointing left (Alt + LeftArrow) to return to the month. The lines must add up to the amount of the row.', NULL);
INSERT INTO UWizardSteps ([Name], [step], [Body], [Video]) VALUES ('Reconciling a row', 1, 'Pick the month of the bank statement and choose Payments or Receipts under View.', NULL);
INSERT INTO UWizardSteps ([Name], [step], [Body], [Video]) VALUES ('Reconciling a row', 2, 'Click the Rec cell of the row that appears on the statement and press its drop-down button.', NULL);
INSERT INTO UWizardSteps ([Name], [step], [Body], [Video]) VALUES ('Reconciling a row', 3, 'Tick the row as reconciled and type the date it shows on the bank statement, then confirm. The Rec column shows R.', NULL);
INSERT INTO UWizardSteps ([Name], [step], [Body], [Video]) VALUES ('Reconciling a row', 4, 'A split row passes its reconciliation on to all of its lines when it is saved.', NULL);

-- The books' stamp has its one row: a file cleared of every row gets it back (its closings kept
-- for the next process are taken only under it).
INSERT INTO UBooksStamp ([Stamp]) SELECT 0 WHERE NOT EXISTS (SELECT 1 FROM UBooksStamp);
