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
