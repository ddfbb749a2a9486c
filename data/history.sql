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

-- 1.0 revision 103: indexes of the account totals and of an account's amount over a date range:
-- each account's rows by date with the columns the sums read (ordinary rows), the accrued rows
-- alone, each account's invoice lines by date, and the purchase and sale rows of the depreciable
-- assets (QDepreciation).
INSERT INTO History (VersionMajor, VersionMinor, VersionRevision, Sequence, Script) VALUES
    (1, 0, 103, 1, 'CREATE INDEX IF NOT EXISTS BTransactions_AccountDate ON BTransactions ([Account], [HasChildren], [Accrued], [Date], [AmountMultiplier], [Amount], [ReferenceCode], [Number], [Reconciled], [ReconciledDate])'),
    (1, 0, 103, 2, 'CREATE INDEX IF NOT EXISTS BTransactions_Accruals ON BTransactions ([Account], [HasChildren], [AccruedTo], [AccruedFrom], [AccruedDaily], [AmountMultiplier], [Accrued]) WHERE [Accrued] <> 0 AND [HasChildren] = 0'),
    (1, 0, 103, 3, 'CREATE INDEX IF NOT EXISTS DInvoiceLines_AccountDate ON DInvoiceLines ([Account], [Date], [StillDue], [TotalDue], [Tax])'),
    (1, 0, 103, 4, 'CREATE INDEX IF NOT EXISTS CInvoiceLines_AccountDate ON CInvoiceLines ([Account], [Date], [StillDue], [TotalDue], [Tax])'),
    (1, 0, 103, 5, 'CREATE INDEX IF NOT EXISTS BTransactions_Assets ON BTransactions ([DepreciationNumber], [Depreciation], [Payment], [Number], [Account], [Amount]) WHERE [Depreciation] <> 0');
