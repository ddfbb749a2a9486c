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
