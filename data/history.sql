-- The upgrade scripts: one statement per row, run in (VersionRevision, Sequence) order on data
-- files whose stored revision is lower.
CREATE TABLE History (
    VersionMajor INTEGER NOT NULL,
    VersionMinor INTEGER NOT NULL,
    VersionRevision INTEGER NOT NULL,
    Sequence INTEGER NOT NULL,
    Script TEXT NOT NULL,
    PRIMARY KEY (VersionRevision, Sequence)
);

-- 1.0 revision 101: indexes for the cashbook's month view (top rows of one kind in one month)
-- and for its account filter (rows without children of one account in one month).
INSERT INTO History (VersionMajor, VersionMinor, VersionRevision, Sequence, Script) VALUES
    (1, 0, 101, 1, 'CREATE INDEX IF NOT EXISTS BTransactions_Month ON BTransactions ([ParentNumber], [Payment], [SortDate])'),
    (1, 0, 101, 2, 'CREATE INDEX IF NOT EXISTS BTransactions_AccountMonth ON BTransactions ([HasChildren], [Account], [SortDate])');

-- 1.0 revision 102: the cashbook's indexes rebuilt around its readers: the month view, account
-- amounts and totals, the record search and the exports. Indexes that no reader needs, or that
-- led the planner into reading most of the table (HasChildren first), are dropped.
INSERT INTO History (VersionMajor, VersionMinor, VersionRevision, Sequence, Script) VALUES
    (1, 0, 102, 1, 'DROP INDEX IF EXISTS BTransactions_SortDate'),
    (1, 0, 102, 2, 'DROP INDEX IF EXISTS BTransactions_ParentNumber'),
    (1, 0, 102, 3, 'DROP INDEX IF EXISTS BTransactions_Account'),
    (1, 0, 102, 4, 'DROP INDEX IF EXISTS BTransactions_Reference'),
    (1, 0, 102, 5, 'DROP INDEX IF EXISTS BTransactions_DepreciationNumber'),
    (1, 0, 102, 6, 'DROP INDEX IF EXISTS BTransactions_BankedDate'),
    (1, 0, 102, 7, 'DROP INDEX IF EXISTS BTransactions_Details'),
    (1, 0, 102, 8, 'DROP INDEX IF EXISTS BTransactions_AccountMonth'),
    (1, 0, 102, 9, 'DROP INDEX IF EXISTS BTransactions_ReconciledDate'),
    (1, 0, 102, 10, 'CREATE INDEX IF NOT EXISTS BTransactions_Month ON BTransactions ([ParentNumber], [Payment], [SortDate])'),
    (1, 0, 102, 11, 'CREATE INDEX IF NOT EXISTS BTransactions_AccountSortDate ON BTransactions ([Account], [SortDate])'),
    (1, 0, 102, 12, 'CREATE INDEX IF NOT EXISTS BTransactions_TopDate ON BTransactions ([ParentNumber], [Date])'),
    (1, 0, 102, 13, 'CREATE INDEX IF NOT EXISTS BTransactions_AccountDate ON BTransactions ([Account], [HasChildren], [Accrued], [Date], [AmountMultiplier], [Amount], [ReferenceCode], [Number], [Reconciled], [ReconciledDate])'),
    (1, 0, 102, 14, 'CREATE INDEX IF NOT EXISTS BTransactions_Date ON BTransactions ([Date])'),
    (1, 0, 102, 15, 'CREATE INDEX IF NOT EXISTS BTransactions_ReconciledDate ON BTransactions ([ReconciledDate]) WHERE ReconciledDate IS NOT NULL'),
    (1, 0, 102, 16, 'CREATE INDEX IF NOT EXISTS BTransactions_Assets ON BTransactions ([DepreciationNumber], [Depreciation], [Payment], [Number], [Account], [Amount]) WHERE [Depreciation] <> 0'),
    (1, 0, 102, 17, 'CREATE INDEX IF NOT EXISTS BTransactions_Accruals ON BTransactions ([Account], [HasChildren], [AccruedTo], [AccruedFrom], [AccruedDaily], [AmountMultiplier], [Accrued]) WHERE [Accrued] <> 0 AND [HasChildren] = 0');

-- 1.0 revision 103: each account's invoice lines by date, with the columns the account totals read.
INSERT INTO History (VersionMajor, VersionMinor, VersionRevision, Sequence, Script) VALUES
    (1, 0, 103, 1, 'CREATE INDEX IF NOT EXISTS DInvoiceLines_AccountDate ON DInvoiceLines ([Account], [Date], [StillDue], [TotalDue], [Tax])'),
    (1, 0, 103, 2, 'CREATE INDEX IF NOT EXISTS CInvoiceLines_AccountDate ON CInvoiceLines ([Account], [Date], [StillDue], [TotalDue], [Tax])');

-- 1.0 revision 104: the cashbook's step-by-step guides.
INSERT INTO History (VersionMajor, VersionMinor, VersionRevision, Sequence, Script) VALUES
    (1, 0, 104, 1, 'INSERT OR IGNORE INTO UWizards ([FormName], [Name], [Description]) VALUES (''frmTransactions'', ''Entering a payment'', ''Enter a payment''), (''frmTransactions'', ''Entering a receipt'', ''Enter a receipt''), (''frmTransactions'', ''Splitting a transaction'', ''Split a payment or receipt over several accounts''), (''frmTransactions'', ''Reconciling a row'', ''Mark a row as on the bank statement'')'),
    (1, 0, 104, 2, 'INSERT OR IGNORE INTO UWizardSteps ([Name], [step], [Body], [Video]) VALUES (''Entering a payment'', 1, ''Under View at the top right choose Payments, then pick the month and the year of the payment in the two lists at the top left.'', NULL), (''Entering a payment'', 2, ''Press Add (Alt + A). A new row opens at the bottom of the grid with a date in the month on view, the payment type Cheque and the next cheque number as its reference.'', NULL), (''Entering a payment'', 3, ''Type the date as dd/mm/yyyy, or as eight figures such as 15032024. A date outside the current accounting period asks whether to go on.'', NULL), (''Entering a payment'', 4, ''Change the payment type and the reference when the payment was not made by cheque, then type the payee.'', NULL), (''Entering a payment'', 5, ''Type the account the money was spent on and the amount including tax.'', NULL), (''Entering a payment'', 6, ''Press Enter past the last cell or click another row: the payment is checked and saved. A message lists anything missing; press Retry to correct it or Cancel to drop the row.'', NULL), (''Entering a receipt'', 1, ''Under View at the top right choose Receipts, then pick the month and the year of the receipt in the two lists at the top left.'', NULL), (''Entering a receipt'', 2, ''Press Add (Alt + A). A new row opens at the bottom of the grid with a date in the month on view and the description Bank.'', NULL), (''Entering a receipt'', 3, ''Type the date, a description of the receipt, the account the money came from and the amount including tax.'', NULL), (''Entering a receipt'', 4, ''Press Enter past the last cell or click another row: the receipt is checked and saved.'', NULL), (''Splitting a transaction'', 1, ''Enter and save the payment or receipt with its full amount, then click it so that it is the current row.'', NULL), (''Splitting a transaction'', 2, ''Press the button with the two arrows pointing right (Alt + RightArrow). A grid of sub-details opens below for the lines of the row.'', NULL), (''Splitting a transaction'', 3, ''Add one line per account with Add, typing the account and the part of the amount that belongs to it; each line takes the date, payee and reference of the row.'', NULL), (''Splitting a transaction'', 4, ''Press the button with the two arrows pointing left (Alt + LeftArrow) to return to the month. The lines must add up to the amount of the row.'', NULL), (''Reconciling a row'', 1, ''Pick the month of the bank statement and choose Payments or Receipts under View.'', NULL), (''Reconciling a row'', 2, ''Click the Rec cell of the row that appears on the statement and press its drop-down button.'', NULL), (''Reconciling a row'', 3, ''Tick the row as reconciled and type the date it shows on the bank statement, then confirm. The Rec column shows R.'', NULL), (''Reconciling a row'', 4, ''A split row passes its reconciliation on to all of its lines when it is saved.'', NULL)');

-- 1.0 revision 105: the references of cheque payments by their value.
INSERT INTO History (VersionMajor, VersionMinor, VersionRevision, Sequence, Script) VALUES
    (1, 0, 105, 1, 'CREATE INDEX IF NOT EXISTS BTransactions_Cheques ON BTransactions (CAST([PaymentNumber] AS REAL)) WHERE [PaymentType] = ''Cheque'' AND [Payment] <> 0');

-- 1.0 revision 106: the accounts of the statements' cash timing: what is paid but not yet expensed,
-- received but not yet earned, and the superannuation of a wages payment still owed.
INSERT INTO History (VersionMajor, VersionMinor, VersionRevision, Sequence, Script) VALUES
    (1, 0, 106, 1, 'INSERT OR IGNORE INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) SELECT ''5005'', ''5000 - 5499'', ''Prepayments'', 1, 0, ''5000 - 5499'', 5005, 5005, ''N'', ''A'', ''NT'', 0, 1, 1, ''Prepayments'' WHERE NOT EXISTS (SELECT 1 FROM BAccounts WHERE SpecialRole = ''Prepayments'') AND EXISTS (SELECT 1 FROM BAccounts WHERE Account = ''5000 - 5499'')'),
    (1, 0, 106, 2, 'INSERT OR IGNORE INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) SELECT ''6002'', ''6000 - 6499'', ''Income received in advance'', 1, 0, ''6000 - 6499'', 6002, 6002, ''N'', ''L'', ''NT'', 0, 1, 1, ''IncomeInAdvance'' WHERE NOT EXISTS (SELECT 1 FROM BAccounts WHERE SpecialRole = ''IncomeInAdvance'') AND EXISTS (SELECT 1 FROM BAccounts WHERE Account = ''6000 - 6499'')'),
    (1, 0, 106, 3, 'INSERT OR IGNORE INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) SELECT ''6003'', ''6000 - 6499'', ''Superannuation payable'', 1, 0, ''6000 - 6499'', 6003, 6003, ''P'', ''L'', ''NT'', 0, 1, 1, ''SuperannuationPayable'' WHERE NOT EXISTS (SELECT 1 FROM BAccounts WHERE SpecialRole = ''SuperannuationPayable'') AND EXISTS (SELECT 1 FROM BAccounts WHERE Account = ''6000 - 6499'')'),
    (1, 0, 106, 4, 'INSERT OR IGNORE INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) SELECT Account, Account, Account, NULL, 1, 1 FROM BAccounts WHERE SpecialRole IN (''Prepayments'', ''IncomeInAdvance'')'),
    (1, 0, 106, 5, 'INSERT OR IGNORE INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) SELECT a.Account, b.Account, a.Account, NULL, 1, 1 FROM BAccounts AS a, (SELECT Account FROM BAccounts WHERE SpecialRole = ''CashAtBank'' LIMIT 1) AS b WHERE a.SpecialRole = ''SuperannuationPayable''');

-- 1.0 revision 109: the statement formats of the five banks read amounts with thousands separators
-- (a quoted "-1,234.56" whole), and the debit columns of St George and Westpac with or without
-- a minus sign.
INSERT INTO History (VersionMajor, VersionMinor, VersionRevision, Sequence, Script) VALUES
    (1, 0, 109, 1, 'DELETE FROM XBankStatementFormats WHERE [BankVersion] IN (''anz'', ''cba'', ''nab'', ''stg'', ''wpa'')'),
    (1, 0, 109, 2, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description]) VALUES (''anz'', ''"?-\$?([0-9][0-9,]*(\.[0-9]+)?)'', 1, NULL, 0, NULL, NULL, NULL)'),
    (1, 0, 109, 3, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description]) VALUES (''anz'', ''"?\+?\$?([0-9][0-9,]*(\.[0-9]+)?)'', 1, 0, NULL, NULL, NULL, NULL)'),
    (1, 0, 109, 4, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description]) VALUES (''anz'', ''"?([^"]*)'', 2, NULL, NULL, NULL, NULL, 0)'),
    (1, 0, 109, 5, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description]) VALUES (''anz'', ''"?(EFTPOS|VISA DEBIT PURCHASE|PAYMENT TO|PAYMENT FROM|TRANSFER TO|TRANSFER FROM|ANZ INTERNET BANKING BPAY|ANZ INTERNET BANKING FUNDS TFER|BPAY|CHEQUE|DIRECT DEBIT|DIRECT CREDIT|ATM)\s*([0-9]*)'', 2, NULL, NULL, 0, 1, NULL)'),
    (1, 0, 109, 6, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description]) VALUES (''cba'', ''"?-\$?([0-9][0-9,]*(\.[0-9]+)?)'', 1, NULL, 0, NULL, NULL, NULL)'),
    (1, 0, 109, 7, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description]) VALUES (''cba'', ''"?\+?\$?([0-9][0-9,]*(\.[0-9]+)?)'', 1, 0, NULL, NULL, NULL, NULL)'),
    (1, 0, 109, 8, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description]) VALUES (''cba'', ''"?([^"]*)'', 2, NULL, NULL, NULL, NULL, 0)'),
    (1, 0, 109, 9, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description]) VALUES (''cba'', ''"?(Direct Debit|Direct Credit|Transfer to|Transfer from|Cheque|EFTPOS|BPAY|Wdl ATM|Visa Purchase|Debit Card Purchase)\s*([0-9]*)'', 2, NULL, NULL, 0, 1, NULL)'),
    (1, 0, 109, 10, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description]) VALUES (''nab'', ''"?-\$?([0-9][0-9,]*(\.[0-9]+)?)'', 1, NULL, 0, NULL, NULL, NULL)'),
    (1, 0, 109, 11, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description]) VALUES (''nab'', ''"?\+?\$?([0-9][0-9,]*(\.[0-9]+)?)'', 1, 0, NULL, NULL, NULL, NULL)'),
    (1, 0, 109, 12, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description]) VALUES (''nab'', ''"?([0-9]{1,8})"?$'', 2, NULL, NULL, NULL, 0, NULL)'),
    (1, 0, 109, 13, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description]) VALUES (''nab'', ''"?([^"]+)'', 4, NULL, NULL, 0, NULL, NULL)'),
    (1, 0, 109, 14, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description]) VALUES (''nab'', ''"?([^"]*)'', 5, NULL, NULL, NULL, NULL, 0)'),
    (1, 0, 109, 15, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description]) VALUES (''stg'', ''"?-?\$?([0-9][0-9,]*(\.[0-9]+)?)'', 2, NULL, 0, NULL, NULL, NULL)'),
    (1, 0, 109, 16, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description]) VALUES (''stg'', ''"?\+?\$?([0-9][0-9,]*(\.[0-9]+)?)'', 3, 0, NULL, NULL, NULL, NULL)'),
    (1, 0, 109, 17, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description]) VALUES (''stg'', ''"?([^"]*)'', 1, NULL, NULL, NULL, NULL, 0)'),
    (1, 0, 109, 18, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description]) VALUES (''stg'', ''"?(EFTPOS|VISA PURCHASE|BPAY|CHEQUE|DIRECT DEBIT|DIRECT CREDIT|INTERNET TRANSFER|TRANSFER|ATM)\s*([0-9]*)'', 1, NULL, NULL, 0, 1, NULL)'),
    (1, 0, 109, 19, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description]) VALUES (''wpa'', ''"?-?\$?([0-9][0-9,]*(\.[0-9]+)?)'', 3, NULL, 0, NULL, NULL, NULL)'),
    (1, 0, 109, 20, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description]) VALUES (''wpa'', ''"?\+?\$?([0-9][0-9,]*(\.[0-9]+)?)'', 4, 0, NULL, NULL, NULL, NULL)'),
    (1, 0, 109, 21, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description]) VALUES (''wpa'', ''"?([^"]*)'', 2, NULL, NULL, NULL, NULL, 0)'),
    (1, 0, 109, 22, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description]) VALUES (''wpa'', ''"?([A-Za-z]+)'', 6, NULL, NULL, 0, NULL, NULL)'),
    (1, 0, 109, 23, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description]) VALUES (''wpa'', ''"?([0-9]+)'', 7, NULL, NULL, NULL, 0, NULL)');

-- 1.0 revision 110: the cashbook's rows by amount and kind, where the bank statement upload (and an
-- invoice payment) looks for rows like the one being entered.
INSERT INTO History (VersionMajor, VersionMinor, VersionRevision, Sequence, Script) VALUES
    (1, 0, 110, 1, 'CREATE INDEX IF NOT EXISTS BTransactions_Similar ON BTransactions ([Amount], [Payment])');

-- 1.0 revision 111: the day book's rows of one day (QDaybook), looked up when a day sheet is made.
INSERT INTO History (VersionMajor, VersionMinor, VersionRevision, Sequence, Script) VALUES
    (1, 0, 111, 1, 'CREATE INDEX IF NOT EXISTS BTransactions_BankedDay ON BTransactions (date([BankedDate])) WHERE [BankedDate] IS NOT NULL'),
    (1, 0, 111, 2, 'CREATE INDEX IF NOT EXISTS BTransactions_ChequeDay ON BTransactions (date([Date])) WHERE [PaymentType] = ''Cheque''');

-- 1.0 revision 114: the rows a banking of the cash drawer may still take.
INSERT INTO History (VersionMajor, VersionMinor, VersionRevision, Sequence, Script) VALUES
    (1, 0, 114, 1, 'CREATE INDEX IF NOT EXISTS BTransactions_Unbanked ON BTransactions ([PaymentType]) WHERE [BankedCashDraw] = 0 AND ([CashDraw] <> 0 OR [ReferenceCode] = ''DINV'')');

-- 1.0 revision 115: the cashbook rows that name the record they came from (a loan's rows, removed with it).
INSERT INTO History (VersionMajor, VersionMinor, VersionRevision, Sequence, Script) VALUES
    (1, 0, 115, 1, 'CREATE INDEX IF NOT EXISTS BTransactions_Reference ON BTransactions ([ReferenceNumber], [ReferenceCode])');

-- 1.0 revision 119: the cashbook rows that have lines, walked by the login's orphan sweep.
INSERT INTO History (VersionMajor, VersionMinor, VersionRevision, Sequence, Script) VALUES
    (1, 0, 119, 1, 'CREATE INDEX IF NOT EXISTS BTransactions_Parents ON BTransactions ([Number], [HasChildren]) WHERE [HasChildren] <> 0');

-- 1.0 revision 120: the top rows by date hold the record search's columns, so that a search by
-- payee reads the index alone, newest first.
INSERT INTO History (VersionMajor, VersionMinor, VersionRevision, Sequence, Script) VALUES
    (1, 0, 120, 1, 'DROP INDEX IF EXISTS BTransactions_TopDate'),
    (1, 0, 120, 2, 'CREATE INDEX IF NOT EXISTS BTransactions_TopDate ON BTransactions ([ParentNumber], [Date], [Number], [Payment], [Amount], [Details])');

-- 1.0 revision 121: each account's cashbook total by month, kept current by triggers on the
-- cashbook, from which the audit row's new total is added up; every month of the rows already
-- written is left to be summed by its first reader.
INSERT INTO History (VersionMajor, VersionMinor, VersionRevision, Sequence, Script) VALUES
    (1, 0, 121, 1, 'CREATE TABLE IF NOT EXISTS BAccountMonths ( [Account] TEXT(50) COLLATE NOCASE NOT NULL, [Month] TEXT NOT NULL, [Amount] DOUBLE, PRIMARY KEY ([Account], [Month]) )'),
    (1, 0, 121, 2, 'CREATE TRIGGER IF NOT EXISTS BTransactions_MonthAdded AFTER INSERT ON BTransactions WHEN NEW.[Account] IS NOT NULL AND typeof(NEW.[Date]) = ''text'' BEGIN INSERT INTO BAccountMonths ([Account], [Month]) VALUES (NEW.[Account], substr(NEW.[Date], 1, 7)) ON CONFLICT DO UPDATE SET [Amount] = NULL; END'),
    (1, 0, 121, 3, 'CREATE TRIGGER IF NOT EXISTS BTransactions_MonthRemoved AFTER DELETE ON BTransactions WHEN OLD.[Account] IS NOT NULL AND typeof(OLD.[Date]) = ''text'' BEGIN INSERT INTO BAccountMonths ([Account], [Month]) VALUES (OLD.[Account], substr(OLD.[Date], 1, 7)) ON CONFLICT DO UPDATE SET [Amount] = NULL; END'),
    (1, 0, 121, 4, 'CREATE TRIGGER IF NOT EXISTS BTransactions_MonthChanged AFTER UPDATE OF [Account], [Date], [Amount], [HasChildren], [Accrued] ON BTransactions BEGIN INSERT INTO BAccountMonths ([Account], [Month]) SELECT OLD.[Account], substr(OLD.[Date], 1, 7) WHERE OLD.[Account] IS NOT NULL AND typeof(OLD.[Date]) = ''text'' ON CONFLICT DO UPDATE SET [Amount] = NULL; INSERT INTO BAccountMonths ([Account], [Month]) SELECT NEW.[Account], substr(NEW.[Date], 1, 7) WHERE NEW.[Account] IS NOT NULL AND typeof(NEW.[Date]) = ''text'' ON CONFLICT DO UPDATE SET [Amount] = NULL; END'),
    (1, 0, 121, 5, 'INSERT OR IGNORE INTO BAccountMonths ([Account], [Month]) SELECT DISTINCT [Account], substr([Date], 1, 7) FROM BTransactions WHERE [Account] IS NOT NULL AND typeof([Date]) = ''text''');

-- 1.0 revision 124: the parent numbers cashbook lines may name without their parent row, kept by
-- triggers on the cashbook, so that the login's orphan sweep looks only at these; the numbers the
-- rows already written leave without their parent are the first.
INSERT INTO History (VersionMajor, VersionMinor, VersionRevision, Sequence, Script) VALUES
    (1, 0, 124, 1, 'CREATE TABLE IF NOT EXISTS BParentChecks ( [ParentNumber] LONG NOT NULL PRIMARY KEY )'),
    (1, 0, 124, 2, 'CREATE TRIGGER IF NOT EXISTS BTransactions_LinesAdded AFTER INSERT ON BTransactions BEGIN DELETE FROM BParentChecks WHERE [ParentNumber] = NEW.[Number]; INSERT OR IGNORE INTO BParentChecks ([ParentNumber]) SELECT NEW.[ParentNumber] WHERE NEW.[ParentNumber] <> 0 AND NOT EXISTS (SELECT 1 FROM BTransactions WHERE [Number] = NEW.[ParentNumber]); END'),
    (1, 0, 124, 3, 'CREATE TRIGGER IF NOT EXISTS BTransactions_LinesRemoved AFTER DELETE ON BTransactions BEGIN DELETE FROM BParentChecks WHERE [ParentNumber] = OLD.[ParentNumber] AND NOT EXISTS (SELECT 1 FROM BTransactions WHERE [ParentNumber] = OLD.[ParentNumber]); INSERT OR IGNORE INTO BParentChecks ([ParentNumber]) SELECT OLD.[Number] WHERE OLD.[Number] <> 0 AND EXISTS (SELECT 1 FROM BTransactions WHERE [ParentNumber] = OLD.[Number]); END'),
    (1, 0, 124, 4, 'CREATE TRIGGER IF NOT EXISTS BTransactions_LinesMoved AFTER UPDATE OF [Number], [ParentNumber] ON BTransactions BEGIN DELETE FROM BParentChecks WHERE [ParentNumber] = NEW.[Number]; DELETE FROM BParentChecks WHERE [ParentNumber] = OLD.[ParentNumber] AND NOT EXISTS (SELECT 1 FROM BTransactions WHERE [ParentNumber] = OLD.[ParentNumber]); INSERT OR IGNORE INTO BParentChecks ([ParentNumber]) SELECT OLD.[Number] WHERE OLD.[Number] <> 0 AND NOT EXISTS (SELECT 1 FROM BTransactions WHERE [Number] = OLD.[Number]) AND EXISTS (SELECT 1 FROM BTransactions WHERE [ParentNumber] = OLD.[Number]); INSERT OR IGNORE INTO BParentChecks ([ParentNumber]) SELECT NEW.[ParentNumber] WHERE NEW.[ParentNumber] <> 0 AND NOT EXISTS (SELECT 1 FROM BTransactions WHERE [Number] = NEW.[ParentNumber]); END'),
    (1, 0, 124, 5, 'INSERT OR IGNORE INTO BParentChecks ([ParentNumber]) SELECT o.n FROM (SELECT n FROM (SELECT ParentNumber AS n FROM BTransactions WHERE ParentNumber > 0 EXCEPT SELECT [Number] FROM BTransactions WHERE HasChildren <> 0 ORDER BY 1) UNION ALL SELECT ParentNumber FROM BTransactions WHERE ParentNumber < 0) AS o WHERE NOT EXISTS (SELECT 1 FROM BTransactions AS p WHERE p.[Number] = o.n)');

-- 1.0 revision 125: the audit rows by time, so that the audit trail of a run of days is read in
-- its order rather than sorted whole first.
INSERT INTO History (VersionMajor, VersionMinor, VersionRevision, Sequence, Script) VALUES
    (1, 0, 125, 1, 'CREATE INDEX IF NOT EXISTS UAudit_Time ON UAudit ([AuditTime], [AuditNumber])');

-- 1.0 revision 128: the accrued rows by the later of their date and their accrual's end, and the
-- superannuation lines and reversed lines by date, so that the account totals' cash timing reads
-- the rows of its year only.
INSERT INTO History (VersionMajor, VersionMinor, VersionRevision, Sequence, Script) VALUES
    (1, 0, 128, 1, 'CREATE INDEX IF NOT EXISTS BTransactions_AccruedUntil ON BTransactions (max(COALESCE([AccruedTo], ''''), COALESCE([Date], ''''))) WHERE [Accrued] <> 0 AND [HasChildren] = 0'),
    (1, 0, 128, 2, 'CREATE INDEX IF NOT EXISTS BTransactions_Super ON BTransactions ([Date]) WHERE ([ReferenceCode] = ''SUPER'' OR [ReferenceCode] = ''REV'') AND [ParentNumber] <> 0');

-- 1.0 revision 129: a loan's rows in the direction its money moves. The drawdown is money in
-- (multiplier 1, crediting the loan account) and a repayment's principal line money out, as its
-- parent and interest line are (multiplier -1, debiting the loan account); the rows that reverse
-- them take the reversed row's multiplier again.
INSERT INTO History (VersionMajor, VersionMinor, VersionRevision, Sequence, Script) VALUES
    (1, 0, 129, 1, 'UPDATE BTransactions SET [AmountMultiplier] = 1 WHERE [ReferenceCode] = ''LOAN'' AND [Payment] = 0 AND [AmountMultiplier] <> 1'),
    (1, 0, 129, 2, 'UPDATE BTransactions SET [AmountMultiplier] = -1 WHERE [ReferenceCode] = ''LOANPMT'' AND [Payment] <> 0 AND [AmountMultiplier] <> -1'),
    (1, 0, 129, 3, 'UPDATE BTransactions SET [AmountMultiplier] = (SELECT o.[AmountMultiplier] FROM BTransactions AS o WHERE o.[Number] = BTransactions.[ReferenceNumber]) WHERE [ReferenceCode] = ''REV'' AND [ReferenceNumber] IN (SELECT [Number] FROM BTransactions WHERE [ReferenceCode] IN (''LOAN'', ''LOANPMT''))');

-- 1.0 revision 130: loan lines, scheduled instalments and the rows and allocations posted from
-- them in whole cents. Each loan line's principal and interest are rounded to the cent and its
-- total is their sum (still due in full when it was); a repayment's parent is the sum of its two
-- lines, and a reversal of one mirrors it. An instalment's amounts are rounded to the cent, and
-- so are the cashbook rows and allocations that paid it.
INSERT INTO History (VersionMajor, VersionMinor, VersionRevision, Sequence, Script) VALUES
    (1, 0, 130, 1, 'UPDATE CLoanScheduleLines SET [Principal] = (round(([Principal]) * 100) / 100.0), [Interest] = (round(([Interest]) * 100) / 100.0), [Total] = (round(((round(([Principal]) * 100) / 100.0) + (round(([Interest]) * 100) / 100.0)) * 100) / 100.0), [StillDue] = CASE WHEN abs([StillDue] - [Total]) < 0.000001 THEN (round(((round(([Principal]) * 100) / 100.0) + (round(([Interest]) * 100) / 100.0)) * 100) / 100.0) ELSE (round(([StillDue]) * 100) / 100.0) END, [Balance] = (round(([Balance]) * 100) / 100.0)'),
    (1, 0, 130, 2, 'UPDATE BTransactions SET [Amount] = (round(([Amount]) * 100) / 100.0) WHERE [ReferenceCode] IN (''LOAN'', ''LOANPMT'') AND [HasChildren] = 0 AND [Amount] <> (round(([Amount]) * 100) / 100.0)'),
    (1, 0, 130, 3, 'UPDATE BTransactions SET [Amount] = (round(((SELECT TOTAL(c.[Amount]) FROM BTransactions AS c WHERE c.[ParentNumber] = BTransactions.[Number])) * 100) / 100.0) WHERE [ReferenceCode] = ''LOANPMT'' AND [HasChildren] <> 0 AND [ParentNumber] = 0'),
    (1, 0, 130, 4, 'UPDATE BTransactions SET [Amount] = (round(([Amount]) * 100) / 100.0) WHERE [ReferenceCode] = ''REV'' AND [HasChildren] = 0 AND [Amount] <> (round(([Amount]) * 100) / 100.0) AND [ReferenceNumber] IN (SELECT [Number] FROM BTransactions WHERE [ReferenceCode] IN (''LOAN'', ''LOANPMT''))'),
    (1, 0, 130, 5, 'UPDATE BTransactions SET [Amount] = (round(((SELECT TOTAL(c.[Amount]) FROM BTransactions AS c WHERE c.[ParentNumber] = BTransactions.[Number])) * 100) / 100.0) WHERE [ReferenceCode] = ''REV'' AND [HasChildren] <> 0 AND [ReferenceNumber] IN (SELECT [Number] FROM BTransactions WHERE [ReferenceCode] = ''LOANPMT'')'),
    (1, 0, 130, 6, 'UPDATE BTransactions SET [Amount] = (round(([Amount]) * 100) / 100.0), [ExtraTax] = (round(([ExtraTax]) * 100) / 100.0) WHERE ([Amount] <> (round(([Amount]) * 100) / 100.0) OR [ExtraTax] <> (round(([ExtraTax]) * 100) / 100.0)) AND ([Number] IN (SELECT p.[TransactionNumber] FROM CInvoicePayments AS p JOIN CInvoiceLines AS l ON l.[LineNumber] = p.[InvoiceLineNumber] JOIN CInvoiceTemplates AS t ON t.[Number] = l.[TemplateNumber] WHERE t.[ScheduleNumber] > 0) OR ([ReferenceCode] = ''REV'' AND [ReferenceNumber] IN (SELECT p.[TransactionNumber] FROM CInvoicePayments AS p JOIN CInvoiceLines AS l ON l.[LineNumber] = p.[InvoiceLineNumber] JOIN CInvoiceTemplates AS t ON t.[Number] = l.[TemplateNumber] WHERE t.[ScheduleNumber] > 0)))'),
    (1, 0, 130, 7, 'UPDATE CInvoicePayments SET [Amount] = (round(([Amount]) * 100) / 100.0) WHERE [Amount] <> (round(([Amount]) * 100) / 100.0) AND [InvoiceLineNumber] IN (SELECT l.[LineNumber] FROM CInvoiceLines AS l JOIN CInvoiceTemplates AS t ON t.[Number] = l.[TemplateNumber] WHERE t.[ScheduleNumber] > 0)'),
    (1, 0, 130, 8, 'UPDATE CInvoiceLines SET [Price] = (round(([Price]) * 100) / 100.0), [TaxAmount] = (round(([TaxAmount]) * 100) / 100.0), [ExtraTax] = (round(([ExtraTax]) * 100) / 100.0), [TotalDue] = (round(([TotalDue]) * 100) / 100.0), [StillDue] = CASE WHEN NOT EXISTS (SELECT 1 FROM CInvoicePayments AS p WHERE p.[InvoiceLineNumber] = CInvoiceLines.[LineNumber]) THEN (round(([TotalDue]) * 100) / 100.0) ELSE (round(([StillDue]) * 100) / 100.0) END WHERE [TemplateNumber] IN (SELECT [Number] FROM CInvoiceTemplates WHERE [ScheduleNumber] > 0)');

-- 1.0 revision 131: the days banked from the cash drawer as the money moved. The cash kept back
-- is a payment from the bank into the drawer, the opening and petty cash a receipt from the
-- drawer into the bank; a retained row of less than nothing goes; each day's bank row is the
-- signed sum of its lines, and one left without lines goes.
INSERT INTO History (VersionMajor, VersionMinor, VersionRevision, Sequence, Script) VALUES
    (1, 0, 131, 1, 'DELETE FROM BTransactions WHERE [Details] = ''Cash Funds Retained'' AND [CashDraw] = 0 AND [Payment] = 0 AND [Amount] > 0 AND [ParentNumber] IN (SELECT [Number] FROM BTransactions WHERE [ReferenceCode] = ''BANK'')'),
    (1, 0, 131, 2, 'UPDATE BTransactions SET [Amount] = 0 - [Amount], [AmountMultiplier] = -1, [Payment] = 1 WHERE [Details] = ''Cash Funds Retained'' AND [CashDraw] = 0 AND [Amount] < 0 AND [ParentNumber] IN (SELECT [Number] FROM BTransactions WHERE [ReferenceCode] = ''BANK'')'),
    (1, 0, 131, 3, 'UPDATE BTransactions SET [AmountMultiplier] = 1 WHERE [Details] = ''Cash Funds Banked'' AND [CashDraw] = 0 AND [Payment] = 0 AND [AmountMultiplier] <> 1 AND [ParentNumber] IN (SELECT [Number] FROM BTransactions WHERE [ReferenceCode] = ''BANK'')'),
    (1, 0, 131, 4, 'DELETE FROM BTransactions WHERE [ReferenceCode] = ''BANK'' AND NOT EXISTS (SELECT 1 FROM BTransactions AS c WHERE c.[ParentNumber] = BTransactions.[Number])'),
    (1, 0, 131, 5, 'UPDATE BTransactions SET [Amount] = (round(((SELECT TOTAL(c.[Amount] * c.[AmountMultiplier]) FROM BTransactions AS c WHERE c.[ParentNumber] = BTransactions.[Number])) * 100) / 100.0) WHERE [ReferenceCode] = ''BANK''');

-- 1.0 revision 135: the rows that carry GST beyond their account's rate (prepaid GST) by date,
-- so that the account totals and the BAS find them without reading the year's rows.
INSERT INTO History (VersionMajor, VersionMinor, VersionRevision, Sequence, Script) VALUES
    (1, 0, 135, 1, 'CREATE INDEX IF NOT EXISTS BTransactions_ExtraTax ON BTransactions ([Date]) WHERE [ExtraTax] <> 0');

-- 1.0 revision 136: the creditor lines' index of the account totals carries the prepaid GST of
-- each line, which the GST still owed on a line counts.
INSERT INTO History (VersionMajor, VersionMinor, VersionRevision, Sequence, Script) VALUES
    (1, 0, 136, 1, 'DROP INDEX IF EXISTS CInvoiceLines_AccountDate'),
    (1, 0, 136, 2, 'CREATE INDEX IF NOT EXISTS CInvoiceLines_AccountDate ON CInvoiceLines ([Account], [Date], [StillDue], [TotalDue], [Tax], [ExtraTax])');

-- 1.0 revision 140: the statement formats read each field without its quotes (a description keeps
-- its quotes and commas), a NAB cheque number written in the transaction details is the payment
-- number, and each bank's rows reach the last field of its statements, the balance included, so
-- that a line of another layout is told apart by its number of fields.
INSERT INTO History (VersionMajor, VersionMinor, VersionRevision, Sequence, Script) VALUES
    (1, 0, 140, 1, 'DELETE FROM XBankStatementFormats WHERE [BankVersion] IN (''anz'', ''cba'', ''nab'', ''stg'', ''wpa'')'),
    (1, 0, 140, 2, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description]) VALUES (''anz'', ''-\$?([0-9][0-9,]*(\.[0-9]+)?)'', 1, NULL, 0, NULL, NULL, NULL)'),
    (1, 0, 140, 3, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description]) VALUES (''anz'', ''\+?\$?([0-9][0-9,]*(\.[0-9]+)?)'', 1, 0, NULL, NULL, NULL, NULL)'),
    (1, 0, 140, 4, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description]) VALUES (''anz'', ''(.*)'', 2, NULL, NULL, NULL, NULL, 0)'),
    (1, 0, 140, 5, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description]) VALUES (''anz'', ''(EFTPOS|VISA DEBIT PURCHASE|PAYMENT TO|PAYMENT FROM|TRANSFER TO|TRANSFER FROM|ANZ INTERNET BANKING BPAY|ANZ INTERNET BANKING FUNDS TFER|BPAY|CHEQUE|DIRECT DEBIT|DIRECT CREDIT|ATM)\s*([0-9]*)'', 2, NULL, NULL, 0, 1, NULL)'),
    (1, 0, 140, 6, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description]) VALUES (''cba'', ''-\$?([0-9][0-9,]*(\.[0-9]+)?)'', 1, NULL, 0, NULL, NULL, NULL)'),
    (1, 0, 140, 7, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description]) VALUES (''cba'', ''\+?\$?([0-9][0-9,]*(\.[0-9]+)?)'', 1, 0, NULL, NULL, NULL, NULL)'),
    (1, 0, 140, 8, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description]) VALUES (''cba'', ''(.*)'', 2, NULL, NULL, NULL, NULL, 0)'),
    (1, 0, 140, 9, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description]) VALUES (''cba'', ''(Direct Debit|Direct Credit|Transfer to|Transfer from|Cheque|EFTPOS|BPAY|Wdl ATM|Visa Purchase|Debit Card Purchase)\s*([0-9]*)'', 2, NULL, NULL, 0, 1, NULL)'),
    (1, 0, 140, 10, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description]) VALUES (''cba'', ''.*'', 3, NULL, NULL, NULL, NULL, NULL)'),
    (1, 0, 140, 11, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description]) VALUES (''nab'', ''-\$?([0-9][0-9,]*(\.[0-9]+)?)'', 1, NULL, 0, NULL, NULL, NULL)'),
    (1, 0, 140, 12, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description]) VALUES (''nab'', ''\+?\$?([0-9][0-9,]*(\.[0-9]+)?)'', 1, 0, NULL, NULL, NULL, NULL)'),
    (1, 0, 140, 13, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description]) VALUES (''nab'', ''([0-9]{1,8})$'', 2, NULL, NULL, NULL, 0, NULL)'),
    (1, 0, 140, 14, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description]) VALUES (''nab'', ''(?:CHEQUE\s*)?([0-9]{1,8})$'', 5, NULL, NULL, NULL, 0, NULL)'),
    (1, 0, 140, 15, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description]) VALUES (''nab'', ''(.+)'', 4, NULL, NULL, 0, NULL, NULL)'),
    (1, 0, 140, 16, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description]) VALUES (''nab'', ''(.*)'', 5, NULL, NULL, NULL, NULL, 0)'),
    (1, 0, 140, 17, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description]) VALUES (''nab'', ''.*'', 6, NULL, NULL, NULL, NULL, NULL)'),
    (1, 0, 140, 18, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description]) VALUES (''stg'', ''-?\$?([0-9][0-9,]*(\.[0-9]+)?)'', 2, NULL, 0, NULL, NULL, NULL)'),
    (1, 0, 140, 19, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description]) VALUES (''stg'', ''\+?\$?([0-9][0-9,]*(\.[0-9]+)?)'', 3, 0, NULL, NULL, NULL, NULL)'),
    (1, 0, 140, 20, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description]) VALUES (''stg'', ''(.*)'', 1, NULL, NULL, NULL, NULL, 0)'),
    (1, 0, 140, 21, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description]) VALUES (''stg'', ''(EFTPOS|VISA PURCHASE|BPAY|CHEQUE|DIRECT DEBIT|DIRECT CREDIT|INTERNET TRANSFER|TRANSFER|ATM)\s*([0-9]*)'', 1, NULL, NULL, 0, 1, NULL)'),
    (1, 0, 140, 22, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description]) VALUES (''stg'', ''.*'', 4, NULL, NULL, NULL, NULL, NULL)'),
    (1, 0, 140, 23, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description]) VALUES (''wpa'', ''-?\$?([0-9][0-9,]*(\.[0-9]+)?)'', 3, NULL, 0, NULL, NULL, NULL)'),
    (1, 0, 140, 24, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description]) VALUES (''wpa'', ''\+?\$?([0-9][0-9,]*(\.[0-9]+)?)'', 4, 0, NULL, NULL, NULL, NULL)'),
    (1, 0, 140, 25, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description]) VALUES (''wpa'', ''(.*)'', 2, NULL, NULL, NULL, NULL, 0)'),
    (1, 0, 140, 26, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description]) VALUES (''wpa'', ''([A-Za-z]+)'', 6, NULL, NULL, 0, NULL, NULL)'),
    (1, 0, 140, 27, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description]) VALUES (''wpa'', ''([0-9]+)'', 7, NULL, NULL, NULL, 0, NULL)');

-- 1.0 revision 141: passwords are kept as salted digests, longer than the older 44-character
-- digest and compared exactly, so UUsers.Password is made wider and loses its case-blind
-- comparison; the users and their row numbers stay as they were.
INSERT INTO History (VersionMajor, VersionMinor, VersionRevision, Sequence, Script) VALUES
    (1, 0, 141, 1, 'DROP TABLE IF EXISTS UUsers_Widened'),
    (1, 0, 141, 2, 'CREATE TABLE UUsers_Widened ( [Username] TEXT(50) NOT NULL PRIMARY KEY COLLATE NOCASE, [Password] TEXT(255), [AccessLevel] LONG DEFAULT 0, [LastLogin] DATETIME, [AllowUsers] YESNO DEFAULT 0, [AllowDeletes] YESNO DEFAULT 0, [AllowMaintenance] YESNO DEFAULT 0, [NotifySchedules] YESNO DEFAULT 0, [NotifyLoans] YESNO DEFAULT 0 )'),
    (1, 0, 141, 3, 'INSERT INTO UUsers_Widened (rowid, [Username], [Password], [AccessLevel], [LastLogin], [AllowUsers], [AllowDeletes], [AllowMaintenance], [NotifySchedules], [NotifyLoans]) SELECT rowid, [Username], [Password], [AccessLevel], [LastLogin], [AllowUsers], [AllowDeletes], [AllowMaintenance], [NotifySchedules], [NotifyLoans] FROM UUsers'),
    (1, 0, 141, 4, 'DROP TABLE UUsers'),
    (1, 0, 141, 5, 'ALTER TABLE UUsers_Widened RENAME TO UUsers');

-- 1.0 revision 155: the quotation's opening text as first given puts the contact on an attention
-- line under the address rather than after "Dear", which printed "Dear ," for a client without a
-- contact; a text the user has changed stays as it is.
INSERT INTO History (VersionMajor, VersionMinor, VersionRevision, Sequence, Script) VALUES
    (1, 0, 155, 1, 'UPDATE UTemplates SET [Template] = ''{DATE}<br><br>{CLIENT_NAME}<br>{CLIENT_ADDRESS}<br>{CONTACT_NAME}<br><br>Thank you for the opportunity to quote. We are pleased to submit the following quotation.'' WHERE [Type] = ''PreQuote'' AND [Template] = ''{DATE}<br><br>{CLIENT_NAME}<br>{CLIENT_ADDRESS}<br><br>Dear {CONTACT_NAME},<br><br>Thank you for the opportunity to quote. We are pleased to submit the following quotation.''');

-- 1.0 revision 156: the cashbook rows of posted scheduled payments and loan repayments carry no
-- reference, where they carried "0".
INSERT INTO History (VersionMajor, VersionMinor, VersionRevision, Sequence, Script) VALUES
    (1, 0, 156, 1, 'UPDATE BTransactions SET PaymentNumber = NULL WHERE PaymentNumber = ''0'' AND (ReferenceCode = ''LOANPMT'' OR ([Number] IN (SELECT p.TransactionNumber FROM CInvoicePayments AS p INNER JOIN CInvoiceLines AS l ON l.LineNumber = p.InvoiceLineNumber INNER JOIN CInvoiceTemplates AS t ON t.[Number] = l.TemplateNumber WHERE COALESCE(t.ScheduleNumber, 0) <> 0) AND Details LIKE ''Sched. %''))');

-- 1.0 revision 160: the account totals read their accrued rows and their unpaid invoice lines from
-- the indexes alone: the accrued rows' index carries the columns of the cash timing, and the
-- invoice lines' index of the account totals the line's number, by which the payments after the
-- end date are added to what is still due.
INSERT INTO History (VersionMajor, VersionMinor, VersionRevision, Sequence, Script) VALUES
    (1, 0, 160, 1, 'DROP INDEX IF EXISTS BTransactions_AccruedUntil'),
    (1, 0, 160, 2, 'CREATE INDEX IF NOT EXISTS BTransactions_AccruedUntil ON BTransactions (max(COALESCE([AccruedTo], ''''), COALESCE([Date], '''')), [Account], [Date], [AccruedFrom], [AccruedTo], [AccruedDaily], [AmountMultiplier], [Amount], [Payment], [Accrued], [HasChildren], [Reconciled], [ReferenceCode], [ReferenceNumber], [Number]) WHERE [Accrued] <> 0 AND [HasChildren] = 0'),
    (1, 0, 160, 3, 'DROP INDEX IF EXISTS DInvoiceLines_AccountDate'),
    (1, 0, 160, 4, 'CREATE INDEX IF NOT EXISTS DInvoiceLines_AccountDate ON DInvoiceLines ([Account], [Date], [StillDue], [TotalDue], [Tax], [LineNumber])'),
    (1, 0, 160, 5, 'DROP INDEX IF EXISTS CInvoiceLines_AccountDate'),
    (1, 0, 160, 6, 'CREATE INDEX IF NOT EXISTS CInvoiceLines_AccountDate ON CInvoiceLines ([Account], [Date], [StillDue], [TotalDue], [Tax], [ExtraTax], [LineNumber])');

-- 1.0 revision 161: the account totals read the ordinary and accrued rows of the accruals model
-- from the indexes alone, as they do the cash model's: the indexes carry the reference columns and
-- the number by which that model leaves out invoice payments and their reversals.
INSERT INTO History (VersionMajor, VersionMinor, VersionRevision, Sequence, Script) VALUES
    (1, 0, 161, 1, 'DROP INDEX IF EXISTS BTransactions_AccountDate'),
    (1, 0, 161, 2, 'CREATE INDEX IF NOT EXISTS BTransactions_AccountDate ON BTransactions ([Account], [HasChildren], [Accrued], [Date], [AmountMultiplier], [Amount], [ReferenceCode], [Number], [Reconciled], [ReconciledDate], [ReferenceNumber])'),
    (1, 0, 161, 3, 'DROP INDEX IF EXISTS BTransactions_Accruals'),
    (1, 0, 161, 4, 'CREATE INDEX IF NOT EXISTS BTransactions_Accruals ON BTransactions ([Account], [HasChildren], [AccruedTo], [AccruedFrom], [AccruedDaily], [AmountMultiplier], [Accrued], [Reconciled], [ReferenceCode], [ReferenceNumber], [Number]) WHERE [Accrued] <> 0 AND [HasChildren] = 0');

-- 1.0 revision 170: the invoice lines posted from patient bills carry the GST their fee account's
-- tax code gives, as the bill posting writes them now: the rate, the GST in the fee and the fee
-- without it as the price, so the GST report counts them as the statements and the activity
-- statement do. Lines changed since (another rate, price or GST typed, a credit) stay as they are.
-- A line's bill line is found by its key (the reference as a number, then compared as text, so
-- that only the reference the posting wrote matches), not by a scan of the bill lines per line.
INSERT INTO History (VersionMajor, VersionMinor, VersionRevision, Sequence, Script) VALUES
    (1, 0, 170, 1, 'UPDATE DInvoiceLines SET Tax = (SELECT c.Rate FROM BAccounts AS a INNER JOIN UTaxCodes AS c ON c.Code = a.TaxCode WHERE a.Account = DInvoiceLines.Account), TaxAmount = round(TotalDue - TotalDue / (1 + (SELECT c.Rate FROM BAccounts AS a INNER JOIN UTaxCodes AS c ON c.Code = a.TaxCode WHERE a.Account = DInvoiceLines.Account)), 2), Price = round(TotalDue - round(TotalDue - TotalDue / (1 + (SELECT c.Rate FROM BAccounts AS a INNER JOIN UTaxCodes AS c ON c.Code = a.TaxCode WHERE a.Account = DInvoiceLines.Account)), 2), 2) WHERE COALESCE(Tax, 0) = 0 AND COALESCE(TaxAmount, 0) = 0 AND Price = TotalDue AND COALESCE(Credit, 0) = 0 AND Description LIKE ''Item %'' AND (SELECT c.Rate FROM BAccounts AS a INNER JOIN UTaxCodes AS c ON c.Code = a.TaxCode WHERE a.Account = DInvoiceLines.Account) > 0 AND EXISTS (SELECT 1 FROM MBillLines AS b WHERE b.LineNumber = CAST(DInvoiceLines.ReferenceNumber AS INTEGER) AND CAST(b.LineNumber AS TEXT) = DInvoiceLines.ReferenceNumber AND b.Account = DInvoiceLines.Account)');

-- 1.0 revision 180: the allocations of invoice and template payments in whole cents. An
-- allocation stored in a fraction of a cent (0.00999999999999091 for 0.01) is rounded to the cent,
-- and so are the cashbook rows of those payments and of their reversals; a payment's parent is the
-- sum of its lines where only that rounding set them apart.
INSERT INTO History (VersionMajor, VersionMinor, VersionRevision, Sequence, Script) VALUES
    (1, 0, 180, 1, 'UPDATE DInvoicePayments SET [Amount] = (round(([Amount]) * 100) / 100.0) WHERE [Amount] <> (round(([Amount]) * 100) / 100.0)'),
    (1, 0, 180, 2, 'UPDATE CInvoicePayments SET [Amount] = (round(([Amount]) * 100) / 100.0) WHERE [Amount] <> (round(([Amount]) * 100) / 100.0)'),
    (1, 0, 180, 3, 'UPDATE BTransactions SET [Amount] = (round(([Amount]) * 100) / 100.0) WHERE [Amount] <> (round(([Amount]) * 100) / 100.0) AND [HasChildren] = 0 AND ([ReferenceCode] IN (''DINVLINE'', ''CINVLINE'') OR [ParentNumber] IN (SELECT [Number] FROM BTransactions WHERE [ReferenceCode] IN (''DINV'', ''CINV'')) OR [Number] IN (SELECT [TransactionNumber] FROM DInvoicePayments UNION SELECT [TransactionNumber] FROM CInvoicePayments))'),
    (1, 0, 180, 4, 'UPDATE BTransactions SET [Amount] = (round(([Amount]) * 100) / 100.0) WHERE [Amount] <> (round(([Amount]) * 100) / 100.0) AND [HasChildren] = 0 AND [ReferenceCode] = ''REV'' AND [ReferenceNumber] IN (SELECT [Number] FROM BTransactions WHERE [ReferenceCode] IN (''DINVLINE'', ''CINVLINE'') OR [ParentNumber] IN (SELECT [Number] FROM BTransactions WHERE [ReferenceCode] IN (''DINV'', ''CINV'')) OR [Number] IN (SELECT [TransactionNumber] FROM DInvoicePayments UNION SELECT [TransactionNumber] FROM CInvoicePayments))'),
    (1, 0, 180, 5, 'UPDATE BTransactions SET [Amount] = (round(((SELECT TOTAL(c.[Amount]) FROM BTransactions AS c WHERE c.[ParentNumber] = BTransactions.[Number])) * 100) / 100.0) WHERE [HasChildren] <> 0 AND ([ReferenceCode] IN (''DINV'', ''CINV'') OR ([ReferenceCode] = ''REV'' AND [ReferenceNumber] IN (SELECT [Number] FROM BTransactions WHERE [ReferenceCode] IN (''DINV'', ''CINV'')))) AND abs([Amount] - (SELECT TOTAL(c.[Amount]) FROM BTransactions AS c WHERE c.[ParentNumber] = BTransactions.[Number])) < 0.01 AND [Amount] <> (round(((SELECT TOTAL(c.[Amount]) FROM BTransactions AS c WHERE c.[ParentNumber] = BTransactions.[Number])) * 100) / 100.0)');

-- 1.0 revision 181: the refund of a credited invoice line moves money its own way: out of the bank
-- to a customer, into it from a supplier (earlier versions wrote a supplier's refund as a payment).
-- A refund not reversed is moved from the trade creditors' or debtors' account to the credited
-- line's own account and recorded against the line as a payment of minus the refund, so the line's
-- income or expense and its GST are undone under either model.
INSERT INTO History (VersionMajor, VersionMinor, VersionRevision, Sequence, Script) VALUES
    (1, 0, 181, 1, 'INSERT INTO DInvoicePayments ([InvoiceLineNumber], [TransactionNumber], [InvoiceNumber], [Amount]) SELECT t.[ReferenceNumber], t.[Number], l.[InvoiceNumber], 0 - t.[Amount] FROM BTransactions AS t JOIN DInvoiceLines AS l ON l.[LineNumber] = t.[ReferenceNumber] WHERE t.[ReferenceCode] = ''CINVREV'' AND t.[AmountMultiplier] = -1 AND NOT EXISTS (SELECT 1 FROM DInvoicePayments AS p WHERE p.[TransactionNumber] = t.[Number]) AND NOT EXISTS (SELECT 1 FROM BTransactions AS r WHERE r.[ReferenceCode] = ''REV'' AND r.[ReferenceNumber] = t.[Number])'),
    (1, 0, 181, 2, 'INSERT INTO CInvoicePayments ([InvoiceLineNumber], [TransactionNumber], [InvoiceNumber], [Amount]) SELECT t.[ReferenceNumber], t.[Number], l.[InvoiceNumber], 0 - t.[Amount] FROM BTransactions AS t JOIN CInvoiceLines AS l ON l.[LineNumber] = t.[ReferenceNumber] WHERE t.[ReferenceCode] = ''CINVREV'' AND t.[AmountMultiplier] = 1 AND NOT EXISTS (SELECT 1 FROM CInvoicePayments AS p WHERE p.[TransactionNumber] = t.[Number]) AND NOT EXISTS (SELECT 1 FROM BTransactions AS r WHERE r.[ReferenceCode] = ''REV'' AND r.[ReferenceNumber] = t.[Number])'),
    (1, 0, 181, 3, 'UPDATE BTransactions SET [Account] = (SELECT l.[Account] FROM DInvoiceLines AS l WHERE l.[LineNumber] = BTransactions.[ReferenceNumber]) WHERE [ReferenceCode] = ''CINVREV'' AND [AmountMultiplier] = -1 AND [Number] IN (SELECT [TransactionNumber] FROM DInvoicePayments)'),
    (1, 0, 181, 4, 'UPDATE BTransactions SET [Account] = (SELECT l.[Account] FROM CInvoiceLines AS l WHERE l.[LineNumber] = BTransactions.[ReferenceNumber]) WHERE [ReferenceCode] = ''CINVREV'' AND [AmountMultiplier] = 1 AND [Number] IN (SELECT [TransactionNumber] FROM CInvoicePayments)'),
    (1, 0, 181, 5, 'UPDATE BTransactions SET [Payment] = 0 WHERE [AmountMultiplier] = 1 AND [Payment] <> 0 AND ([ReferenceCode] = ''CINVREV'' OR ([ReferenceCode] = ''REV'' AND [ReferenceNumber] IN (SELECT [Number] FROM BTransactions WHERE [ReferenceCode] = ''CINVREV'')))');

-- 1.0 revision 190: the freight and delivery charged on an invoice is taken by an account of its
-- own in each ledger: "Freight and delivery charged" (system role DebtorFreight) for the debtors,
-- "Freight inwards" (CreditorFreight) for the creditors, given the role where the chart holds it
-- and added where it does not. The freight and its tax are whole cents.
INSERT INTO History (VersionMajor, VersionMinor, VersionRevision, Sequence, Script) VALUES
    (1, 0, 190, 1, 'INSERT OR IGNORE INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) SELECT ''1005'', ''1000 - 1999'', ''Freight and delivery charged'', 1, 0, ''1000 - 1999'', 1005, 1005, ''R'', ''I'', ''GST'', 1, 1, 1, ''DebtorFreight'' WHERE NOT EXISTS (SELECT 1 FROM BAccounts WHERE SpecialRole = ''DebtorFreight'') AND EXISTS (SELECT 1 FROM BAccounts WHERE Account = ''1000 - 1999'')'),
    (1, 0, 190, 2, 'UPDATE BAccounts SET SpecialRole = ''CreditorFreight'', Fixed = 1 WHERE Account = ''3000.2'' AND SpecialRole IS NULL AND HasChildren = 0 AND ReportRole IN (''C'', ''E'') AND NOT EXISTS (SELECT 1 FROM BAccounts WHERE SpecialRole = ''CreditorFreight'')'),
    (1, 0, 190, 3, 'INSERT OR IGNORE INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) SELECT ''3000.2'', ''3000'', ''Freight inwards'', 1, 0, ''3000'', 3000.2, 3000.2, ''P'', ''C'', ''GST'', 1, 1, 1, ''CreditorFreight'' WHERE NOT EXISTS (SELECT 1 FROM BAccounts WHERE SpecialRole = ''CreditorFreight'') AND EXISTS (SELECT 1 FROM BAccounts WHERE Account = ''3000'')'),
    (1, 0, 190, 4, 'INSERT OR IGNORE INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) SELECT a.Account, a.Account, b.Account, ''D'', 1, 1 FROM BAccounts AS a, (SELECT Account FROM BAccounts WHERE SpecialRole = ''CashAtBank'' LIMIT 1) AS b WHERE a.SpecialRole = ''DebtorFreight'''),
    (1, 0, 190, 5, 'INSERT OR IGNORE INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) SELECT a.Account, b.Account, a.Account, ''C'', 1, 1 FROM BAccounts AS a, (SELECT Account FROM BAccounts WHERE SpecialRole = ''CashAtBank'' LIMIT 1) AS b WHERE a.SpecialRole = ''CreditorFreight'''),
    (1, 0, 190, 6, 'UPDATE DInvoices SET Freight = round(Freight, 2), FreightTax = round(FreightTax, 2) WHERE Freight <> round(Freight, 2) OR FreightTax <> round(FreightTax, 2)'),
    (1, 0, 190, 7, 'UPDATE CInvoices SET Freight = round(Freight, 2), FreightTax = round(FreightTax, 2) WHERE Freight <> round(Freight, 2) OR FreightTax <> round(FreightTax, 2)');

-- 1.0 revision 200: a bank's statement formats name the layouts they read by the number of fields
-- of its lines, so that NAB's current export of 9 fields is read as well as its older one of 7,
-- and the third field of the current one (the account number) is never taken for a payment
-- number. The table gains the column Fields and the five banks' rows are written again; the rows
-- of any other bank stay, reading every layout.
INSERT INTO History (VersionMajor, VersionMinor, VersionRevision, Sequence, Script) VALUES
    (1, 0, 200, 1, 'DROP TABLE IF EXISTS XBankStatementFormats_Layouts'),
    (1, 0, 200, 2, 'CREATE TABLE XBankStatementFormats_Layouts ( [BankVersion] TEXT(10) COLLATE NOCASE, [Pattern] TEXT(255) COLLATE NOCASE, [Field] LONG, [Credit] LONG, [Debit] LONG, [PaymentType] LONG, [PaymentNumber] LONG, [Description] LONG, [Fields] LONG )'),
    (1, 0, 200, 3, 'INSERT INTO XBankStatementFormats_Layouts ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description]) SELECT [BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description] FROM XBankStatementFormats WHERE [BankVersion] NOT IN (''anz'', ''cba'', ''nab'', ''stg'', ''wpa'') ORDER BY rowid'),
    (1, 0, 200, 4, 'DROP TABLE XBankStatementFormats'),
    (1, 0, 200, 5, 'ALTER TABLE XBankStatementFormats_Layouts RENAME TO XBankStatementFormats'),
    (1, 0, 200, 6, 'CREATE INDEX IF NOT EXISTS XBankStatementFormats_BankVersion ON XBankStatementFormats ([BankVersion])'),
    (1, 0, 200, 7, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description], [Fields]) VALUES (''anz'', ''-\$?([0-9][0-9,]*(\.[0-9]+)?)'', 1, NULL, 0, NULL, NULL, NULL, 3)'),
    (1, 0, 200, 8, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description], [Fields]) VALUES (''anz'', ''\+?\$?([0-9][0-9,]*(\.[0-9]+)?)'', 1, 0, NULL, NULL, NULL, NULL, 3)'),
    (1, 0, 200, 9, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description], [Fields]) VALUES (''anz'', ''(.*)'', 2, NULL, NULL, NULL, NULL, 0, 3)'),
    (1, 0, 200, 10, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description], [Fields]) VALUES (''anz'', ''(EFTPOS|VISA DEBIT PURCHASE|PAYMENT TO|PAYMENT FROM|TRANSFER TO|TRANSFER FROM|ANZ INTERNET BANKING BPAY|ANZ INTERNET BANKING FUNDS TFER|BPAY|CHEQUE|DIRECT DEBIT|DIRECT CREDIT|ATM)\s*([0-9]*)'', 2, NULL, NULL, 0, 1, NULL, 3)'),
    (1, 0, 200, 11, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description], [Fields]) VALUES (''cba'', ''-\$?([0-9][0-9,]*(\.[0-9]+)?)'', 1, NULL, 0, NULL, NULL, NULL, 4)'),
    (1, 0, 200, 12, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description], [Fields]) VALUES (''cba'', ''\+?\$?([0-9][0-9,]*(\.[0-9]+)?)'', 1, 0, NULL, NULL, NULL, NULL, 4)'),
    (1, 0, 200, 13, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description], [Fields]) VALUES (''cba'', ''(.*)'', 2, NULL, NULL, NULL, NULL, 0, 4)'),
    (1, 0, 200, 14, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description], [Fields]) VALUES (''cba'', ''(Direct Debit|Direct Credit|Transfer to|Transfer from|Cheque|EFTPOS|BPAY|Wdl ATM|Visa Purchase|Debit Card Purchase)\s*([0-9]*)'', 2, NULL, NULL, 0, 1, NULL, 4)'),
    (1, 0, 200, 15, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description], [Fields]) VALUES (''nab'', ''-\$?([0-9][0-9,]*(\.[0-9]+)?)'', 1, NULL, 0, NULL, NULL, NULL, 7)'),
    (1, 0, 200, 16, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description], [Fields]) VALUES (''nab'', ''\+?\$?([0-9][0-9,]*(\.[0-9]+)?)'', 1, 0, NULL, NULL, NULL, NULL, 7)'),
    (1, 0, 200, 17, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description], [Fields]) VALUES (''nab'', ''([0-9]{1,8})$'', 2, NULL, NULL, NULL, 0, NULL, 7)'),
    (1, 0, 200, 18, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description], [Fields]) VALUES (''nab'', ''(?:CHEQUE\s*)?([0-9]{1,8})$'', 5, NULL, NULL, NULL, 0, NULL, 7)'),
    (1, 0, 200, 19, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description], [Fields]) VALUES (''nab'', ''(.+)'', 4, NULL, NULL, 0, NULL, NULL, 7)'),
    (1, 0, 200, 20, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description], [Fields]) VALUES (''nab'', ''(.*)'', 5, NULL, NULL, NULL, NULL, 0, 7)'),
    (1, 0, 200, 21, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description], [Fields]) VALUES (''nab'', ''-\$?([0-9][0-9,]*(\.[0-9]+)?)'', 1, NULL, 0, NULL, NULL, NULL, 9)'),
    (1, 0, 200, 22, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description], [Fields]) VALUES (''nab'', ''\+?\$?([0-9][0-9,]*(\.[0-9]+)?)'', 1, 0, NULL, NULL, NULL, NULL, 9)'),
    (1, 0, 200, 23, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description], [Fields]) VALUES (''nab'', ''(?:CHEQUE\s*)?([0-9]{1,8})$'', 5, NULL, NULL, NULL, 0, NULL, 9)'),
    (1, 0, 200, 24, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description], [Fields]) VALUES (''nab'', ''(.+)'', 4, NULL, NULL, 0, NULL, NULL, 9)'),
    (1, 0, 200, 25, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description], [Fields]) VALUES (''nab'', ''(.*)'', 5, NULL, NULL, NULL, NULL, 0, 9)'),
    (1, 0, 200, 26, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description], [Fields]) VALUES (''stg'', ''-?\$?([0-9][0-9,]*(\.[0-9]+)?)'', 2, NULL, 0, NULL, NULL, NULL, 5)'),
    (1, 0, 200, 27, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description], [Fields]) VALUES (''stg'', ''\+?\$?([0-9][0-9,]*(\.[0-9]+)?)'', 3, 0, NULL, NULL, NULL, NULL, 5)'),
    (1, 0, 200, 28, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description], [Fields]) VALUES (''stg'', ''(.*)'', 1, NULL, NULL, NULL, NULL, 0, 5)'),
    (1, 0, 200, 29, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description], [Fields]) VALUES (''stg'', ''(EFTPOS|VISA PURCHASE|BPAY|CHEQUE|DIRECT DEBIT|DIRECT CREDIT|INTERNET TRANSFER|TRANSFER|ATM)\s*([0-9]*)'', 1, NULL, NULL, 0, 1, NULL, 5)'),
    (1, 0, 200, 30, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description], [Fields]) VALUES (''wpa'', ''-?\$?([0-9][0-9,]*(\.[0-9]+)?)'', 3, NULL, 0, NULL, NULL, NULL, 8)'),
    (1, 0, 200, 31, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description], [Fields]) VALUES (''wpa'', ''\+?\$?([0-9][0-9,]*(\.[0-9]+)?)'', 4, 0, NULL, NULL, NULL, NULL, 8)'),
    (1, 0, 200, 32, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description], [Fields]) VALUES (''wpa'', ''(.*)'', 2, NULL, NULL, NULL, NULL, 0, 8)'),
    (1, 0, 200, 33, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description], [Fields]) VALUES (''wpa'', ''([A-Za-z]+)'', 6, NULL, NULL, 0, NULL, NULL, 8)'),
    (1, 0, 200, 34, 'INSERT INTO XBankStatementFormats ([BankVersion], [Pattern], [Field], [Credit], [Debit], [PaymentType], [PaymentNumber], [Description], [Fields]) VALUES (''wpa'', ''([0-9]+)'', 7, NULL, NULL, NULL, 0, NULL, 8)');

-- 1.0 revision 201: the freight accounts where revision 190 could not add them: a chart whose code
-- 1005 is another account gets "Freight and delivery charged" under the first free whole code
-- after it (up to 1999), and one whose 3000.2 is no plain cost account (a heading, an account with
-- a role of its own) gets "Freight inwards" under the first free code 3000.k of the cost of sales;
-- the account that held the code stays as it was. Each gets its posting rule as revision 190 gives it.
INSERT INTO History (VersionMajor, VersionMinor, VersionRevision, Sequence, Script) VALUES
    (1, 0, 201, 1, 'INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) SELECT CAST(f.n AS TEXT), ''1000 - 1999'', ''Freight and delivery charged'', 1, 0, ''1000 - 1999'', f.n, f.n, ''R'', ''I'', ''GST'', 1, 1, 1, ''DebtorFreight'' FROM (WITH RECURSIVE c(n) AS (SELECT 1005 UNION ALL SELECT n + 1 FROM c WHERE n < 1999) SELECT MIN(n) AS n FROM c WHERE NOT EXISTS (SELECT 1 FROM BAccounts AS a WHERE a.Account = CAST(c.n AS TEXT) OR a.StartRange = c.n)) AS f WHERE f.n IS NOT NULL AND NOT EXISTS (SELECT 1 FROM BAccounts WHERE SpecialRole = ''DebtorFreight'') AND EXISTS (SELECT 1 FROM BAccounts WHERE Account = ''1000 - 1999'')'),
    (1, 0, 201, 2, 'INSERT INTO BAccounts ([Account], [ParentAccount], [Description], [Level], [HasChildren], [CategoryAccount], [StartRange], [EndRange], [DataEntryRole], [ReportRole], [TaxCode], [CashItem], [Visible], [Fixed], [SpecialRole]) SELECT f.code, ''3000'', ''Freight inwards'', 1, 0, ''3000'', CAST(f.code AS REAL), CAST(f.code AS REAL), ''P'', ''C'', ''GST'', 1, 1, 1, ''CreditorFreight'' FROM (WITH RECURSIVE c(k) AS (SELECT 2 UNION ALL SELECT k + 1 FROM c WHERE k < 99) SELECT ''3000.'' || k AS code FROM c WHERE k % 10 <> 0 AND NOT EXISTS (SELECT 1 FROM BAccounts AS a WHERE a.Account = ''3000.'' || c.k OR a.StartRange = CAST(''3000.'' || c.k AS REAL)) ORDER BY k LIMIT 1) AS f WHERE NOT EXISTS (SELECT 1 FROM BAccounts WHERE SpecialRole = ''CreditorFreight'') AND EXISTS (SELECT 1 FROM BAccounts WHERE Account = ''3000'')'),
    (1, 0, 201, 3, 'INSERT OR IGNORE INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) SELECT a.Account, a.Account, b.Account, ''D'', 1, 1 FROM BAccounts AS a, (SELECT Account FROM BAccounts WHERE SpecialRole = ''CashAtBank'' LIMIT 1) AS b WHERE a.SpecialRole = ''DebtorFreight'''),
    (1, 0, 201, 4, 'INSERT OR IGNORE INTO BAccountRules ([Account], [DebitAccount], [CreditAccount], [TaxAction], [DebitMultiplier], [CreditMultiplier]) SELECT a.Account, b.Account, a.Account, ''C'', 1, 1 FROM BAccounts AS a, (SELECT Account FROM BAccounts WHERE SpecialRole = ''CashAtBank'' LIMIT 1) AS b WHERE a.SpecialRole = ''CreditorFreight''');

-- 1.0 revision 202: freight paid by earlier versions. Their payment dialog paid an invoice's
-- freight with what the lines left over: a child of the payment on the payment's own account,
-- with no reference and no allocation, as an overpayment is written. Such a child becomes the
-- freight's payment, as the dialog writes it now (on the freight account, allocated to the freight
-- under minus the invoice's number), when all of these hold: its parent is a payment of an invoice
-- (not a template) naming that invoice, it is the only such child of the invoice's payments, it
-- is on its parent's account and side, no allocation names it, neither it nor its parent is
-- reversed, and it is no more than what is still due of the freight. A child beyond the freight due (freight and an overpayment in one), or
-- one of two such children of an invoice, cannot be told apart from an overpayment and stays.
INSERT INTO History (VersionMajor, VersionMinor, VersionRevision, Sequence, Script) VALUES
    (1, 0, 202, 1, 'INSERT INTO DInvoicePayments ([InvoiceLineNumber], [TransactionNumber], [InvoiceNumber], [Amount]) SELECT -k.invoice, k.child, k.invoice, t.Amount FROM (SELECT c.[Number] AS child, i.[Number] AS invoice FROM BTransactions AS c JOIN BTransactions AS p ON p.[Number] = c.ParentNumber JOIN DInvoices AS i ON i.[Number] = p.ReferenceNumber WHERE p.ReferenceCode = ''DINV'' AND c.ReferenceCode IS NULL AND COALESCE(c.HasChildren, 0) = 0 AND c.Account = p.Account AND c.AmountMultiplier = p.AmountMultiplier AND c.Amount > 0 AND COALESCE(i.TemplateNumber, 0) = 0 AND NOT EXISTS (SELECT 1 FROM DInvoicePayments AS a WHERE a.TransactionNumber = c.[Number]) AND NOT EXISTS (SELECT 1 FROM BTransactions AS r WHERE r.ReferenceCode = ''REV'' AND r.ReferenceNumber IN (c.[Number], p.[Number]))) AS k JOIN BTransactions AS t ON t.[Number] = k.child JOIN DInvoices AS i ON i.[Number] = k.invoice WHERE EXISTS (SELECT 1 FROM BAccounts WHERE SpecialRole = ''DebtorFreight'') AND (SELECT COUNT(*) FROM (SELECT c.[Number] AS child, i.[Number] AS invoice FROM BTransactions AS c JOIN BTransactions AS p ON p.[Number] = c.ParentNumber JOIN DInvoices AS i ON i.[Number] = p.ReferenceNumber WHERE p.ReferenceCode = ''DINV'' AND c.ReferenceCode IS NULL AND COALESCE(c.HasChildren, 0) = 0 AND c.Account = p.Account AND c.AmountMultiplier = p.AmountMultiplier AND c.Amount > 0 AND COALESCE(i.TemplateNumber, 0) = 0 AND NOT EXISTS (SELECT 1 FROM DInvoicePayments AS a WHERE a.TransactionNumber = c.[Number]) AND NOT EXISTS (SELECT 1 FROM BTransactions AS r WHERE r.ReferenceCode = ''REV'' AND r.ReferenceNumber IN (c.[Number], p.[Number]))) AS o WHERE o.invoice = k.invoice) = 1 AND t.Amount <= round(COALESCE(i.Freight, 0) + COALESCE(i.FreightTax, 0) - (SELECT TOTAL(a.Amount) FROM DInvoicePayments AS a WHERE a.InvoiceLineNumber = -i.[Number]), 2)'),
    (1, 0, 202, 2, 'UPDATE BTransactions SET Account = (SELECT Account FROM BAccounts WHERE SpecialRole = ''DebtorFreight'' ORDER BY Account LIMIT 1), ReferenceCode = ''DINVLINE'', ReferenceNumber = (SELECT a.InvoiceLineNumber FROM DInvoicePayments AS a WHERE a.TransactionNumber = BTransactions.[Number]), Details = ''Freight and delivery'' WHERE ReferenceCode IS NULL AND [Number] IN (SELECT TransactionNumber FROM DInvoicePayments WHERE InvoiceLineNumber < 0)'),
    (1, 0, 202, 3, 'INSERT INTO CInvoicePayments ([InvoiceLineNumber], [TransactionNumber], [InvoiceNumber], [Amount]) SELECT -k.invoice, k.child, k.invoice, t.Amount FROM (SELECT c.[Number] AS child, i.[Number] AS invoice FROM BTransactions AS c JOIN BTransactions AS p ON p.[Number] = c.ParentNumber JOIN CInvoices AS i ON i.[Number] = p.ReferenceNumber WHERE p.ReferenceCode = ''CINV'' AND c.ReferenceCode IS NULL AND COALESCE(c.HasChildren, 0) = 0 AND c.Account = p.Account AND c.AmountMultiplier = p.AmountMultiplier AND c.Amount > 0 AND COALESCE(i.TemplateNumber, 0) = 0 AND NOT EXISTS (SELECT 1 FROM CInvoicePayments AS a WHERE a.TransactionNumber = c.[Number]) AND NOT EXISTS (SELECT 1 FROM BTransactions AS r WHERE r.ReferenceCode = ''REV'' AND r.ReferenceNumber IN (c.[Number], p.[Number]))) AS k JOIN BTransactions AS t ON t.[Number] = k.child JOIN CInvoices AS i ON i.[Number] = k.invoice WHERE EXISTS (SELECT 1 FROM BAccounts WHERE SpecialRole = ''CreditorFreight'') AND (SELECT COUNT(*) FROM (SELECT c.[Number] AS child, i.[Number] AS invoice FROM BTransactions AS c JOIN BTransactions AS p ON p.[Number] = c.ParentNumber JOIN CInvoices AS i ON i.[Number] = p.ReferenceNumber WHERE p.ReferenceCode = ''CINV'' AND c.ReferenceCode IS NULL AND COALESCE(c.HasChildren, 0) = 0 AND c.Account = p.Account AND c.AmountMultiplier = p.AmountMultiplier AND c.Amount > 0 AND COALESCE(i.TemplateNumber, 0) = 0 AND NOT EXISTS (SELECT 1 FROM CInvoicePayments AS a WHERE a.TransactionNumber = c.[Number]) AND NOT EXISTS (SELECT 1 FROM BTransactions AS r WHERE r.ReferenceCode = ''REV'' AND r.ReferenceNumber IN (c.[Number], p.[Number]))) AS o WHERE o.invoice = k.invoice) = 1 AND t.Amount <= round(COALESCE(i.Freight, 0) + COALESCE(i.FreightTax, 0) - (SELECT TOTAL(a.Amount) FROM CInvoicePayments AS a WHERE a.InvoiceLineNumber = -i.[Number]), 2)'),
    (1, 0, 202, 4, 'UPDATE BTransactions SET Account = (SELECT Account FROM BAccounts WHERE SpecialRole = ''CreditorFreight'' ORDER BY Account LIMIT 1), ReferenceCode = ''CINVLINE'', ReferenceNumber = (SELECT a.InvoiceLineNumber FROM CInvoicePayments AS a WHERE a.TransactionNumber = BTransactions.[Number]), Details = ''Freight and delivery'' WHERE ReferenceCode IS NULL AND [Number] IN (SELECT TransactionNumber FROM CInvoicePayments WHERE InvoiceLineNumber < 0)');

-- 1.0 revision 203: instalments posted twice by earlier versions. Their posting of a scheduled
-- instalment paid the whole instalment again after the template payment had paid part of it, so
-- the line's allocations add up to more than the line (210 against 110), and under the accruals
-- model the money paid beyond the line was in the cashbook but nowhere in the statements. What
-- an instalment posting paid beyond the line becomes what an overpayment is today: a payment
-- allocated to nothing. Matched: the allocations of a line of a payment schedule (not credited,
-- every allocation above nil) that add up to more than the line, taken in date order; the part
-- beyond the line of an allocation whose row is an instalment posting (a row of its own, no lines,
-- no reference code, not reversed, allocated to that line alone). Wholly beyond, the allocation
-- goes and the row stays as it is; in part, the row and its allocation keep what the line took and
-- a row beside it (a new number) holds the rest. Money beyond a line that a template payment's
-- line took cannot be told apart from a payment the user meant and stays.
INSERT INTO History (VersionMajor, VersionMinor, VersionRevision, Sequence, Script) VALUES
    (1, 0, 203, 1, 'CREATE TEMP TABLE UpgradeInstalmentExcess AS WITH a AS (SELECT p.rowid AS id, p.TransactionNumber AS txn, p.Amount AS amount, l.TotalDue AS total, SUM(p.Amount) OVER (PARTITION BY p.InvoiceLineNumber ORDER BY t.[Date], p.TransactionNumber ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW) AS upto FROM CInvoicePayments AS p JOIN CInvoiceLines AS l ON l.LineNumber = p.InvoiceLineNumber JOIN BTransactions AS t ON t.[Number] = p.TransactionNumber WHERE p.InvoiceLineNumber > 0 AND COALESCE(l.TemplateNumber, 0) <> 0 AND COALESCE(l.Credit, 0) = 0 AND NOT EXISTS (SELECT 1 FROM CInvoiceLines AS c WHERE c.CreditedLineNumber = l.LineNumber AND COALESCE(c.Credit, 0) <> 0) AND p.InvoiceLineNumber IN (SELECT q.InvoiceLineNumber FROM CInvoicePayments AS q JOIN CInvoiceLines AS m ON m.LineNumber = q.InvoiceLineNumber GROUP BY q.InvoiceLineNumber HAVING MIN(q.Amount) > 0 AND round(TOTAL(q.Amount) - MAX(m.TotalDue), 2) > 0)) SELECT a.id, a.txn, a.amount, round(MIN(a.amount, a.upto - a.total), 2) AS excess, ROW_NUMBER() OVER (ORDER BY a.txn) - 1 + MAX(COALESCE((SELECT NextNumber FROM UNumbers WHERE Counter = ''Transaction''), 1), (SELECT COALESCE(MAX([Number]), 0) + 1 FROM BTransactions)) AS newNumber FROM a JOIN BTransactions AS t ON t.[Number] = a.txn WHERE round(a.upto - a.total, 2) > 0 AND COALESCE(t.ParentNumber, 0) = 0 AND COALESCE(t.HasChildren, 0) = 0 AND t.ReferenceCode IS NULL AND NOT EXISTS (SELECT 1 FROM BTransactions AS r WHERE r.ReferenceCode = ''REV'' AND r.ReferenceNumber = t.[Number]) AND (SELECT COUNT(*) FROM CInvoicePayments AS o WHERE o.TransactionNumber = a.txn) = 1'),
    (1, 0, 203, 2, 'INSERT INTO BTransactions ([Number], [ParentNumber], [Date], [SortDate], [PaymentType], [PaymentNumber], [Details], [Account], [Amount], [AmountMultiplier], [Payment], [HasChildren], [Reconciled], [ReconciledDate], [Timestamp]) SELECT e.newNumber, 0, t.[Date], t.SortDate, t.PaymentType, t.PaymentNumber, t.Details, t.Account, e.excess, t.AmountMultiplier, t.Payment, 0, t.Reconciled, t.ReconciledDate, t.Timestamp FROM temp.UpgradeInstalmentExcess AS e JOIN BTransactions AS t ON t.[Number] = e.txn WHERE e.excess < e.amount ORDER BY e.newNumber'),
    (1, 0, 203, 3, 'UPDATE BTransactions SET Amount = round(Amount - (SELECT e.excess FROM temp.UpgradeInstalmentExcess AS e WHERE e.txn = BTransactions.[Number]), 2) WHERE [Number] IN (SELECT txn FROM temp.UpgradeInstalmentExcess WHERE excess < amount)'),
    (1, 0, 203, 4, 'UPDATE CInvoicePayments SET Amount = round(Amount - (SELECT e.excess FROM temp.UpgradeInstalmentExcess AS e WHERE e.id = CInvoicePayments.rowid), 2) WHERE rowid IN (SELECT id FROM temp.UpgradeInstalmentExcess WHERE excess < amount)'),
    (1, 0, 203, 5, 'DELETE FROM CInvoicePayments WHERE rowid IN (SELECT id FROM temp.UpgradeInstalmentExcess WHERE excess >= amount)'),
    (1, 0, 203, 6, 'UPDATE UNumbers SET NextNumber = (SELECT MAX([Number]) + 1 FROM BTransactions) WHERE Counter = ''Transaction'' AND COALESCE(NextNumber, 1) <= (SELECT MAX([Number]) FROM BTransactions)'),
    (1, 0, 203, 7, 'DROP TABLE temp.UpgradeInstalmentExcess');

-- 1.0 revision 212: a reversed payment keeps its record. Earlier versions deleted the allocations
-- of a reversed invoice payment's lines, so what a line owed before the reversal's date could not
-- be told; now the payment keeps its allocation and the reversing row is allocated minus it. Each
-- reversed payment line (a "DINVLINE" or "CINVLINE" row, the freight's among them) of a line or
-- freight that still exists, with no allocation left on it or on its reversals, is allocated its
-- own amount again, and each of its reversing rows minus that; what the lines owe is unchanged.
-- An instalment's posting carries no code naming its line and is left as it is. A reversing row
-- takes the prepaid GST of the row it reversed, negated, where earlier versions wrote none.
INSERT INTO History (VersionMajor, VersionMinor, VersionRevision, Sequence, Script) VALUES
    (1, 0, 212, 1, 'INSERT INTO DInvoicePayments ([InvoiceLineNumber], [TransactionNumber], [InvoiceNumber], [Amount]) SELECT o.[ReferenceNumber], o.[Number], CASE WHEN o.[ReferenceNumber] < 0 THEN 0 - o.[ReferenceNumber] ELSE l.[InvoiceNumber] END, o.[Amount] FROM BTransactions AS o LEFT JOIN DInvoiceLines AS l ON l.[LineNumber] = o.[ReferenceNumber] WHERE o.[ReferenceCode] = ''DINVLINE'' AND o.[ReferenceNumber] <> 0 AND (l.[LineNumber] IS NOT NULL OR (o.[ReferenceNumber] < 0 AND EXISTS (SELECT 1 FROM DInvoices AS i WHERE i.[Number] = 0 - o.[ReferenceNumber]))) AND EXISTS (SELECT 1 FROM BTransactions AS r WHERE r.[ReferenceCode] = ''REV'' AND r.[ReferenceNumber] = o.[Number]) AND NOT EXISTS (SELECT 1 FROM DInvoicePayments AS p WHERE p.[TransactionNumber] = o.[Number]) AND NOT EXISTS (SELECT 1 FROM BTransactions AS r JOIN DInvoicePayments AS p ON p.[TransactionNumber] = r.[Number] WHERE r.[ReferenceCode] = ''REV'' AND r.[ReferenceNumber] = o.[Number])'),
    (1, 0, 212, 2, 'INSERT INTO DInvoicePayments ([InvoiceLineNumber], [TransactionNumber], [InvoiceNumber], [Amount]) SELECT p.[InvoiceLineNumber], r.[Number], p.[InvoiceNumber], 0 - p.[Amount] FROM BTransactions AS r JOIN BTransactions AS o ON o.[Number] = r.[ReferenceNumber] JOIN DInvoicePayments AS p ON p.[TransactionNumber] = o.[Number] WHERE r.[ReferenceCode] = ''REV'' AND o.[ReferenceCode] = ''DINVLINE'' AND NOT EXISTS (SELECT 1 FROM DInvoicePayments AS q WHERE q.[TransactionNumber] = r.[Number])'),
    (1, 0, 212, 3, 'INSERT INTO CInvoicePayments ([InvoiceLineNumber], [TransactionNumber], [InvoiceNumber], [Amount]) SELECT o.[ReferenceNumber], o.[Number], CASE WHEN o.[ReferenceNumber] < 0 THEN 0 - o.[ReferenceNumber] ELSE l.[InvoiceNumber] END, o.[Amount] FROM BTransactions AS o LEFT JOIN CInvoiceLines AS l ON l.[LineNumber] = o.[ReferenceNumber] WHERE o.[ReferenceCode] = ''CINVLINE'' AND o.[ReferenceNumber] <> 0 AND (l.[LineNumber] IS NOT NULL OR (o.[ReferenceNumber] < 0 AND EXISTS (SELECT 1 FROM CInvoices AS i WHERE i.[Number] = 0 - o.[ReferenceNumber]))) AND EXISTS (SELECT 1 FROM BTransactions AS r WHERE r.[ReferenceCode] = ''REV'' AND r.[ReferenceNumber] = o.[Number]) AND NOT EXISTS (SELECT 1 FROM CInvoicePayments AS p WHERE p.[TransactionNumber] = o.[Number]) AND NOT EXISTS (SELECT 1 FROM BTransactions AS r JOIN CInvoicePayments AS p ON p.[TransactionNumber] = r.[Number] WHERE r.[ReferenceCode] = ''REV'' AND r.[ReferenceNumber] = o.[Number])'),
    (1, 0, 212, 4, 'INSERT INTO CInvoicePayments ([InvoiceLineNumber], [TransactionNumber], [InvoiceNumber], [Amount]) SELECT p.[InvoiceLineNumber], r.[Number], p.[InvoiceNumber], 0 - p.[Amount] FROM BTransactions AS r JOIN BTransactions AS o ON o.[Number] = r.[ReferenceNumber] JOIN CInvoicePayments AS p ON p.[TransactionNumber] = o.[Number] WHERE r.[ReferenceCode] = ''REV'' AND o.[ReferenceCode] = ''CINVLINE'' AND NOT EXISTS (SELECT 1 FROM CInvoicePayments AS q WHERE q.[TransactionNumber] = r.[Number])'),
    (1, 0, 212, 5, 'UPDATE BTransactions SET [ExtraTax] = 0 - (SELECT o.[ExtraTax] FROM BTransactions AS o WHERE o.[Number] = BTransactions.[ReferenceNumber]) WHERE [ReferenceCode] = ''REV'' AND COALESCE([ExtraTax], 0) = 0 AND (SELECT COALESCE(o.[ExtraTax], 0) FROM BTransactions AS o WHERE o.[Number] = BTransactions.[ReferenceNumber]) <> 0');

-- 1.0 revision 213: the account totals read the accrued rows from their index alone again: a
-- row's daily amount is its amount over its days, so the index carries the amount.
INSERT INTO History (VersionMajor, VersionMinor, VersionRevision, Sequence, Script) VALUES
    (1, 0, 213, 1, 'DROP INDEX IF EXISTS BTransactions_Accruals'),
    (1, 0, 213, 2, 'CREATE INDEX IF NOT EXISTS BTransactions_Accruals ON BTransactions ([Account], [HasChildren], [AccruedTo], [AccruedFrom], [AccruedDaily], [AmountMultiplier], [Amount], [Accrued], [Reconciled], [ReferenceCode], [ReferenceNumber], [Number]) WHERE [Accrued] <> 0 AND [HasChildren] = 0');

-- 1.0 revision 214: a day's cash in the drawer counts a banking only while it stands. The day book
-- (QDaybook) took the cash banked figure of a day sheet off the next sheet's opening cash whether
-- or not a banking of that day stood: one whose bank row was deleted, or a banking cancelled, left
-- the figure behind and the next sheet opened short by it. The day's banking is now read from its
-- rows: what it took of the opening and petty cash less what it kept back.
INSERT INTO History (VersionMajor, VersionMinor, VersionRevision, Sequence, Script) VALUES
    (1, 0, 214, 1, 'DROP VIEW IF EXISTS QDaybook'),
    (1, 0, 214, 2, 'CREATE VIEW QDaybook AS SELECT date(s.[Date]) AS [Date], COALESCE(s.IntroducedCash, 0) - (SELECT TOTAL(c.Amount * c.AmountMultiplier) FROM BTransactions AS b INNER JOIN BTransactions AS c ON c.ParentNumber = b.[Number] WHERE b.ReferenceNumber = s.[Number] AND b.ReferenceCode = ''BANK'' AND b.[Date] >= date(s.[Date]) AND b.[Date] < date(s.[Date], ''+1 day'') AND c.BankedCashDraw = 0 AND c.CashDraw = 0) AS SumOfCash, 0 AS SumOfCheque FROM MTimesheets AS s UNION ALL SELECT date(t.[Date]) AS [Date], 0 AS SumOfCash, t.Amount * t.AmountMultiplier AS SumOfCheque FROM BTransactions AS t WHERE t.PaymentType = ''Cheque'' AND (t.CashDraw <> 0 OR t.[Number] IN (SELECT b.ParentNumber FROM BTransactions AS b WHERE b.[Number] IN (SELECT p.TransactionNumber FROM DInvoicePayments AS p INNER JOIN MBills AS m ON p.InvoiceNumber = m.InvoiceNumber))) UNION ALL SELECT date(t.BankedDate) AS [Date], 0 AS SumOfCash, -(t.Amount * t.AmountMultiplier) AS SumOfCheque FROM BTransactions AS t WHERE t.PaymentType = ''Cheque'' AND t.BankedCashDraw <> 0 AND t.BankedDate IS NOT NULL AND (t.CashDraw <> 0 OR t.[Number] IN (SELECT b.ParentNumber FROM BTransactions AS b WHERE b.[Number] IN (SELECT p.TransactionNumber FROM DInvoicePayments AS p INNER JOIN MBills AS m ON p.InvoiceNumber = m.InvoiceNumber)))');

-- 1.0 revision 215: the closings of the periods before a year, kept in the file for the next
-- process. Every write to a table a closing reads (the cashbook, both ledgers' invoices, lines and
-- payments, the openings, the chart, the tax codes, the posting rules, the periods, the
-- depreciation schedules; a medical timesheet or bill coming or going) adds one to the stamp, so a
-- closing is taken only while the stamp is the one it was stored under.
INSERT INTO History (VersionMajor, VersionMinor, VersionRevision, Sequence, Script) VALUES
    (1, 0, 215, 1, 'CREATE TABLE IF NOT EXISTS UBooksStamp ( [Stamp] INTEGER NOT NULL )'),
    (1, 0, 215, 2, 'INSERT INTO UBooksStamp ([Stamp]) SELECT 0 WHERE NOT EXISTS (SELECT 1 FROM UBooksStamp)'),
    (1, 0, 215, 3, 'CREATE TABLE IF NOT EXISTS ZCarriedClosings ( [PeriodStart] TEXT NOT NULL, [Model] TEXT NOT NULL, [Layout] INTEGER NOT NULL, [Stamp] INTEGER NOT NULL, [Schema] INTEGER NOT NULL, [Figures] BLOB NOT NULL, PRIMARY KEY ([PeriodStart], [Model]) )'),
    (1, 0, 215, 4, 'CREATE TRIGGER IF NOT EXISTS BTransactions_StampAdded AFTER INSERT ON BTransactions BEGIN UPDATE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 215, 5, 'CREATE TRIGGER IF NOT EXISTS BTransactions_StampChanged AFTER UPDATE ON BTransactions BEGIN UPDATE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 215, 6, 'CREATE TRIGGER IF NOT EXISTS BTransactions_StampRemoved AFTER DELETE ON BTransactions BEGIN UPDATE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 215, 7, 'CREATE TRIGGER IF NOT EXISTS DInvoiceLines_StampAdded AFTER INSERT ON DInvoiceLines BEGIN UPDATE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 215, 8, 'CREATE TRIGGER IF NOT EXISTS DInvoiceLines_StampChanged AFTER UPDATE ON DInvoiceLines BEGIN UPDATE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 215, 9, 'CREATE TRIGGER IF NOT EXISTS DInvoiceLines_StampRemoved AFTER DELETE ON DInvoiceLines BEGIN UPDATE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 215, 10, 'CREATE TRIGGER IF NOT EXISTS DInvoices_StampAdded AFTER INSERT ON DInvoices BEGIN UPDATE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 215, 11, 'CREATE TRIGGER IF NOT EXISTS DInvoices_StampChanged AFTER UPDATE ON DInvoices BEGIN UPDATE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 215, 12, 'CREATE TRIGGER IF NOT EXISTS DInvoices_StampRemoved AFTER DELETE ON DInvoices BEGIN UPDATE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 215, 13, 'CREATE TRIGGER IF NOT EXISTS DInvoicePayments_StampAdded AFTER INSERT ON DInvoicePayments BEGIN UPDATE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 215, 14, 'CREATE TRIGGER IF NOT EXISTS DInvoicePayments_StampChanged AFTER UPDATE ON DInvoicePayments BEGIN UPDATE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 215, 15, 'CREATE TRIGGER IF NOT EXISTS DInvoicePayments_StampRemoved AFTER DELETE ON DInvoicePayments BEGIN UPDATE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 215, 16, 'CREATE TRIGGER IF NOT EXISTS CInvoiceLines_StampAdded AFTER INSERT ON CInvoiceLines BEGIN UPDATE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 215, 17, 'CREATE TRIGGER IF NOT EXISTS CInvoiceLines_StampChanged AFTER UPDATE ON CInvoiceLines BEGIN UPDATE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 215, 18, 'CREATE TRIGGER IF NOT EXISTS CInvoiceLines_StampRemoved AFTER DELETE ON CInvoiceLines BEGIN UPDATE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 215, 19, 'CREATE TRIGGER IF NOT EXISTS CInvoices_StampAdded AFTER INSERT ON CInvoices BEGIN UPDATE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 215, 20, 'CREATE TRIGGER IF NOT EXISTS CInvoices_StampChanged AFTER UPDATE ON CInvoices BEGIN UPDATE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 215, 21, 'CREATE TRIGGER IF NOT EXISTS CInvoices_StampRemoved AFTER DELETE ON CInvoices BEGIN UPDATE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 215, 22, 'CREATE TRIGGER IF NOT EXISTS CInvoicePayments_StampAdded AFTER INSERT ON CInvoicePayments BEGIN UPDATE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 215, 23, 'CREATE TRIGGER IF NOT EXISTS CInvoicePayments_StampChanged AFTER UPDATE ON CInvoicePayments BEGIN UPDATE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 215, 24, 'CREATE TRIGGER IF NOT EXISTS CInvoicePayments_StampRemoved AFTER DELETE ON CInvoicePayments BEGIN UPDATE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 215, 25, 'CREATE TRIGGER IF NOT EXISTS BOpeningBalances_StampAdded AFTER INSERT ON BOpeningBalances BEGIN UPDATE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 215, 26, 'CREATE TRIGGER IF NOT EXISTS BOpeningBalances_StampChanged AFTER UPDATE ON BOpeningBalances BEGIN UPDATE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 215, 27, 'CREATE TRIGGER IF NOT EXISTS BOpeningBalances_StampRemoved AFTER DELETE ON BOpeningBalances BEGIN UPDATE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 215, 28, 'CREATE TRIGGER IF NOT EXISTS BAccounts_StampAdded AFTER INSERT ON BAccounts BEGIN UPDATE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 215, 29, 'CREATE TRIGGER IF NOT EXISTS BAccounts_StampChanged AFTER UPDATE ON BAccounts BEGIN UPDATE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 215, 30, 'CREATE TRIGGER IF NOT EXISTS BAccounts_StampRemoved AFTER DELETE ON BAccounts BEGIN UPDATE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 215, 31, 'CREATE TRIGGER IF NOT EXISTS BAccountRules_StampAdded AFTER INSERT ON BAccountRules BEGIN UPDATE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 215, 32, 'CREATE TRIGGER IF NOT EXISTS BAccountRules_StampChanged AFTER UPDATE ON BAccountRules BEGIN UPDATE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 215, 33, 'CREATE TRIGGER IF NOT EXISTS BAccountRules_StampRemoved AFTER DELETE ON BAccountRules BEGIN UPDATE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 215, 34, 'CREATE TRIGGER IF NOT EXISTS UTaxCodes_StampAdded AFTER INSERT ON UTaxCodes BEGIN UPDATE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 215, 35, 'CREATE TRIGGER IF NOT EXISTS UTaxCodes_StampChanged AFTER UPDATE ON UTaxCodes BEGIN UPDATE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 215, 36, 'CREATE TRIGGER IF NOT EXISTS UTaxCodes_StampRemoved AFTER DELETE ON UTaxCodes BEGIN UPDATE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 215, 37, 'CREATE TRIGGER IF NOT EXISTS UPeriods_StampAdded AFTER INSERT ON UPeriods BEGIN UPDATE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 215, 38, 'CREATE TRIGGER IF NOT EXISTS UPeriods_StampChanged AFTER UPDATE ON UPeriods BEGIN UPDATE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 215, 39, 'CREATE TRIGGER IF NOT EXISTS UPeriods_StampRemoved AFTER DELETE ON UPeriods BEGIN UPDATE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 215, 40, 'CREATE TRIGGER IF NOT EXISTS BDepreciation_StampAdded AFTER INSERT ON BDepreciation BEGIN UPDATE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 215, 41, 'CREATE TRIGGER IF NOT EXISTS BDepreciation_StampChanged AFTER UPDATE ON BDepreciation BEGIN UPDATE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 215, 42, 'CREATE TRIGGER IF NOT EXISTS BDepreciation_StampRemoved AFTER DELETE ON BDepreciation BEGIN UPDATE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 215, 43, 'CREATE TRIGGER IF NOT EXISTS MTimesheets_StampAdded AFTER INSERT ON MTimesheets BEGIN UPDATE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 215, 44, 'CREATE TRIGGER IF NOT EXISTS MTimesheets_StampRemoved AFTER DELETE ON MTimesheets BEGIN UPDATE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 215, 45, 'CREATE TRIGGER IF NOT EXISTS MBills_StampAdded AFTER INSERT ON MBills BEGIN UPDATE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 215, 46, 'CREATE TRIGGER IF NOT EXISTS MBills_StampRemoved AFTER DELETE ON MBills BEGIN UPDATE UBooksStamp SET [Stamp] = [Stamp] + 1; END');

-- 1.0 revision 216: a bill's invoice number moves the stamp too. The cash drawer takes the cash
-- and cheque payments of a bill's invoice through the bill (MBills.InvoiceNumber), so a bill
-- moved to another invoice changes the closings as a bill coming or going does.
INSERT INTO History (VersionMajor, VersionMinor, VersionRevision, Sequence, Script) VALUES
    (1, 0, 216, 1, 'CREATE TRIGGER IF NOT EXISTS MBills_StampChanged AFTER UPDATE ON MBills BEGIN UPDATE UBooksStamp SET [Stamp] = [Stamp] + 1; END');
-- 1.0 revision 217: the stamp's triggers cost a bulk writer less. A trigger's update may no longer
-- fail (UPDATE OR IGNORE: the stamp's one row is never Null, so nothing is ignored): one that may
-- fail made every statement firing it keep a journal of its own, which each of a posting's
-- thousands of allocations paid. And a change of the cashbook, the invoice lines or the invoices
-- moves the stamp only when it sets a column some figure reads (the columns TotalsWrites tells;
-- a bill's, its invoice number),
-- so a bulk change of a text (a row's details, a line's description) fires nothing.
INSERT INTO History (VersionMajor, VersionMinor, VersionRevision, Sequence, Script) VALUES
    (1, 0, 217, 1, 'DROP TRIGGER IF EXISTS BTransactions_StampAdded'),
    (1, 0, 217, 2, 'CREATE TRIGGER IF NOT EXISTS BTransactions_StampAdded AFTER INSERT ON BTransactions BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 217, 3, 'DROP TRIGGER IF EXISTS BTransactions_StampChanged'),
    (1, 0, 217, 4, 'CREATE TRIGGER IF NOT EXISTS BTransactions_StampChanged AFTER UPDATE OF [Number], [ParentNumber], [Date], [PaymentType], [Account], [Amount], [AmountMultiplier], [Payment], [HasChildren], [ReferenceCode], [ReferenceNumber], [Reconciled], [ReconciledDate], [Accrued], [AccruedFrom], [AccruedTo], [AccruedDaily], [Depreciation], [DepreciationNumber], [ExtraTax], [CashDraw], [BankedCashDraw], [BankedDate] ON BTransactions BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 217, 5, 'DROP TRIGGER IF EXISTS BTransactions_StampRemoved'),
    (1, 0, 217, 6, 'CREATE TRIGGER IF NOT EXISTS BTransactions_StampRemoved AFTER DELETE ON BTransactions BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 217, 7, 'DROP TRIGGER IF EXISTS DInvoiceLines_StampAdded'),
    (1, 0, 217, 8, 'CREATE TRIGGER IF NOT EXISTS DInvoiceLines_StampAdded AFTER INSERT ON DInvoiceLines BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 217, 9, 'DROP TRIGGER IF EXISTS DInvoiceLines_StampChanged'),
    (1, 0, 217, 10, 'CREATE TRIGGER IF NOT EXISTS DInvoiceLines_StampChanged AFTER UPDATE OF [LineNumber], [InvoiceNumber], [Date], [Account], [Tax], [TotalDue], [StillDue], [Credit], [CreditedLineNumber], [ExtraTax], [TemplateNumber] ON DInvoiceLines BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 217, 11, 'DROP TRIGGER IF EXISTS DInvoiceLines_StampRemoved'),
    (1, 0, 217, 12, 'CREATE TRIGGER IF NOT EXISTS DInvoiceLines_StampRemoved AFTER DELETE ON DInvoiceLines BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 217, 13, 'DROP TRIGGER IF EXISTS DInvoices_StampAdded'),
    (1, 0, 217, 14, 'CREATE TRIGGER IF NOT EXISTS DInvoices_StampAdded AFTER INSERT ON DInvoices BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 217, 15, 'DROP TRIGGER IF EXISTS DInvoices_StampChanged'),
    (1, 0, 217, 16, 'CREATE TRIGGER IF NOT EXISTS DInvoices_StampChanged AFTER UPDATE OF [Number], [Date], [TemplateNumber], [Freight], [FreightTax] ON DInvoices BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 217, 17, 'DROP TRIGGER IF EXISTS DInvoices_StampRemoved'),
    (1, 0, 217, 18, 'CREATE TRIGGER IF NOT EXISTS DInvoices_StampRemoved AFTER DELETE ON DInvoices BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 217, 19, 'DROP TRIGGER IF EXISTS DInvoicePayments_StampAdded'),
    (1, 0, 217, 20, 'CREATE TRIGGER IF NOT EXISTS DInvoicePayments_StampAdded AFTER INSERT ON DInvoicePayments BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 217, 21, 'DROP TRIGGER IF EXISTS DInvoicePayments_StampChanged'),
    (1, 0, 217, 22, 'CREATE TRIGGER IF NOT EXISTS DInvoicePayments_StampChanged AFTER UPDATE ON DInvoicePayments BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 217, 23, 'DROP TRIGGER IF EXISTS DInvoicePayments_StampRemoved'),
    (1, 0, 217, 24, 'CREATE TRIGGER IF NOT EXISTS DInvoicePayments_StampRemoved AFTER DELETE ON DInvoicePayments BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 217, 25, 'DROP TRIGGER IF EXISTS CInvoiceLines_StampAdded'),
    (1, 0, 217, 26, 'CREATE TRIGGER IF NOT EXISTS CInvoiceLines_StampAdded AFTER INSERT ON CInvoiceLines BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 217, 27, 'DROP TRIGGER IF EXISTS CInvoiceLines_StampChanged'),
    (1, 0, 217, 28, 'CREATE TRIGGER IF NOT EXISTS CInvoiceLines_StampChanged AFTER UPDATE OF [LineNumber], [InvoiceNumber], [Date], [Account], [Tax], [TotalDue], [StillDue], [Credit], [CreditedLineNumber], [ExtraTax], [TemplateNumber] ON CInvoiceLines BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 217, 29, 'DROP TRIGGER IF EXISTS CInvoiceLines_StampRemoved'),
    (1, 0, 217, 30, 'CREATE TRIGGER IF NOT EXISTS CInvoiceLines_StampRemoved AFTER DELETE ON CInvoiceLines BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 217, 31, 'DROP TRIGGER IF EXISTS CInvoices_StampAdded'),
    (1, 0, 217, 32, 'CREATE TRIGGER IF NOT EXISTS CInvoices_StampAdded AFTER INSERT ON CInvoices BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 217, 33, 'DROP TRIGGER IF EXISTS CInvoices_StampChanged'),
    (1, 0, 217, 34, 'CREATE TRIGGER IF NOT EXISTS CInvoices_StampChanged AFTER UPDATE OF [Number], [Date], [TemplateNumber], [Freight], [FreightTax] ON CInvoices BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 217, 35, 'DROP TRIGGER IF EXISTS CInvoices_StampRemoved'),
    (1, 0, 217, 36, 'CREATE TRIGGER IF NOT EXISTS CInvoices_StampRemoved AFTER DELETE ON CInvoices BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 217, 37, 'DROP TRIGGER IF EXISTS CInvoicePayments_StampAdded'),
    (1, 0, 217, 38, 'CREATE TRIGGER IF NOT EXISTS CInvoicePayments_StampAdded AFTER INSERT ON CInvoicePayments BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 217, 39, 'DROP TRIGGER IF EXISTS CInvoicePayments_StampChanged'),
    (1, 0, 217, 40, 'CREATE TRIGGER IF NOT EXISTS CInvoicePayments_StampChanged AFTER UPDATE ON CInvoicePayments BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 217, 41, 'DROP TRIGGER IF EXISTS CInvoicePayments_StampRemoved'),
    (1, 0, 217, 42, 'CREATE TRIGGER IF NOT EXISTS CInvoicePayments_StampRemoved AFTER DELETE ON CInvoicePayments BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 217, 43, 'DROP TRIGGER IF EXISTS BOpeningBalances_StampAdded'),
    (1, 0, 217, 44, 'CREATE TRIGGER IF NOT EXISTS BOpeningBalances_StampAdded AFTER INSERT ON BOpeningBalances BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 217, 45, 'DROP TRIGGER IF EXISTS BOpeningBalances_StampChanged'),
    (1, 0, 217, 46, 'CREATE TRIGGER IF NOT EXISTS BOpeningBalances_StampChanged AFTER UPDATE ON BOpeningBalances BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 217, 47, 'DROP TRIGGER IF EXISTS BOpeningBalances_StampRemoved'),
    (1, 0, 217, 48, 'CREATE TRIGGER IF NOT EXISTS BOpeningBalances_StampRemoved AFTER DELETE ON BOpeningBalances BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 217, 49, 'DROP TRIGGER IF EXISTS BAccounts_StampAdded'),
    (1, 0, 217, 50, 'CREATE TRIGGER IF NOT EXISTS BAccounts_StampAdded AFTER INSERT ON BAccounts BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 217, 51, 'DROP TRIGGER IF EXISTS BAccounts_StampChanged'),
    (1, 0, 217, 52, 'CREATE TRIGGER IF NOT EXISTS BAccounts_StampChanged AFTER UPDATE ON BAccounts BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 217, 53, 'DROP TRIGGER IF EXISTS BAccounts_StampRemoved'),
    (1, 0, 217, 54, 'CREATE TRIGGER IF NOT EXISTS BAccounts_StampRemoved AFTER DELETE ON BAccounts BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 217, 55, 'DROP TRIGGER IF EXISTS BAccountRules_StampAdded'),
    (1, 0, 217, 56, 'CREATE TRIGGER IF NOT EXISTS BAccountRules_StampAdded AFTER INSERT ON BAccountRules BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 217, 57, 'DROP TRIGGER IF EXISTS BAccountRules_StampChanged'),
    (1, 0, 217, 58, 'CREATE TRIGGER IF NOT EXISTS BAccountRules_StampChanged AFTER UPDATE ON BAccountRules BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 217, 59, 'DROP TRIGGER IF EXISTS BAccountRules_StampRemoved'),
    (1, 0, 217, 60, 'CREATE TRIGGER IF NOT EXISTS BAccountRules_StampRemoved AFTER DELETE ON BAccountRules BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 217, 61, 'DROP TRIGGER IF EXISTS UTaxCodes_StampAdded'),
    (1, 0, 217, 62, 'CREATE TRIGGER IF NOT EXISTS UTaxCodes_StampAdded AFTER INSERT ON UTaxCodes BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 217, 63, 'DROP TRIGGER IF EXISTS UTaxCodes_StampChanged'),
    (1, 0, 217, 64, 'CREATE TRIGGER IF NOT EXISTS UTaxCodes_StampChanged AFTER UPDATE ON UTaxCodes BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 217, 65, 'DROP TRIGGER IF EXISTS UTaxCodes_StampRemoved'),
    (1, 0, 217, 66, 'CREATE TRIGGER IF NOT EXISTS UTaxCodes_StampRemoved AFTER DELETE ON UTaxCodes BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 217, 67, 'DROP TRIGGER IF EXISTS UPeriods_StampAdded'),
    (1, 0, 217, 68, 'CREATE TRIGGER IF NOT EXISTS UPeriods_StampAdded AFTER INSERT ON UPeriods BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 217, 69, 'DROP TRIGGER IF EXISTS UPeriods_StampChanged'),
    (1, 0, 217, 70, 'CREATE TRIGGER IF NOT EXISTS UPeriods_StampChanged AFTER UPDATE ON UPeriods BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 217, 71, 'DROP TRIGGER IF EXISTS UPeriods_StampRemoved'),
    (1, 0, 217, 72, 'CREATE TRIGGER IF NOT EXISTS UPeriods_StampRemoved AFTER DELETE ON UPeriods BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 217, 73, 'DROP TRIGGER IF EXISTS BDepreciation_StampAdded'),
    (1, 0, 217, 74, 'CREATE TRIGGER IF NOT EXISTS BDepreciation_StampAdded AFTER INSERT ON BDepreciation BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 217, 75, 'DROP TRIGGER IF EXISTS BDepreciation_StampChanged'),
    (1, 0, 217, 76, 'CREATE TRIGGER IF NOT EXISTS BDepreciation_StampChanged AFTER UPDATE ON BDepreciation BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 217, 77, 'DROP TRIGGER IF EXISTS BDepreciation_StampRemoved'),
    (1, 0, 217, 78, 'CREATE TRIGGER IF NOT EXISTS BDepreciation_StampRemoved AFTER DELETE ON BDepreciation BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 217, 79, 'DROP TRIGGER IF EXISTS MTimesheets_StampAdded'),
    (1, 0, 217, 80, 'CREATE TRIGGER IF NOT EXISTS MTimesheets_StampAdded AFTER INSERT ON MTimesheets BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 217, 81, 'DROP TRIGGER IF EXISTS MTimesheets_StampRemoved'),
    (1, 0, 217, 82, 'CREATE TRIGGER IF NOT EXISTS MTimesheets_StampRemoved AFTER DELETE ON MTimesheets BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 217, 83, 'DROP TRIGGER IF EXISTS MBills_StampAdded'),
    (1, 0, 217, 84, 'CREATE TRIGGER IF NOT EXISTS MBills_StampAdded AFTER INSERT ON MBills BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 217, 85, 'DROP TRIGGER IF EXISTS MBills_StampRemoved'),
    (1, 0, 217, 86, 'CREATE TRIGGER IF NOT EXISTS MBills_StampRemoved AFTER DELETE ON MBills BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END'),
    (1, 0, 217, 87, 'DROP TRIGGER IF EXISTS MBills_StampChanged'),
    (1, 0, 217, 88, 'CREATE TRIGGER IF NOT EXISTS MBills_StampChanged AFTER UPDATE OF [InvoiceNumber] ON MBills BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END');

-- 1.0 revision 218: the lines a bill line posted to the day's Medicare and veterans' invoices are
-- found by their reference. A bill's posting, its re-posting and the deletion of a bill line look
-- them up among every invoice of the two payers, whatever its date (a day invoice whose date was
-- changed keeps its lines), and without an index read every line of those invoices for each bill
-- line.
INSERT INTO History (VersionMajor, VersionMinor, VersionRevision, Sequence, Script) VALUES
    (1, 0, 218, 1, 'CREATE INDEX IF NOT EXISTS DInvoiceLines_ReferenceNumber ON DInvoiceLines ([ReferenceNumber])');
