-- Quorvel data file: table definitions, indexes and stored queries.
--
-- This script creates every table of a new business data file. It is compiled
-- into the program and run by CreateDatabase, and ClearDatabase brings a file
-- back to it. The seed rows of a new file are in seed.sql.
--
-- Conventions
--   Declared types are the Jet-like names the program maps to field types:
--     LONG      whole numbers, keys and counters
--     DOUBLE    floating numbers, rates as fractions of one
--     CURRENCY  money (declared "CURRENCY REAL", so SQLite keeps it a real number)
--     DATETIME  dates as TEXT 'yyyy-MM-dd', date-times 'yyyy-MM-dd HH:mm:ss',
--               times of day 'HH:mm'
--     YESNO     booleans stored as INTEGER 0/1, read as <> 0
--     TEXT(n)   short text
--     MEMO      long text (declared "MEMO TEXT", so SQLite keeps it text)
--   Every text column compares without regard to case (COLLATE NOCASE).
--   Keys that the program takes from counters (NextNumber) are plain
--   "LONG NOT NULL PRIMARY KEY" columns, never AUTOINCREMENT. Every table keeps
--   its rowid, which the recordset layer uses for bookmarks.
--   No foreign keys are declared: the program removes orphan rows itself.
--   No triggers. Statements end with a semicolon at the end of a line.
--   Column order matters where rows are inserted by position (UAudit,
--   DInvoicePayments, CInvoicePayments) and where validation messages follow
--   the column order (BTransactions, invoice lines, purchase order lines,
--   bill lines).

-- ---------------------------------------------------------------------------
-- Settings, users, counters and other system tables
-- ---------------------------------------------------------------------------

-- Database settings of this data file (name and text value).
CREATE TABLE USettings (Name TEXT NOT NULL PRIMARY KEY COLLATE NOCASE, Value TEXT);

-- Users who may log in to this data file. Password holds the salted digest
-- (compared exactly), an older file's 44-character digest until its user's
-- next log-in, or is empty/NULL for a user without a password yet.
CREATE TABLE UUsers (
    [Username]          TEXT(50) NOT NULL PRIMARY KEY COLLATE NOCASE,
    [Password]          TEXT(255),
    [AccessLevel]       LONG DEFAULT 0,
    [LastLogin]         DATETIME,
    [AllowUsers]        YESNO DEFAULT 0,
    [AllowDeletes]      YESNO DEFAULT 0,
    [AllowMaintenance]  YESNO DEFAULT 0,
    [NotifySchedules]   YESNO DEFAULT 0,
    [NotifyLoans]       YESNO DEFAULT 0
);

-- Named counters behind NextNumber. NextNumber is the number given out next.
CREATE TABLE UNumbers (
    [Counter]       TEXT(50) NOT NULL PRIMARY KEY COLLATE NOCASE,
    [Description]   TEXT(255) COLLATE NOCASE,
    [NextNumber]    LONG DEFAULT 1,
    [Configurable]  YESNO DEFAULT 0
);

-- Accounting periods. Exactly one is active once the file is set up.
CREATE TABLE UPeriods (
    [Number]       LONG NOT NULL PRIMARY KEY,
    [PeriodStart]  DATETIME,
    [PeriodEnd]    DATETIME,
    [Active]       YESNO DEFAULT 0
);

-- Audit trail. Rows are appended by position: keep these eleven columns in
-- this order.
CREATE TABLE UAudit (
    [AuditNumber]    LONG NOT NULL PRIMARY KEY,
    [AuditTime]      DATETIME,
    [AuditUser]      TEXT(50) COLLATE NOCASE,
    [AuditAction]    TEXT(50) COLLATE NOCASE,
    [Account]        TEXT(50) COLLATE NOCASE,
    [AuditAmount]    DOUBLE DEFAULT 0,
    [AuditArea]      TEXT(255) COLLATE NOCASE,
    [AuditRecord]    LONG DEFAULT 0,
    [PreviousTotal]  DOUBLE DEFAULT 0,
    [NewTotal]       DOUBLE DEFAULT 0,
    [RecordKind]     LONG DEFAULT 0
);
-- The audit trail of a run of days, read in its order (the "Audit" report).
CREATE INDEX UAudit_Time ON UAudit ([AuditTime], [AuditNumber]);

-- Goods and services tax codes. Rate is a fraction of one (0.1 is 10 %).
CREATE TABLE UTaxCodes (
    [Code]         TEXT(10) NOT NULL PRIMARY KEY COLLATE NOCASE,
    [Description]  TEXT(255) COLLATE NOCASE,
    [Rate]         DOUBLE DEFAULT 0,
    [Type]         TEXT(10) COLLATE NOCASE
);

-- Sole trader income tax brackets.
CREATE TABLE UTaxRates (
    [From]  CURRENCY REAL,
    [To]    CURRENCY REAL,
    [Rate]  DOUBLE DEFAULT 0
);

-- Standard texts (invoice and purchase order notes, quotation texts).
-- Line breaks are stored as "<br>".
CREATE TABLE UTemplates (
    [Name]      TEXT(255) COLLATE NOCASE,
    [Type]      TEXT(50) NOT NULL PRIMARY KEY COLLATE NOCASE,
    [Template]  MEMO TEXT COLLATE NOCASE
);

-- Step-by-step guides and their steps.
CREATE TABLE UWizards (
    [FormName]     TEXT(50) COLLATE NOCASE,
    [Name]         TEXT(50) NOT NULL PRIMARY KEY COLLATE NOCASE,
    [Description]  TEXT(255) COLLATE NOCASE
);

CREATE TABLE UWizardSteps (
    [Name]   TEXT(50) NOT NULL COLLATE NOCASE,
    [step]   LONG NOT NULL,
    [Body]   MEMO TEXT COLLATE NOCASE,
    [Video]  TEXT(255) COLLATE NOCASE,
    PRIMARY KEY ([Name], [step])
);

-- ---------------------------------------------------------------------------
-- Chart of accounts, posting rules and opening balances
-- ---------------------------------------------------------------------------

-- The chart of accounts. Account is made from the range: "1000 - 1999" or a
-- single number such as "4003.1". Top-level accounts have ParentAccount "0".
CREATE TABLE BAccounts (
    [Account]          TEXT(50) NOT NULL PRIMARY KEY COLLATE NOCASE,
    [ParentAccount]    TEXT(50) COLLATE NOCASE,
    [Description]      TEXT(255) COLLATE NOCASE,
    [Level]            LONG DEFAULT 0,
    [HasChildren]      YESNO DEFAULT 0,
    [CategoryAccount]  TEXT(50) COLLATE NOCASE,
    [StartRange]       DOUBLE,
    [EndRange]         DOUBLE,
    [DataEntryRole]    TEXT(1) COLLATE NOCASE,
    [ReportRole]       TEXT(1) COLLATE NOCASE,
    [TaxCode]          TEXT(10) COLLATE NOCASE,
    [CashItem]         YESNO DEFAULT 0,
    [Visible]          YESNO DEFAULT 1,
    [Fixed]            YESNO DEFAULT 0,
    [SpecialRole]      TEXT(50) COLLATE NOCASE
);
CREATE INDEX BAccounts_ParentAccount ON BAccounts ([ParentAccount]);
CREATE INDEX BAccounts_SpecialRole ON BAccounts ([SpecialRole]);
CREATE INDEX BAccounts_StartRange ON BAccounts ([StartRange]);
CREATE INDEX BAccounts_TaxCode ON BAccounts ([TaxCode]);

-- Display lists of the role codes: the first character of Role is the code.
CREATE TABLE BAccountDataEntryRoles (
    [Role]      TEXT(50) NOT NULL PRIMARY KEY COLLATE NOCASE,
    [Position]  LONG DEFAULT 0
);

CREATE TABLE BAccountReportRoles (
    [Role]      TEXT(50) NOT NULL PRIMARY KEY COLLATE NOCASE,
    [Position]  LONG DEFAULT 0
);

-- One posting rule per account. DebitAccount and DebitMultiplier govern the
-- credit-column amount, CreditAccount and CreditMultiplier the debit-column
-- amount. TaxAction "C" or "D" states one side net of tax.
CREATE TABLE BAccountRules (
    [Account]           TEXT(50) NOT NULL PRIMARY KEY COLLATE NOCASE,
    [DebitAccount]      TEXT(50) COLLATE NOCASE,
    [CreditAccount]     TEXT(50) COLLATE NOCASE,
    [TaxAction]         TEXT(1) COLLATE NOCASE,
    [DebitMultiplier]   DOUBLE DEFAULT 1,
    [CreditMultiplier]  DOUBLE DEFAULT 1
);
CREATE INDEX BAccountRules_DebitAccount ON BAccountRules ([DebitAccount]);
CREATE INDEX BAccountRules_CreditAccount ON BAccountRules ([CreditAccount]);

-- Opening amount of every account in every period. At most one row per
-- account and period.
CREATE TABLE BOpeningBalances (
    [Account]        TEXT(50) NOT NULL COLLATE NOCASE,
    [Period]         LONG NOT NULL,
    [OpeningDate]    DATETIME,
    [OpeningAmount]  CURRENCY REAL DEFAULT 0,
    UNIQUE ([Account], [Period])
);
CREATE INDEX BOpeningBalances_Period ON BOpeningBalances ([Period], [Account]);

-- ---------------------------------------------------------------------------
-- Cashbook
-- ---------------------------------------------------------------------------

-- The cashbook: one row per payment, receipt or split line. Top rows have
-- ParentNumber 0. Amount is stored including tax. Rows are written through the
-- program's one cashbook insert, which sets SortDate from Date when it is not
-- given.
CREATE TABLE BTransactions (
    [Number]              LONG NOT NULL PRIMARY KEY,
    [ParentNumber]        LONG DEFAULT 0,
    [Date]                DATETIME,
    [SortDate]            DATETIME,
    [PaymentType]         TEXT(50) COLLATE NOCASE,
    [PaymentNumber]       TEXT(50) COLLATE NOCASE,
    [Details]             TEXT(255) COLLATE NOCASE,
    [Account]             TEXT(50) COLLATE NOCASE,
    [Amount]              DOUBLE DEFAULT 0,
    [AmountMultiplier]    LONG DEFAULT 1,
    [Payment]             YESNO DEFAULT 0,
    [HasChildren]         YESNO DEFAULT 0,
    [ReferenceCode]       TEXT(10) COLLATE NOCASE,
    [ReferenceNumber]     LONG DEFAULT 0,
    [Reconciled]          YESNO DEFAULT 0,
    [ReconciledDate]      DATETIME,
    [Accrued]             YESNO DEFAULT 0,
    [AccruedFrom]         DATETIME,
    [AccruedTo]           DATETIME,
    [AccruedDaily]        DOUBLE DEFAULT 0,
    [Depreciation]        YESNO DEFAULT 0,
    [DepreciationNumber]  LONG DEFAULT 0,
    [ExtraTax]            CURRENCY REAL DEFAULT 0,
    [Automatic]           YESNO DEFAULT 0,
    [ChequeBank]          TEXT(50) COLLATE NOCASE,
    [ChequeName]          TEXT(255) COLLATE NOCASE,
    [ChequeBSB]           TEXT(10) COLLATE NOCASE,
    [ChequeAccount]       TEXT(50) COLLATE NOCASE,
    [Timestamp]           DATETIME,
    [CashDraw]            YESNO DEFAULT 0,
    [BankedCashDraw]      YESNO DEFAULT 0,
    [BankedDate]          DATETIME
);
-- The cashbook's indexes, each for the readers named beside it. A cashbook may
-- hold a million rows: every further index slows each write, so keep to these.
-- Month view: the top rows of one kind in one SortDate month; a parent's lines.
CREATE INDEX BTransactions_Month ON BTransactions ([ParentNumber], [Payment], [SortDate]);
-- Month view narrowed to one account (the cashbook's account filter).
CREATE INDEX BTransactions_AccountSortDate ON BTransactions ([Account], [SortDate]);
-- Top rows by date: the record search (newest first, a day's rows by number, with
-- the columns it shows and matches, so its pages are read from the index alone),
-- the cashbook exports and the cashbook report.
CREATE INDEX BTransactions_TopDate ON BTransactions ([ParentNumber], [Date], [Number], [Payment], [Amount], [Details]);
-- The rows that have lines: the upgrade that fills BParentChecks walks them
-- beside the parent numbers the lines name.
CREATE INDEX BTransactions_Parents ON BTransactions ([Number], [HasChildren]) WHERE [HasChildren] <> 0;
-- Rows that name the record they came from (a loan's receipt and repayments, wages
-- groups): the removal of a loan with its cashbook rows.
CREATE INDEX BTransactions_Reference ON BTransactions ([ReferenceNumber], [ReferenceCode]);
-- One account's ordinary rows over a run of days (account totals and amounts,
-- the audit row's new total, budgets), answered from the index alone, under
-- either accounting model (the accruals model leaves out invoice payments and
-- their reversals by the reference columns and the number).
CREATE INDEX BTransactions_AccountDate ON BTransactions ([Account], [HasChildren], [Accrued], [Date], [AmountMultiplier], [Amount], [ReferenceCode], [Number], [Reconciled], [ReconciledDate], [ReferenceNumber]);
-- One account's accrued rows (account totals and amounts), from the index alone
-- under either model, the amount with them (a row's daily amount is its amount
-- over its days); few rows are accrued, so the index stays small.
CREATE INDEX BTransactions_Accruals ON BTransactions ([Account], [HasChildren], [AccruedTo], [AccruedFrom], [AccruedDaily], [AmountMultiplier], [Amount], [Accrued], [Reconciled], [ReferenceCode], [ReferenceNumber], [Number]) WHERE [Accrued] <> 0 AND [HasChildren] = 0;
-- Every account's amounts over a run of days (account totals, charts, the
-- cashbook workbook).
CREATE INDEX BTransactions_Date ON BTransactions ([Date]);
-- Reconciled rows by reconciled date (the cash model's totals, the bank
-- reconciliation export).
CREATE INDEX BTransactions_ReconciledDate ON BTransactions ([ReconciledDate]) WHERE ReconciledDate IS NOT NULL;
-- The purchase and sale rows of a depreciable asset (QDepreciation).
CREATE INDEX BTransactions_Assets ON BTransactions ([DepreciationNumber], [Depreciation], [Payment], [Number], [Account], [Amount]) WHERE [Depreciation] <> 0;
-- The references of cheque payments by their value (a new payment's next
-- cheque number).
CREATE INDEX BTransactions_Cheques ON BTransactions (CAST([PaymentNumber] AS REAL)) WHERE [PaymentType] = 'Cheque' AND [Payment] <> 0;
-- The day book's rows of one day (QDaybook): the banked rows by the day they
-- were banked, the cheques by the day they were taken.
CREATE INDEX BTransactions_BankedDay ON BTransactions (date([BankedDate])) WHERE [BankedDate] IS NOT NULL;
CREATE INDEX BTransactions_ChequeDay ON BTransactions (date([Date])) WHERE [PaymentType] = 'Cheque';
-- The rows a banking of the cash drawer may still take: drawer rows and
-- debtor payment parents not banked yet, by payment type.
CREATE INDEX BTransactions_Unbanked ON BTransactions ([PaymentType]) WHERE [BankedCashDraw] = 0 AND ([CashDraw] <> 0 OR [ReferenceCode] = 'DINV');
-- Rows by amount and kind: the rows like a bank statement line that the upload
-- puts to the user, and those like an invoice payment. Amount leads and no date
-- is held, so that no reader of one kind or of a run of days is drawn to it.
CREATE INDEX BTransactions_Similar ON BTransactions ([Amount], [Payment]);
-- The accrued rows by the later of their date and their accrual's end ('' when
-- both are missing): the account totals' cash timing reads only the rows dated
-- in its year or accrued into it, never the accruals of earlier years, and reads
-- them from the index alone (few rows are accrued, so the index stays small).
CREATE INDEX BTransactions_AccruedUntil ON BTransactions (max(COALESCE([AccruedTo], ''), COALESCE([Date], '')), [Account], [Date], [AccruedFrom], [AccruedTo], [AccruedDaily], [AmountMultiplier], [Amount], [Payment], [Accrued], [HasChildren], [Reconciled], [ReferenceCode], [ReferenceNumber], [Number]) WHERE [Accrued] <> 0 AND [HasChildren] = 0;
-- Superannuation lines and the reversals of lines by date: the account totals'
-- superannuation still owed.
CREATE INDEX BTransactions_Super ON BTransactions ([Date]) WHERE ([ReferenceCode] = 'SUPER' OR [ReferenceCode] = 'REV') AND [ParentNumber] <> 0;
-- The rows that carry GST beyond their account's rate (prepaid GST) by date: the
-- account totals and the BAS read them without reading the year's rows.
CREATE INDEX BTransactions_ExtraTax ON BTransactions ([Date]) WHERE [ExtraTax] <> 0;

-- Each account's cashbook total of one month: its rows without split lines and not
-- accrued whose Date begins with Month ("yyyy-MM"), from 1 January 1900 on. The
-- audit row's new total adds the months before the current one from here. Amount
-- Null: the month's rows changed since it was summed, and its next reader sums it
-- again. The triggers mark the months a cashbook row enters and leaves.
CREATE TABLE BAccountMonths (
    [Account]             TEXT(50) COLLATE NOCASE NOT NULL,
    [Month]               TEXT NOT NULL,
    [Amount]              DOUBLE,
    PRIMARY KEY ([Account], [Month])
);
CREATE TRIGGER BTransactions_MonthAdded AFTER INSERT ON BTransactions WHEN NEW.[Account] IS NOT NULL AND typeof(NEW.[Date]) = 'text' BEGIN INSERT INTO BAccountMonths ([Account], [Month]) VALUES (NEW.[Account], substr(NEW.[Date], 1, 7)) ON CONFLICT DO UPDATE SET [Amount] = NULL; END;
CREATE TRIGGER BTransactions_MonthRemoved AFTER DELETE ON BTransactions WHEN OLD.[Account] IS NOT NULL AND typeof(OLD.[Date]) = 'text' BEGIN INSERT INTO BAccountMonths ([Account], [Month]) VALUES (OLD.[Account], substr(OLD.[Date], 1, 7)) ON CONFLICT DO UPDATE SET [Amount] = NULL; END;
CREATE TRIGGER BTransactions_MonthChanged AFTER UPDATE OF [Account], [Date], [Amount], [HasChildren], [Accrued] ON BTransactions BEGIN INSERT INTO BAccountMonths ([Account], [Month]) SELECT OLD.[Account], substr(OLD.[Date], 1, 7) WHERE OLD.[Account] IS NOT NULL AND typeof(OLD.[Date]) = 'text' ON CONFLICT DO UPDATE SET [Amount] = NULL; INSERT INTO BAccountMonths ([Account], [Month]) SELECT NEW.[Account], substr(NEW.[Date], 1, 7) WHERE NEW.[Account] IS NOT NULL AND typeof(NEW.[Date]) = 'text' ON CONFLICT DO UPDATE SET [Amount] = NULL; END;

-- The parent numbers that cashbook lines may name without their parent row: the
-- login's orphan sweep looks only at these. The triggers add a number when a row
-- that has lines goes (or takes another number) and when a line comes naming a
-- row that is not there, and take it off when the parent comes or the last of
-- its lines goes; the sweep takes off the rest.
CREATE TABLE BParentChecks (
    [ParentNumber]        LONG NOT NULL PRIMARY KEY
);
CREATE TRIGGER BTransactions_LinesAdded AFTER INSERT ON BTransactions BEGIN DELETE FROM BParentChecks WHERE [ParentNumber] = NEW.[Number]; INSERT OR IGNORE INTO BParentChecks ([ParentNumber]) SELECT NEW.[ParentNumber] WHERE NEW.[ParentNumber] <> 0 AND NOT EXISTS (SELECT 1 FROM BTransactions WHERE [Number] = NEW.[ParentNumber]); END;
CREATE TRIGGER BTransactions_LinesRemoved AFTER DELETE ON BTransactions BEGIN DELETE FROM BParentChecks WHERE [ParentNumber] = OLD.[ParentNumber] AND NOT EXISTS (SELECT 1 FROM BTransactions WHERE [ParentNumber] = OLD.[ParentNumber]); INSERT OR IGNORE INTO BParentChecks ([ParentNumber]) SELECT OLD.[Number] WHERE OLD.[Number] <> 0 AND EXISTS (SELECT 1 FROM BTransactions WHERE [ParentNumber] = OLD.[Number]); END;
CREATE TRIGGER BTransactions_LinesMoved AFTER UPDATE OF [Number], [ParentNumber] ON BTransactions BEGIN DELETE FROM BParentChecks WHERE [ParentNumber] = NEW.[Number]; DELETE FROM BParentChecks WHERE [ParentNumber] = OLD.[ParentNumber] AND NOT EXISTS (SELECT 1 FROM BTransactions WHERE [ParentNumber] = OLD.[ParentNumber]); INSERT OR IGNORE INTO BParentChecks ([ParentNumber]) SELECT OLD.[Number] WHERE OLD.[Number] <> 0 AND NOT EXISTS (SELECT 1 FROM BTransactions WHERE [Number] = OLD.[Number]) AND EXISTS (SELECT 1 FROM BTransactions WHERE [ParentNumber] = OLD.[Number]); INSERT OR IGNORE INTO BParentChecks ([ParentNumber]) SELECT NEW.[ParentNumber] WHERE NEW.[ParentNumber] <> 0 AND NOT EXISTS (SELECT 1 FROM BTransactions WHERE [Number] = NEW.[ParentNumber]); END;

-- Kept for deleted cashbook rows. Same columns as BTransactions, followed by
-- when and by whom the row was deleted.
CREATE TABLE BDeletedTransactions (
    [Number]              LONG,
    [ParentNumber]        LONG DEFAULT 0,
    [Date]                DATETIME,
    [SortDate]            DATETIME,
    [PaymentType]         TEXT(50) COLLATE NOCASE,
    [PaymentNumber]       TEXT(50) COLLATE NOCASE,
    [Details]             TEXT(255) COLLATE NOCASE,
    [Account]             TEXT(50) COLLATE NOCASE,
    [Amount]              DOUBLE DEFAULT 0,
    [AmountMultiplier]    LONG DEFAULT 1,
    [Payment]             YESNO DEFAULT 0,
    [HasChildren]         YESNO DEFAULT 0,
    [ReferenceCode]       TEXT(10) COLLATE NOCASE,
    [ReferenceNumber]     LONG DEFAULT 0,
    [Reconciled]          YESNO DEFAULT 0,
    [ReconciledDate]      DATETIME,
    [Accrued]             YESNO DEFAULT 0,
    [AccruedFrom]         DATETIME,
    [AccruedTo]           DATETIME,
    [AccruedDaily]        DOUBLE DEFAULT 0,
    [Depreciation]        YESNO DEFAULT 0,
    [DepreciationNumber]  LONG DEFAULT 0,
    [ExtraTax]            CURRENCY REAL DEFAULT 0,
    [Automatic]           YESNO DEFAULT 0,
    [ChequeBank]          TEXT(50) COLLATE NOCASE,
    [ChequeName]          TEXT(255) COLLATE NOCASE,
    [ChequeBSB]           TEXT(10) COLLATE NOCASE,
    [ChequeAccount]       TEXT(50) COLLATE NOCASE,
    [Timestamp]           DATETIME,
    [CashDraw]            YESNO DEFAULT 0,
    [BankedCashDraw]      YESNO DEFAULT 0,
    [BankedDate]          DATETIME,
    [DeletedTime]         DATETIME,
    [DeletedUser]         TEXT(50) COLLATE NOCASE
);
CREATE INDEX BDeletedTransactions_Number ON BDeletedTransactions ([Number]);
CREATE INDEX BDeletedTransactions_Account ON BDeletedTransactions ([Account]);

-- Depreciable assets. Method 1 prime cost, 2 diminishing value. Rate is in
-- per cent. The asset account and the sale proceeds come from the cashbook
-- rows that point to the asset (see QDepreciation).
CREATE TABLE BDepreciation (
    [Number]          LONG NOT NULL PRIMARY KEY,
    [Date]            DATETIME,
    [Method]          LONG DEFAULT 0,
    [Rate]            DOUBLE DEFAULT 0,
    [StartingAmount]  CURRENCY REAL DEFAULT 0,
    [SellDate]        DATETIME
);

-- Cheques. Batch holds the batch number as text, "0" for a cheque printed
-- at once.
CREATE TABLE BCheques (
    [Number]  LONG NOT NULL PRIMARY KEY,
    [Batch]   TEXT(50) COLLATE NOCASE,
    [Date]    DATETIME,
    [Payee]   TEXT(255) COLLATE NOCASE,
    [Amount]  CURRENCY REAL DEFAULT 0,
    [Body]    MEMO TEXT COLLATE NOCASE
);
CREATE INDEX BCheques_Batch ON BCheques ([Batch]);

CREATE TABLE BChequeBatches (
    [Number]       LONG NOT NULL PRIMARY KEY,
    [Name]         TEXT(255) COLLATE NOCASE,
    [Date]         DATETIME,
    [Printed]      YESNO DEFAULT 0,
    [DatePrinted]  DATETIME
);
CREATE INDEX BChequeBatches_Date ON BChequeBatches ([Date]);

-- Means of payment (Cash, Cheque, EFTPOS ...).
CREATE TABLE BPaymentTypes (
    [PaymentType]  TEXT(50) NOT NULL PRIMARY KEY COLLATE NOCASE
);

-- ---------------------------------------------------------------------------
-- Budgets and tax forms
-- ---------------------------------------------------------------------------

-- Budget headers with the totals of the last recalculation.
CREATE TABLE BBudget (
    [Number]          LONG NOT NULL PRIMARY KEY,
    [BudgetName]      TEXT(255) COLLATE NOCASE,
    [Date]            DATETIME,
    [OpeningBalance]  CURRENCY REAL DEFAULT 0,
    [Forecast_0]  CURRENCY REAL DEFAULT 0, [Forecast_1]  CURRENCY REAL DEFAULT 0,
    [Forecast_2]  CURRENCY REAL DEFAULT 0, [Forecast_3]  CURRENCY REAL DEFAULT 0,
    [Forecast_4]  CURRENCY REAL DEFAULT 0, [Forecast_5]  CURRENCY REAL DEFAULT 0,
    [Forecast_6]  CURRENCY REAL DEFAULT 0, [Forecast_7]  CURRENCY REAL DEFAULT 0,
    [Forecast_8]  CURRENCY REAL DEFAULT 0, [Forecast_9]  CURRENCY REAL DEFAULT 0,
    [Forecast_10] CURRENCY REAL DEFAULT 0, [Forecast_11] CURRENCY REAL DEFAULT 0,
    [Actual_0]    CURRENCY REAL DEFAULT 0, [Actual_1]    CURRENCY REAL DEFAULT 0,
    [Actual_2]    CURRENCY REAL DEFAULT 0, [Actual_3]    CURRENCY REAL DEFAULT 0,
    [Actual_4]    CURRENCY REAL DEFAULT 0, [Actual_5]    CURRENCY REAL DEFAULT 0,
    [Actual_6]    CURRENCY REAL DEFAULT 0, [Actual_7]    CURRENCY REAL DEFAULT 0,
    [Actual_8]    CURRENCY REAL DEFAULT 0, [Actual_9]    CURRENCY REAL DEFAULT 0,
    [Actual_10]   CURRENCY REAL DEFAULT 0, [Actual_11]   CURRENCY REAL DEFAULT 0,
    [Variance_0]  CURRENCY REAL DEFAULT 0, [Variance_1]  CURRENCY REAL DEFAULT 0,
    [Variance_2]  CURRENCY REAL DEFAULT 0, [Variance_3]  CURRENCY REAL DEFAULT 0,
    [Variance_4]  CURRENCY REAL DEFAULT 0, [Variance_5]  CURRENCY REAL DEFAULT 0,
    [Variance_6]  CURRENCY REAL DEFAULT 0, [Variance_7]  CURRENCY REAL DEFAULT 0,
    [Variance_8]  CURRENCY REAL DEFAULT 0, [Variance_9]  CURRENCY REAL DEFAULT 0,
    [Variance_10] CURRENCY REAL DEFAULT 0, [Variance_11] CURRENCY REAL DEFAULT 0
);

-- One row per budget and account.
CREATE TABLE BBudgetDetails (
    [Number]   LONG NOT NULL,
    [Account]  TEXT(50) NOT NULL COLLATE NOCASE,
    [Forecast_0]  CURRENCY REAL DEFAULT 0, [Forecast_1]  CURRENCY REAL DEFAULT 0,
    [Forecast_2]  CURRENCY REAL DEFAULT 0, [Forecast_3]  CURRENCY REAL DEFAULT 0,
    [Forecast_4]  CURRENCY REAL DEFAULT 0, [Forecast_5]  CURRENCY REAL DEFAULT 0,
    [Forecast_6]  CURRENCY REAL DEFAULT 0, [Forecast_7]  CURRENCY REAL DEFAULT 0,
    [Forecast_8]  CURRENCY REAL DEFAULT 0, [Forecast_9]  CURRENCY REAL DEFAULT 0,
    [Forecast_10] CURRENCY REAL DEFAULT 0, [Forecast_11] CURRENCY REAL DEFAULT 0,
    [Actual_0]    CURRENCY REAL DEFAULT 0, [Actual_1]    CURRENCY REAL DEFAULT 0,
    [Actual_2]    CURRENCY REAL DEFAULT 0, [Actual_3]    CURRENCY REAL DEFAULT 0,
    [Actual_4]    CURRENCY REAL DEFAULT 0, [Actual_5]    CURRENCY REAL DEFAULT 0,
    [Actual_6]    CURRENCY REAL DEFAULT 0, [Actual_7]    CURRENCY REAL DEFAULT 0,
    [Actual_8]    CURRENCY REAL DEFAULT 0, [Actual_9]    CURRENCY REAL DEFAULT 0,
    [Actual_10]   CURRENCY REAL DEFAULT 0, [Actual_11]   CURRENCY REAL DEFAULT 0,
    [Variance_0]  CURRENCY REAL DEFAULT 0, [Variance_1]  CURRENCY REAL DEFAULT 0,
    [Variance_2]  CURRENCY REAL DEFAULT 0, [Variance_3]  CURRENCY REAL DEFAULT 0,
    [Variance_4]  CURRENCY REAL DEFAULT 0, [Variance_5]  CURRENCY REAL DEFAULT 0,
    [Variance_6]  CURRENCY REAL DEFAULT 0, [Variance_7]  CURRENCY REAL DEFAULT 0,
    [Variance_8]  CURRENCY REAL DEFAULT 0, [Variance_9]  CURRENCY REAL DEFAULT 0,
    [Variance_10] CURRENCY REAL DEFAULT 0, [Variance_11] CURRENCY REAL DEFAULT 0,
    PRIMARY KEY ([Number], [Account])
);
CREATE INDEX BBudgetDetails_Account ON BBudgetDetails ([Account]);

-- Rules of the activity statement boxes. Formula is "{Account List}" for a
-- box that totals accounts, otherwise a formula over other boxes. Lists hold
-- items in double quotes separated by commas. The rules are evaluated in the
-- order the table returns them (insertion order), so there is deliberately no
-- index that starts with FormCode.
CREATE TABLE BTaxFormRules (
    [FormCode]        TEXT(10) NOT NULL COLLATE NOCASE,
    [FieldCode]       TEXT(10) NOT NULL COLLATE NOCASE,
    [Description]     TEXT(255) COLLATE NOCASE,
    [Formula]         TEXT(255) COLLATE NOCASE,
    [AccountList]     MEMO TEXT COLLATE NOCASE,
    [NonStandard]     YESNO DEFAULT 0,
    [SelectAccounts]  MEMO TEXT COLLATE NOCASE,
    [ExceptAccounts]  MEMO TEXT COLLATE NOCASE,
    [SelectTaxCode]   TEXT(255) COLLATE NOCASE,
    [UserExceptions]  MEMO TEXT COLLATE NOCASE
);
CREATE UNIQUE INDEX BTaxFormRules_Field ON BTaxFormRules ([FieldCode], [FormCode]);

-- ---------------------------------------------------------------------------
-- Clients, invoices, templates and scheduled payments
-- ---------------------------------------------------------------------------

-- Customers, suppliers, lenders and patients, keyed by the client code.
CREATE TABLE BClients (
    [Number]             TEXT(50) NOT NULL PRIMARY KEY COLLATE NOCASE,
    [Name]               TEXT(255) COLLATE NOCASE,
    [ABN]                TEXT(50) COLLATE NOCASE,
    [Address]            TEXT(255) COLLATE NOCASE,
    [Suburb]             TEXT(50) COLLATE NOCASE,
    [State]              TEXT(3) COLLATE NOCASE,
    [Postcode]           TEXT(4) COLLATE NOCASE,
    [ContactSalutation]  TEXT(50) COLLATE NOCASE,
    [ContactFirst]       TEXT(50) COLLATE NOCASE,
    [ContactLast]        TEXT(50) COLLATE NOCASE,
    [Phone]              TEXT(50) COLLATE NOCASE,
    [Fax]                TEXT(50) COLLATE NOCASE,
    [Mobile]             TEXT(50) COLLATE NOCASE,
    [Pager]              TEXT(50) COLLATE NOCASE,
    [Email]              TEXT(255) COLLATE NOCASE,
    [Web]                TEXT(255) COLLATE NOCASE,
    [Term]               TEXT(10) COLLATE NOCASE,
    [Supplier]           YESNO DEFAULT 0,
    [Lender]             YESNO DEFAULT 0,
    [ShipName]           TEXT(255) COLLATE NOCASE,
    [ShipAddress]        TEXT(255) COLLATE NOCASE,
    [ShipSuburb]         TEXT(50) COLLATE NOCASE,
    [ShipState]          TEXT(3) COLLATE NOCASE,
    [ShipPostcode]       TEXT(4) COLLATE NOCASE,
    [LastModified]       DATETIME
);
CREATE INDEX BClients_Name ON BClients ([Name]);

-- Patient details of a client (medical practitioners' edition).
CREATE TABLE BClientDetails_Patient (
    [Client]           TEXT(50) NOT NULL PRIMARY KEY COLLATE NOCASE,
    [LinkCode]         TEXT(50) COLLATE NOCASE,
    [LinkTo]           TEXT(50) COLLATE NOCASE,
    [Sex]              TEXT(1) COLLATE NOCASE,
    [PensionCode]      TEXT(1) COLLATE NOCASE,
    [PensionNumber]    TEXT(50) COLLATE NOCASE,
    [MCIndex]          TEXT(1) COLLATE NOCASE,
    [MCNumber]         TEXT(50) COLLATE NOCASE,
    [DateOfBirth]      DATETIME,
    [RecordNumber]     TEXT(50) COLLATE NOCASE,
    [SafetyNetNumber]  TEXT(50) COLLATE NOCASE,
    [DVANumber]        TEXT(50) COLLATE NOCASE
);

-- Debtor invoices. TemplateNumber 0 marks an ordinary invoice, any other
-- value the per-client header of a template's lines.
CREATE TABLE DInvoices (
    [Number]                LONG NOT NULL PRIMARY KEY,
    [Date]                  DATETIME,
    [Client]                TEXT(50) COLLATE NOCASE,
    [ReferenceNumber]       TEXT(20) COLLATE NOCASE,
    [TemplateNumber]        LONG DEFAULT 0,
    [RelatedPurchaseOrder]  TEXT(50) COLLATE NOCASE,
    [Freight]               CURRENCY REAL DEFAULT 0,
    [FreightTax]            CURRENCY REAL DEFAULT 0,
    [Notes]                 MEMO TEXT COLLATE NOCASE,
    [ShipName]              TEXT(255) COLLATE NOCASE,
    [ShipAddress]           TEXT(255) COLLATE NOCASE,
    [ShipSuburb]            TEXT(50) COLLATE NOCASE,
    [ShipState]             TEXT(3) COLLATE NOCASE,
    [ShipPostcode]          TEXT(4) COLLATE NOCASE
);
CREATE INDEX DInvoices_Client ON DInvoices ([Client]);
CREATE INDEX DInvoices_Date ON DInvoices ([Date]);
CREATE INDEX DInvoices_TemplateNumber ON DInvoices ([TemplateNumber], [Client]);

-- Creditor invoices (same columns as DInvoices).
CREATE TABLE CInvoices (
    [Number]                LONG NOT NULL PRIMARY KEY,
    [Date]                  DATETIME,
    [Client]                TEXT(50) COLLATE NOCASE,
    [ReferenceNumber]       TEXT(20) COLLATE NOCASE,
    [TemplateNumber]        LONG DEFAULT 0,
    [RelatedPurchaseOrder]  TEXT(50) COLLATE NOCASE,
    [Freight]               CURRENCY REAL DEFAULT 0,
    [FreightTax]            CURRENCY REAL DEFAULT 0,
    [Notes]                 MEMO TEXT COLLATE NOCASE,
    [ShipName]              TEXT(255) COLLATE NOCASE,
    [ShipAddress]           TEXT(255) COLLATE NOCASE,
    [ShipSuburb]            TEXT(50) COLLATE NOCASE,
    [ShipState]             TEXT(3) COLLATE NOCASE,
    [ShipPostcode]          TEXT(4) COLLATE NOCASE
);
CREATE INDEX CInvoices_Client ON CInvoices ([Client]);
CREATE INDEX CInvoices_Date ON CInvoices ([Date]);
CREATE INDEX CInvoices_TemplateNumber ON CInvoices ([TemplateNumber], [Client]);

-- Debtor invoice lines, also template lines and credits. LineNumber must stay
-- the first column. Amounts include tax, TaxAmount is per unit.
CREATE TABLE DInvoiceLines (
    [LineNumber]          LONG NOT NULL PRIMARY KEY,
    [InvoiceNumber]       LONG,
    [Date]                DATETIME,
    [SortDate]            DATETIME,
    [Description]         TEXT(255) COLLATE NOCASE,
    [Account]             TEXT(50) COLLATE NOCASE,
    [Quantity]            DOUBLE DEFAULT 1,
    [Price]               CURRENCY REAL DEFAULT 0,
    [Tax]                 DOUBLE DEFAULT 0,
    [TaxAmount]           CURRENCY REAL DEFAULT 0,
    [TotalDue]            CURRENCY REAL DEFAULT 0,
    [StillDue]            CURRENCY REAL DEFAULT 0,
    [Payed]               YESNO DEFAULT 0,
    [Credit]              YESNO DEFAULT 0,
    [CreditedLineNumber]  LONG DEFAULT 0,
    [ExtraTax]            CURRENCY REAL DEFAULT 0,
    [ReferenceNumber]     TEXT(50) COLLATE NOCASE,
    [TemplateNumber]      LONG DEFAULT 0,
    [TemplateClient]      TEXT(50) COLLATE NOCASE
);
CREATE INDEX DInvoiceLines_InvoiceNumber ON DInvoiceLines ([InvoiceNumber]);
CREATE INDEX DInvoiceLines_Account ON DInvoiceLines ([Account]);
CREATE INDEX DInvoiceLines_Date ON DInvoiceLines ([Date]);
CREATE INDEX DInvoiceLines_TemplateNumber ON DInvoiceLines ([TemplateNumber]);
CREATE INDEX DInvoiceLines_CreditedLineNumber ON DInvoiceLines ([CreditedLineNumber]);
CREATE INDEX DInvoiceLines_AccountDate ON DInvoiceLines ([Account], [Date], [StillDue], [TotalDue], [Tax], [LineNumber]);
CREATE INDEX DInvoiceLines_ReferenceNumber ON DInvoiceLines ([ReferenceNumber]);

-- Creditor invoice lines (same columns as DInvoiceLines).
CREATE TABLE CInvoiceLines (
    [LineNumber]          LONG NOT NULL PRIMARY KEY,
    [InvoiceNumber]       LONG,
    [Date]                DATETIME,
    [SortDate]            DATETIME,
    [Description]         TEXT(255) COLLATE NOCASE,
    [Account]             TEXT(50) COLLATE NOCASE,
    [Quantity]            DOUBLE DEFAULT 1,
    [Price]               CURRENCY REAL DEFAULT 0,
    [Tax]                 DOUBLE DEFAULT 0,
    [TaxAmount]           CURRENCY REAL DEFAULT 0,
    [TotalDue]            CURRENCY REAL DEFAULT 0,
    [StillDue]            CURRENCY REAL DEFAULT 0,
    [Payed]               YESNO DEFAULT 0,
    [Credit]              YESNO DEFAULT 0,
    [CreditedLineNumber]  LONG DEFAULT 0,
    [ExtraTax]            CURRENCY REAL DEFAULT 0,
    [ReferenceNumber]     TEXT(50) COLLATE NOCASE,
    [TemplateNumber]      LONG DEFAULT 0,
    [TemplateClient]      TEXT(50) COLLATE NOCASE
);
CREATE INDEX CInvoiceLines_InvoiceNumber ON CInvoiceLines ([InvoiceNumber]);
CREATE INDEX CInvoiceLines_Account ON CInvoiceLines ([Account]);
CREATE INDEX CInvoiceLines_Date ON CInvoiceLines ([Date]);
CREATE INDEX CInvoiceLines_TemplateNumber ON CInvoiceLines ([TemplateNumber]);
CREATE INDEX CInvoiceLines_CreditedLineNumber ON CInvoiceLines ([CreditedLineNumber]);
CREATE INDEX CInvoiceLines_AccountDate ON CInvoiceLines ([Account], [Date], [StillDue], [TotalDue], [Tax], [ExtraTax], [LineNumber]);

-- Allocation of payments to invoice lines. Rows are inserted by position:
-- keep these four columns in this order.
CREATE TABLE DInvoicePayments (
    [InvoiceLineNumber]  LONG,
    [TransactionNumber]  LONG,
    [InvoiceNumber]      LONG,
    [Amount]             CURRENCY REAL DEFAULT 0
);
CREATE INDEX DInvoicePayments_InvoiceLineNumber ON DInvoicePayments ([InvoiceLineNumber]);
CREATE INDEX DInvoicePayments_TransactionNumber ON DInvoicePayments ([TransactionNumber]);
CREATE INDEX DInvoicePayments_InvoiceNumber ON DInvoicePayments ([InvoiceNumber]);

CREATE TABLE CInvoicePayments (
    [InvoiceLineNumber]  LONG,
    [TransactionNumber]  LONG,
    [InvoiceNumber]      LONG,
    [Amount]             CURRENCY REAL DEFAULT 0
);
CREATE INDEX CInvoicePayments_InvoiceLineNumber ON CInvoicePayments ([InvoiceLineNumber]);
CREATE INDEX CInvoicePayments_TransactionNumber ON CInvoicePayments ([TransactionNumber]);
CREATE INDEX CInvoicePayments_InvoiceNumber ON CInvoicePayments ([InvoiceNumber]);

-- Invoice templates. ScheduleNumber 0 marks an ordinary template.
CREATE TABLE DInvoiceTemplates (
    [Number]          LONG NOT NULL PRIMARY KEY,
    [Description]     TEXT(255) COLLATE NOCASE,
    [DefaultClient]   TEXT(50) COLLATE NOCASE,
    [DefaultAccount]  TEXT(50) COLLATE NOCASE,
    [ScheduleNumber]  LONG DEFAULT 0
);

CREATE TABLE CInvoiceTemplates (
    [Number]          LONG NOT NULL PRIMARY KEY,
    [Description]     TEXT(255) COLLATE NOCASE,
    [DefaultClient]   TEXT(50) COLLATE NOCASE,
    [DefaultAccount]  TEXT(50) COLLATE NOCASE,
    [ScheduleNumber]  LONG DEFAULT 0
);
CREATE INDEX CInvoiceTemplates_ScheduleNumber ON CInvoiceTemplates ([ScheduleNumber]);

-- Payment schedules of creditor templates. NumberOfPayments and Frequency are
-- stored as typed. FrequencyUnit is "d", "w", "m", "q" or "yyyy".
CREATE TABLE CInvoiceSchedules (
    [Number]            LONG NOT NULL PRIMARY KEY,
    [StartDate]         DATETIME,
    [NumberOfPayments]  DOUBLE DEFAULT 0,
    [Frequency]         DOUBLE DEFAULT 0,
    [FrequencyUnit]     TEXT(10) COLLATE NOCASE,
    [Amount]            CURRENCY REAL DEFAULT 0,
    [PaymentType]       TEXT(50) COLLATE NOCASE
);

-- ---------------------------------------------------------------------------
-- Quotations, purchase orders and loans
-- ---------------------------------------------------------------------------

CREATE TABLE DQuotes (
    [Number]       LONG NOT NULL PRIMARY KEY,
    [Date]         DATETIME,
    [Client]       TEXT(50) COLLATE NOCASE,
    [PreMessage]   MEMO TEXT COLLATE NOCASE,
    [PostMessage]  MEMO TEXT COLLATE NOCASE
);
CREATE INDEX DQuotes_Client ON DQuotes ([Client]);
CREATE INDEX DQuotes_Date ON DQuotes ([Date]);

-- Quotation lines. Price is per unit without GST, TaxAmount per unit, Total
-- includes quantity and GST, Margin is in dollars.
CREATE TABLE DQuoteLines (
    [LineNumber]   LONG NOT NULL PRIMARY KEY,
    [QuoteNumber]  LONG,
    [Category]     TEXT(255) COLLATE NOCASE,
    [Description]  TEXT(255) COLLATE NOCASE,
    [Quantity]     DOUBLE DEFAULT 1,
    [Price]        CURRENCY REAL DEFAULT 0,
    [Tax]          DOUBLE DEFAULT 0,
    [TaxAmount]    CURRENCY REAL DEFAULT 0,
    [Total]        CURRENCY REAL DEFAULT 0,
    [Margin]       CURRENCY REAL DEFAULT 0
);
CREATE INDEX DQuoteLines_QuoteNumber ON DQuoteLines ([QuoteNumber]);

-- Print settings of the categories used on a quotation.
CREATE TABLE DQuoteCategories (
    [QuoteNumber]  LONG,
    [Category]     TEXT(255) COLLATE NOCASE,
    [Bold]         YESNO DEFAULT 0,
    [Underline]    YESNO DEFAULT 0,
    [Subtotal]     YESNO DEFAULT 0
);
CREATE UNIQUE INDEX DQuoteCategories_Category ON DQuoteCategories ([QuoteNumber], [Category]);

-- Cost sheet of a quotation line.
CREATE TABLE DQuoteCostLines (
    [CostLineNumber]   LONG NOT NULL PRIMARY KEY,
    [QuoteLineNumber]  LONG,
    [QuoteNumber]      LONG,
    [Supplier]         TEXT(50) COLLATE NOCASE,
    [Date]             DATETIME,
    [Description]      TEXT(255) COLLATE NOCASE,
    [Quantity]         DOUBLE DEFAULT 1,
    [Price]            CURRENCY REAL DEFAULT 0,
    [Tax]              DOUBLE DEFAULT 0,
    [TaxAmount]        CURRENCY REAL DEFAULT 0,
    [Total]            CURRENCY REAL DEFAULT 0,
    [Account]          TEXT(50) COLLATE NOCASE
);
CREATE INDEX DQuoteCostLines_QuoteLineNumber ON DQuoteCostLines ([QuoteLineNumber]);
CREATE INDEX DQuoteCostLines_QuoteNumber ON DQuoteCostLines ([QuoteNumber]);

-- Purchase orders and their lines.
CREATE TABLE CPurchaseOrders (
    [Number]        LONG NOT NULL PRIMARY KEY,
    [Date]          DATETIME,
    [Client]        TEXT(50) COLLATE NOCASE,
    [Notes]         MEMO TEXT COLLATE NOCASE,
    [Freight]       CURRENCY REAL DEFAULT 0,
    [FreightTax]    CURRENCY REAL DEFAULT 0,
    [ShipAddress]   TEXT(255) COLLATE NOCASE,
    [ShipSuburb]    TEXT(50) COLLATE NOCASE,
    [ShipState]     TEXT(3) COLLATE NOCASE,
    [ShipPostcode]  TEXT(4) COLLATE NOCASE,
    [ShipName]      TEXT(255) COLLATE NOCASE
);
CREATE INDEX CPurchaseOrders_Client ON CPurchaseOrders ([Client]);
CREATE INDEX CPurchaseOrders_Date ON CPurchaseOrders ([Date]);

CREATE TABLE CPurchaseOrderLines (
    [LineNumber]           LONG NOT NULL PRIMARY KEY,
    [PurchaseOrderNumber]  LONG,
    [Date]                 DATETIME,
    [Description]          TEXT(255) COLLATE NOCASE,
    [Account]              TEXT(50) COLLATE NOCASE,
    [Quantity]             DOUBLE DEFAULT 1,
    [Price]                CURRENCY REAL DEFAULT 0,
    [Tax]                  DOUBLE DEFAULT 0,
    [TaxAmount]            CURRENCY REAL DEFAULT 0,
    [TotalDue]             CURRENCY REAL DEFAULT 0
);
CREATE INDEX CPurchaseOrderLines_PurchaseOrderNumber ON CPurchaseOrderLines ([PurchaseOrderNumber]);
CREATE INDEX CPurchaseOrderLines_Account ON CPurchaseOrderLines ([Account]);

-- Loans. An empty Account means the account with the role CommercialLoan.
-- Rate is a yearly fraction (0.075 is 7.5 %).
CREATE TABLE CLoanSchedules (
    [Number]            LONG NOT NULL PRIMARY KEY,
    [Account]           TEXT(50) COLLATE NOCASE,
    [Description]       TEXT(255) COLLATE NOCASE,
    [Client]            TEXT(50) COLLATE NOCASE,
    [StartDate]         DATETIME,
    [NumberOfPayments]  LONG DEFAULT 0,
    [Frequency]         LONG DEFAULT 0,
    [FrequencyUnit]     TEXT(10) COLLATE NOCASE,
    [PaymentTime]       TEXT(50) COLLATE NOCASE,
    [Principal]         CURRENCY REAL DEFAULT 0,
    [Residual]          CURRENCY REAL DEFAULT 0,
    [Rate]              DOUBLE DEFAULT 0,
    [LoanType]          TEXT(50) COLLATE NOCASE,
    [PaymentType]       TEXT(50) COLLATE NOCASE
);
CREATE INDEX CLoanSchedules_Description ON CLoanSchedules ([Description]);
CREATE INDEX CLoanSchedules_Account ON CLoanSchedules ([Account]);

-- Repayment lines of a loan. Residual marks the one balloon line.
CREATE TABLE CLoanScheduleLines (
    [LineNumber]  LONG NOT NULL PRIMARY KEY,
    [LoanNumber]  LONG,
    [Date]        DATETIME,
    [Principal]   CURRENCY REAL DEFAULT 0,
    [Interest]    CURRENCY REAL DEFAULT 0,
    [Total]       CURRENCY REAL DEFAULT 0,
    [StillDue]    CURRENCY REAL DEFAULT 0,
    [Balance]     CURRENCY REAL DEFAULT 0,
    [Residual]    YESNO DEFAULT 0
);
CREATE INDEX CLoanScheduleLines_LoanNumber ON CLoanScheduleLines ([LoanNumber], [Date]);
CREATE INDEX CLoanScheduleLines_Date ON CLoanScheduleLines ([Date]);

-- ---------------------------------------------------------------------------
-- Medical practice
-- ---------------------------------------------------------------------------

-- Day sheets of the appointment book with the cash drawer figures.
CREATE TABLE MTimesheets (
    [Number]          LONG NOT NULL PRIMARY KEY,
    [Date]            DATETIME,
    [OpeningCash]     CURRENCY REAL DEFAULT 0,
    [OpeningCheque]   CURRENCY REAL DEFAULT 0,
    [OpeningCredit]   CURRENCY REAL DEFAULT 0,
    [BankedCash]      CURRENCY REAL DEFAULT 0,
    [IntroducedCash]  CURRENCY REAL DEFAULT 0
);
CREATE INDEX MTimesheets_Date ON MTimesheets ([Date]);

-- Time slots of a day sheet, one patient column per practitioner column.
CREATE TABLE MTimesheetLines (
    [LineNumber]   LONG NOT NULL PRIMARY KEY,
    [SheetNumber]  LONG,
    [Time]         DATETIME,
    [Client_0]     TEXT(255) COLLATE NOCASE,
    [Client_1]     TEXT(255) COLLATE NOCASE,
    [Client_2]     TEXT(255) COLLATE NOCASE,
    [Client_3]     TEXT(255) COLLATE NOCASE,
    [Client_4]     TEXT(255) COLLATE NOCASE,
    [Client_5]     TEXT(255) COLLATE NOCASE,
    [Client_6]     TEXT(255) COLLATE NOCASE,
    [Client_7]     TEXT(255) COLLATE NOCASE,
    [Client_8]     TEXT(255) COLLATE NOCASE,
    [Client_9]     TEXT(255) COLLATE NOCASE,
    [Client_10]    TEXT(255) COLLATE NOCASE,
    [Client_11]    TEXT(255) COLLATE NOCASE,
    [Client_12]    TEXT(255) COLLATE NOCASE,
    [Client_13]    TEXT(255) COLLATE NOCASE,
    [Client_14]    TEXT(255) COLLATE NOCASE,
    [Client_15]    TEXT(255) COLLATE NOCASE
);
CREATE INDEX MTimesheetLines_SheetNumber ON MTimesheetLines ([SheetNumber], [Time]);

-- Practitioners. A new practitioner is active unless set otherwise.
CREATE TABLE MOperators (
    [Number]       LONG NOT NULL PRIMARY KEY,
    [Name]         TEXT(50) COLLATE NOCASE,
    [BoundColumn]  LONG DEFAULT 0,
    [Active]       YESNO DEFAULT 1
);

-- Procedure notes of an appointment (sheet, slot and practitioner).
CREATE TABLE MProcedures (
    [Number]           LONG NOT NULL PRIMARY KEY,
    [SheetNumber]      LONG,
    [SheetLineNumber]  LONG,
    [Operator]         LONG,
    [Procedure]        TEXT(255) COLLATE NOCASE,
    [Notes]            MEMO TEXT COLLATE NOCASE
);
CREATE INDEX MProcedures_Slot ON MProcedures ([SheetNumber], [SheetLineNumber], [Operator]);

-- Patient bills, one per appointment and practitioner column.
CREATE TABLE MBills (
    [Number]           LONG NOT NULL PRIMARY KEY,
    [SheetNumber]      LONG,
    [SheetLineNumber]  LONG,
    [BoundColumn]      LONG DEFAULT 0,
    [Client]           TEXT(50) COLLATE NOCASE,
    [InvoiceNumber]    LONG DEFAULT 0,
    [Posted]           YESNO DEFAULT 0
);
CREATE INDEX MBills_Slot ON MBills ([SheetNumber], [SheetLineNumber], [BoundColumn]);
CREATE INDEX MBills_InvoiceNumber ON MBills ([InvoiceNumber]);

-- Lines of a patient bill.
CREATE TABLE MBillLines (
    [BillNumber]   LONG,
    [LineNumber]   LONG NOT NULL PRIMARY KEY,
    [ItemCode]     TEXT(50) COLLATE NOCASE,
    [Description]  TEXT(255) COLLATE NOCASE,
    [BillCode]     TEXT(50) COLLATE NOCASE,
    [Fee]          CURRENCY REAL DEFAULT 0,
    [Medicare]     CURRENCY REAL DEFAULT 0,
    [Gap]          CURRENCY REAL DEFAULT 0,
    [Repat]        CURRENCY REAL DEFAULT 0,
    [Total]        CURRENCY REAL DEFAULT 0,
    [Account]      TEXT(50) COLLATE NOCASE
);
CREATE INDEX MBillLines_BillNumber ON MBillLines ([BillNumber]);

-- Billing codes offered on bill lines.
CREATE TABLE MBillCodes (
    [BillCode]  TEXT(50) NOT NULL PRIMARY KEY COLLATE NOCASE
);

-- Schedule of fees. Item codes are text (so "10" sorts before "9") and are
-- not required to be unique.
CREATE TABLE MPrices (
    [ItemCode]     TEXT(50) COLLATE NOCASE,
    [Description]  TEXT(255) COLLATE NOCASE,
    [Fee]          CURRENCY REAL DEFAULT 0,
    [Medicare]     CURRENCY REAL DEFAULT 0,
    [Gap]          CURRENCY REAL DEFAULT 0,
    [Repat]        CURRENCY REAL DEFAULT 0,
    [Account]      TEXT(50) COLLATE NOCASE
);
CREATE INDEX MPrices_ItemCode ON MPrices ([ItemCode]);

-- ---------------------------------------------------------------------------
-- Bank statement import
-- ---------------------------------------------------------------------------

-- Parsing rules per bank: Pattern is applied from the start of field Field,
-- and the other columns name the submatch (from 0) that gives each value.
-- Empty (NULL) means the rule gives no such value. Fields names the layout
-- the rule reads by the number of fields of its lines: a bank's layouts are
-- the numbers its rules name (empty: the rule reads every layout; a bank
-- whose rules name none has one layout, as many fields as its rules read).
CREATE TABLE XBankStatementFormats (
    [BankVersion]    TEXT(10) COLLATE NOCASE,
    [Pattern]        TEXT(255) COLLATE NOCASE,
    [Field]          LONG,
    [Credit]         LONG,
    [Debit]          LONG,
    [PaymentType]    LONG,
    [PaymentNumber]  LONG,
    [Description]    LONG,
    [Fields]         LONG
);
CREATE INDEX XBankStatementFormats_BankVersion ON XBankStatementFormats ([BankVersion]);

-- Imported statements (worksheets) and their lines.
CREATE TABLE XBankStatements (
    [Number]       LONG NOT NULL PRIMARY KEY,
    [Date]         DATETIME,
    [Description]  TEXT(255) COLLATE NOCASE
);

CREATE TABLE XBankStatementLines (
    [Number]           LONG NOT NULL PRIMARY KEY,
    [StatementNumber]  LONG,
    [WillImport]       YESNO DEFAULT 0,
    [Imported]         YESNO DEFAULT 0,
    [Date]             DATETIME,
    [ReconciledDate]   DATETIME,
    [Payment]          YESNO DEFAULT 0,
    [PaymentType]      TEXT(50) COLLATE NOCASE,
    [PaymentNumber]    TEXT(50) COLLATE NOCASE,
    [Description]      TEXT(255) COLLATE NOCASE,
    [Account]          TEXT(50) COLLATE NOCASE,
    [Amount]           DOUBLE DEFAULT 0,
    [Balance]          DOUBLE DEFAULT 0,
    [Original]         MEMO TEXT COLLATE NOCASE
);
CREATE INDEX XBankStatementLines_StatementNumber ON XBankStatementLines ([StatementNumber]);

-- Translation of a bank's payment-type words into payment types.
CREATE TABLE XPaymentTypeMaps (
    [BankVersion]  TEXT(10) COLLATE NOCASE,
    [From]         TEXT(255) COLLATE NOCASE,
    [To]           TEXT(50) COLLATE NOCASE
);
CREATE INDEX XPaymentTypeMaps_From ON XPaymentTypeMaps ([BankVersion], [From]);

-- Accounts learned from the descriptions of uploaded statement lines.
CREATE TABLE XAccountMaps (
    [BankVersion]  TEXT(10) COLLATE NOCASE,
    [From]         TEXT(255) COLLATE NOCASE,
    [To]           TEXT(50) COLLATE NOCASE
);
CREATE INDEX XAccountMaps_From ON XAccountMaps ([From]);

-- ---------------------------------------------------------------------------
-- Scratch results. Every table except ZDepreciation holds rows per user.
-- ---------------------------------------------------------------------------

-- Account totals of the last calculation. An account may have two rows
-- (profit on sale, loss on sale, depreciation), so there is no unique key.
CREATE TABLE ZAccountTotals (
    [Username]        TEXT(50) COLLATE NOCASE,
    [Account]         TEXT(50) COLLATE NOCASE,
    [ParentAccount]   TEXT(50) COLLATE NOCASE,
    [Level]           LONG DEFAULT 0,
    [Amount]          DOUBLE DEFAULT 0,
    [YTD]             DOUBLE DEFAULT 0,
    [AccrualsAmount]  DOUBLE DEFAULT 0,
    [AccrualsYTD]     DOUBLE DEFAULT 0,
    [Credit]          DOUBLE DEFAULT 0,
    [Debit]           DOUBLE DEFAULT 0,
    [RealAmount]      DOUBLE DEFAULT 0,
    [RealYTD]         DOUBLE DEFAULT 0
);
CREATE INDEX ZAccountTotals_Username ON ZAccountTotals ([Username], [Account]);

-- Staging of period amounts for ZAccountTotals.
CREATE TABLE ZAccountTotalsYTD (
    [Username]       TEXT(50) COLLATE NOCASE,
    [Account]        TEXT(50) COLLATE NOCASE,
    [ParentAccount]  TEXT(50) COLLATE NOCASE,
    [Level]          LONG DEFAULT 0,
    [Amount]         DOUBLE DEFAULT 0
);
CREATE INDEX ZAccountTotalsYTD_Username ON ZAccountTotalsYTD ([Username], [Account]);

-- Accounts that already have a totals row.
CREATE TABLE ZAccountLookup (
    [Username]  TEXT(50) COLLATE NOCASE,
    [Account]   TEXT(50) COLLATE NOCASE
);
CREATE INDEX ZAccountLookup_Username ON ZAccountLookup ([Username], [Account]);

-- Monthly depreciation schedule of every asset (shared by all users).
CREATE TABLE ZDepreciation (
    [Number]             LONG,
    [Account]            TEXT(50) COLLATE NOCASE,
    [Year]               LONG,
    [Month]              LONG,
    [AmountDepreciated]  DOUBLE DEFAULT 0,
    [WDVRemaining]       DOUBLE DEFAULT 0
);
CREATE INDEX ZDepreciation_Number ON ZDepreciation ([Number], [Year], [Month]);

-- Cost and depreciation per asset account. One row per user and account:
-- the calculation relies on a second insert of the same pair failing.
CREATE TABLE ZDepreciationTotals (
    [Username]      TEXT(50) COLLATE NOCASE,
    [Account]       TEXT(50) COLLATE NOCASE,
    [Cost]          DOUBLE DEFAULT 0,
    [Depreciation]  DOUBLE DEFAULT 0,
    [Remove]        YESNO DEFAULT 0,
    UNIQUE ([Username], [Account])
);

-- Figures of the activity statement boxes. Amount may be NULL.
CREATE TABLE ZTaxFormTotals (
    [Username]   TEXT(50) COLLATE NOCASE,
    [FormCode]   TEXT(10) COLLATE NOCASE,
    [FieldCode]  TEXT(10) COLLATE NOCASE,
    [Amount]     DOUBLE
);
CREATE INDEX ZTaxFormTotals_Username ON ZTaxFormTotals ([Username], [FormCode], [FieldCode]);

-- Ageing of invoices, filled by the overdue and aged reports.
CREATE TABLE ZAged (
    [Username]     TEXT(50) COLLATE NOCASE,
    [Number]       LONG,
    [Client]       TEXT(50) COLLATE NOCASE,
    [Date]         DATETIME,
    [Balance]      CURRENCY REAL DEFAULT 0,
    [DaysOverdue]  LONG DEFAULT 0
);
CREATE INDEX ZAged_Username ON ZAged ([Username], [Number]);

-- ---------------------------------------------------------------------------
-- Stored queries. A view gives no row order: callers add their ORDER BY.
-- ---------------------------------------------------------------------------

-- Cashbook rows with the account's name and tax rate. Balance is the row's
-- signed amount as the bank sees it: receipts positive, payments negative.
-- NegativeAmount is the amount of a payment (negative, 0 on receipts),
-- PositiveAmount the amount of a receipt (0 on payments). Rate is the rate of
-- the account's tax code as a fraction (0 when the code is unknown).
CREATE VIEW QCashbook AS
SELECT t.*,
       a.Description AS AccountName,
       a.TaxCode AS TaxCode,
       COALESCE(c.Rate, 0) AS Rate,
       CASE WHEN t.Payment <> 0 THEN -t.Amount ELSE 0 END AS NegativeAmount,
       CASE WHEN t.Payment <> 0 THEN 0 ELSE t.Amount END AS PositiveAmount,
       CASE WHEN t.Payment <> 0 THEN -t.Amount ELSE t.Amount END AS Balance
FROM BTransactions AS t
LEFT JOIN BAccounts AS a ON a.Account = t.Account
LEFT JOIN UTaxCodes AS c ON c.Code = a.TaxCode;

-- Depreciable assets with their asset account (the account of the purchase
-- that is marked for depreciation) and their sale proceeds (the amount of the
-- receipts marked as the sale of the asset, NULL while unsold). Assets whose
-- purchase row no longer exists are left out.
CREATE VIEW QDepreciation AS
SELECT d.[Number] AS [Number],
       (SELECT p.Account FROM BTransactions AS p
         WHERE p.DepreciationNumber = d.[Number]
           AND p.Depreciation <> 0 AND p.Payment <> 0
         ORDER BY p.[Number] LIMIT 1) AS Account,
       d.[Date] AS [Date],
       d.StartingAmount AS StartingAmount,
       d.Method AS Method,
       d.Rate AS Rate,
       d.SellDate AS SellDate,
       (SELECT SUM(s.Amount) FROM BTransactions AS s
         WHERE s.DepreciationNumber = d.[Number]
           AND s.Depreciation <> 0 AND s.Payment = 0) AS SellAmount
FROM BDepreciation AS d
WHERE EXISTS (SELECT 1 FROM BTransactions AS p
               WHERE p.DepreciationNumber = d.[Number]
                 AND p.Depreciation <> 0 AND p.Payment <> 0);

-- Daily movement of the medical cash drawer, one or more rows per day.
-- A day's opening cash plus its SumOfCash is the cash left in the drawer at
-- the end of that day: the petty cash introduced, less what the day sheet's
-- banking took of the opening and petty cash and plus what it kept back (the
-- lines of its "BANK" row that it did not mark banked: its retained-cash rows,
-- "Cash Funds Banked" less "Cash Funds Retained"). The cash takings a banking
-- took go in and out on its day; takings not banked stay out, for a later
-- banking to gather. Only a banking that stands counts: its bank row deleted
-- (and its retained-cash rows with it) or never written (a banking cancelled),
-- the day takes nothing, whatever cash banked figure its sheet holds.
-- SumOfCheque is the cheques taken that day less the cheques banked that day.
CREATE VIEW QDaybook AS
SELECT date(s.[Date]) AS [Date],
       COALESCE(s.IntroducedCash, 0)
         - (SELECT TOTAL(c.Amount * c.AmountMultiplier)
              FROM BTransactions AS b
              INNER JOIN BTransactions AS c ON c.ParentNumber = b.[Number]
             WHERE b.ReferenceNumber = s.[Number] AND b.ReferenceCode = 'BANK'
               AND b.[Date] >= date(s.[Date]) AND b.[Date] < date(s.[Date], '+1 day')
               AND c.BankedCashDraw = 0 AND c.CashDraw = 0) AS SumOfCash,
       0 AS SumOfCheque
FROM MTimesheets AS s
UNION ALL
SELECT date(t.[Date]) AS [Date],
       0 AS SumOfCash,
       t.Amount * t.AmountMultiplier AS SumOfCheque
FROM BTransactions AS t
WHERE t.PaymentType = 'Cheque'
  AND (t.CashDraw <> 0
       OR t.[Number] IN (SELECT b.ParentNumber FROM BTransactions AS b
                          WHERE b.[Number] IN (SELECT p.TransactionNumber
                                                 FROM DInvoicePayments AS p
                                                 INNER JOIN MBills AS m ON p.InvoiceNumber = m.InvoiceNumber)))
UNION ALL
SELECT date(t.BankedDate) AS [Date],
       0 AS SumOfCash,
       -(t.Amount * t.AmountMultiplier) AS SumOfCheque
FROM BTransactions AS t
WHERE t.PaymentType = 'Cheque' AND t.BankedCashDraw <> 0 AND t.BankedDate IS NOT NULL
  AND (t.CashDraw <> 0
       OR t.[Number] IN (SELECT b.ParentNumber FROM BTransactions AS b
                          WHERE b.[Number] IN (SELECT p.TransactionNumber
                                                 FROM DInvoicePayments AS p
                                                 INNER JOIN MBills AS m ON p.InvoiceNumber = m.InvoiceNumber)));

-- The stamp of the books: one row, whose Stamp every write to a table the closings of the
-- periods read adds one to (the triggers below), whoever writes it: the closings kept for the
-- next process (ZCarriedClosings) are taken only while it is the one they were stored under. A
-- change of the cashbook, the invoice lines, the invoices or a bill moves it when it sets a column
-- some figure reads (every column but those TotalsWrites names unread). Each trigger's update gives
-- way rather than fail (OR IGNORE; the row is never Null): a trigger that may fail makes every
-- statement firing it keep a journal of its own in the transaction, which a bulk posting pays at
-- each of its statements.
CREATE TABLE UBooksStamp ( [Stamp] INTEGER NOT NULL );
INSERT INTO UBooksStamp ([Stamp]) VALUES (0);
CREATE TRIGGER BTransactions_StampAdded AFTER INSERT ON BTransactions BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END;
CREATE TRIGGER BTransactions_StampChanged AFTER UPDATE OF [Number], [ParentNumber], [Date], [PaymentType], [Account], [Amount], [AmountMultiplier], [Payment], [HasChildren], [ReferenceCode], [ReferenceNumber], [Reconciled], [ReconciledDate], [Accrued], [AccruedFrom], [AccruedTo], [AccruedDaily], [Depreciation], [DepreciationNumber], [ExtraTax], [CashDraw], [BankedCashDraw], [BankedDate] ON BTransactions BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END;
CREATE TRIGGER BTransactions_StampRemoved AFTER DELETE ON BTransactions BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END;
CREATE TRIGGER DInvoiceLines_StampAdded AFTER INSERT ON DInvoiceLines BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END;
CREATE TRIGGER DInvoiceLines_StampChanged AFTER UPDATE OF [LineNumber], [InvoiceNumber], [Date], [Account], [Tax], [TotalDue], [StillDue], [Credit], [CreditedLineNumber], [ExtraTax], [TemplateNumber] ON DInvoiceLines BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END;
CREATE TRIGGER DInvoiceLines_StampRemoved AFTER DELETE ON DInvoiceLines BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END;
CREATE TRIGGER DInvoices_StampAdded AFTER INSERT ON DInvoices BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END;
CREATE TRIGGER DInvoices_StampChanged AFTER UPDATE OF [Number], [Date], [TemplateNumber], [Freight], [FreightTax] ON DInvoices BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END;
CREATE TRIGGER DInvoices_StampRemoved AFTER DELETE ON DInvoices BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END;
CREATE TRIGGER DInvoicePayments_StampAdded AFTER INSERT ON DInvoicePayments BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END;
CREATE TRIGGER DInvoicePayments_StampChanged AFTER UPDATE ON DInvoicePayments BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END;
CREATE TRIGGER DInvoicePayments_StampRemoved AFTER DELETE ON DInvoicePayments BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END;
CREATE TRIGGER CInvoiceLines_StampAdded AFTER INSERT ON CInvoiceLines BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END;
CREATE TRIGGER CInvoiceLines_StampChanged AFTER UPDATE OF [LineNumber], [InvoiceNumber], [Date], [Account], [Tax], [TotalDue], [StillDue], [Credit], [CreditedLineNumber], [ExtraTax], [TemplateNumber] ON CInvoiceLines BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END;
CREATE TRIGGER CInvoiceLines_StampRemoved AFTER DELETE ON CInvoiceLines BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END;
CREATE TRIGGER CInvoices_StampAdded AFTER INSERT ON CInvoices BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END;
CREATE TRIGGER CInvoices_StampChanged AFTER UPDATE OF [Number], [Date], [TemplateNumber], [Freight], [FreightTax] ON CInvoices BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END;
CREATE TRIGGER CInvoices_StampRemoved AFTER DELETE ON CInvoices BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END;
CREATE TRIGGER CInvoicePayments_StampAdded AFTER INSERT ON CInvoicePayments BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END;
CREATE TRIGGER CInvoicePayments_StampChanged AFTER UPDATE ON CInvoicePayments BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END;
CREATE TRIGGER CInvoicePayments_StampRemoved AFTER DELETE ON CInvoicePayments BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END;
CREATE TRIGGER BOpeningBalances_StampAdded AFTER INSERT ON BOpeningBalances BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END;
CREATE TRIGGER BOpeningBalances_StampChanged AFTER UPDATE ON BOpeningBalances BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END;
CREATE TRIGGER BOpeningBalances_StampRemoved AFTER DELETE ON BOpeningBalances BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END;
CREATE TRIGGER BAccounts_StampAdded AFTER INSERT ON BAccounts BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END;
CREATE TRIGGER BAccounts_StampChanged AFTER UPDATE ON BAccounts BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END;
CREATE TRIGGER BAccounts_StampRemoved AFTER DELETE ON BAccounts BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END;
CREATE TRIGGER BAccountRules_StampAdded AFTER INSERT ON BAccountRules BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END;
CREATE TRIGGER BAccountRules_StampChanged AFTER UPDATE ON BAccountRules BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END;
CREATE TRIGGER BAccountRules_StampRemoved AFTER DELETE ON BAccountRules BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END;
CREATE TRIGGER UTaxCodes_StampAdded AFTER INSERT ON UTaxCodes BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END;
CREATE TRIGGER UTaxCodes_StampChanged AFTER UPDATE ON UTaxCodes BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END;
CREATE TRIGGER UTaxCodes_StampRemoved AFTER DELETE ON UTaxCodes BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END;
CREATE TRIGGER UPeriods_StampAdded AFTER INSERT ON UPeriods BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END;
CREATE TRIGGER UPeriods_StampChanged AFTER UPDATE ON UPeriods BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END;
CREATE TRIGGER UPeriods_StampRemoved AFTER DELETE ON UPeriods BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END;
CREATE TRIGGER BDepreciation_StampAdded AFTER INSERT ON BDepreciation BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END;
CREATE TRIGGER BDepreciation_StampChanged AFTER UPDATE ON BDepreciation BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END;
CREATE TRIGGER BDepreciation_StampRemoved AFTER DELETE ON BDepreciation BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END;
CREATE TRIGGER MTimesheets_StampAdded AFTER INSERT ON MTimesheets BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END;
CREATE TRIGGER MTimesheets_StampRemoved AFTER DELETE ON MTimesheets BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END;
CREATE TRIGGER MBills_StampAdded AFTER INSERT ON MBills BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END;
CREATE TRIGGER MBills_StampChanged AFTER UPDATE OF [InvoiceNumber] ON MBills BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END;
CREATE TRIGGER MBills_StampRemoved AFTER DELETE ON MBills BEGIN UPDATE OR IGNORE UBooksStamp SET [Stamp] = [Stamp] + 1; END;

-- A closing of the period before the one starting on PeriodStart, worked out under Model
-- ("cash" or "accruals"): its figures as the program's Layout writes them, with the stamp and
-- the schema version of the file they were good for.
CREATE TABLE ZCarriedClosings ( [PeriodStart] TEXT NOT NULL, [Model] TEXT NOT NULL, [Layout] INTEGER NOT NULL, [Stamp] INTEGER NOT NULL, [Schema] INTEGER NOT NULL, [Figures] BLOB NOT NULL, PRIMARY KEY ([PeriodStart], [Model]) );
