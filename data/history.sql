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
