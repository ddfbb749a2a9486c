#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <memory>

// The recordset the screens and the data-entry grid work through: a cursor over the rows of one
// SELECT, with positions, bookmarks, find and filter, and an edit buffer written back to the
// row's table by rowid.
//
// Rows are read as the cursor gets to them: opening a recordset over a large table reads its
// first page of rowids and the values of the rows shown, not the table. Moving away from a row
// with a pending edit saves it first (Update). Dates read as QDate (date-only values), QDateTime
// or QTime; yes/no fields as bool; Null as an invalid QVariant.
//
// Field type codes, as the grid converts values by them.
namespace FieldType {
enum Code { Long = 3, Double = 5, Currency = 6, Date = 7, Boolean = 11, Text = 202, Memo = 203 };
}

enum class CursorType { Static, Keyset };
enum class EditMode { None, InProgress, Add };

struct FieldInfo {
    QString name;     // the column's name in the result
    int type = FieldType::Text;
    bool updatable = false; // a column of the row's table that can be written back
    int size = 0;           // the longest text a TEXT(n) column takes; 0 when not limited
};

class RecordsetData;

class Recordset {
public:
    Recordset();
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    // Opens the rows of a SELECT with its values bound in order. A keyset recordset whose FROM
    // begins with a table (other tables may be joined to it for more columns) writes the rows of
    // that table back, by rowid; a static one, and any other SELECT, is read-only. The cursor
    // stands on the first row (or at EOF when there is none). Raises DbError.
    void Open(QSqlDatabase db, const QString& sql, const QVariantList& values = {},
              CursorType cursor = CursorType::Keyset);
    void Close();
    bool IsOpen() const;
    QString Source() const;
    QSqlDatabase Connection() const;
    CursorType Cursor() const;
    // True when rows can be added, changed and deleted: a keyset recordset over one table.
    bool IsUpdatable() const;

    // Position
    bool isBOF() const;
    bool isEOF() const;
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    void Move(int rows);
    int RecordCount();              // rows visible through the filter (reads the rest of the rowids)
    int AbsolutePosition() const;   // 1-based; 0 at BOF or EOF
    void setAbsolutePosition(int position);
    QVariant Bookmark() const;      // the row's rowid (a row number when the source has no rowid);
                                    // stays valid across Requery
    void setBookmark(const QVariant& bookmark); // raises DbError when the row is gone

    // Criteria as the screens write them: "Field = 'text'", "Number = 12", "[Date] >= #07/01/2003#",
    // "Name LIKE 'ab*'", joined with AND / OR and parentheses (the grammar: RecordsetCriteria).
    // Literals are bound, never pasted; field names must be the recordset's own.
    // Find searches from the current row (skipping skipRecords rows) forwards or backwards and
    // stands on the first match, or at EOF (BOF backwards) when there is none.
    bool Find(const QString& criteria, int skipRecords = 0, bool forward = true);
    // The bookmark of the first row, in the recordset's order, on whose criteria hold as the rows
    // are stored now (the filter applies); invalid when there is none. One statement asks the data
    // file for the matching rows; the rows of the recordset are read on only as far as needed to
    // place them. A match that is not among the rows read (another user added it since) is
    // returned when no row read matches: setBookmark then fails, and Requery reads it in. The
    // cursor does not move.
    QVariant FirstMatch(const QString& criteria);
    void setFilter(const QString& criteria); // empty text clears the filter
    QString Filter() const;

    std::unique_ptr<Recordset> Clone() const; // same rows and filter, own position
    // Reads the rows again, at least as far as they had been read (in one statement), and keeps
    // the position by bookmark where it can.
    void Requery();

    // Fields of the current row (the edit buffer while editing)
    int FieldCount() const;
    FieldInfo Field(int index) const;
    int FieldIndex(const QString& name) const; // case-insensitive; -1 when absent
    QStringList FieldNames() const;
    QVariant Value(int index) const;
    QVariant Value(const QString& name) const;
    QVariant OriginalValue(int index) const;   // the stored value, before edits
    void setValue(int index, const QVariant& value);
    void setValue(const QString& name, const QVariant& value);

    // Editing
    EditMode Mode() const;
    void AddNew();        // a new row in the edit buffer; nothing is written until Update
    // Writes the buffer (INSERT, or UPDATE by rowid and the table's key as read: its primary key,
    // else a unique constraint or index, else every column); raises DbError and keeps the buffer.
    // A row another user deleted, or replaced under its rowid, is not written. A field written
    // over must still hold what it held when the edit began, and a row of a table without a key
    // every value it was read with: when another user has changed it since, nothing is written
    // and RowChangedError is raised (the row then reads what is stored).
    void Update();
    void CancelUpdate();  // drops the buffer
    // Reads the current row's values again (allRows: every row's, as the cursor gets to them),
    // so changes other users made since show; the row's key is taken again with them, and writes
    // go to the row read then.
    void Resync(bool allRows = false);
    static constexpr int RowChangedError = 3197;
    // What a save refused with RowChangedError tells the user.
    static constexpr char RowChangedText[] = "Another user has changed this row since it was shown here. Your changes were "
                                             "not saved; the row now shows what is stored.";
    // The row read is no longer stored (deleted, or its rowid given to a row of another key).
    static constexpr int RowGoneError = 3167;
    // What a save refused with RowGoneError tells the user.
    static constexpr char RowGoneText[] = "The row cannot be saved: it has been deleted since it was read.";
    // True for the errors of a write or a delete refused because another user changed, replaced or
    // deleted the row since it was read (RowChangedError, RowGoneError).
    static bool RefusedForAnotherUser(int errorNumber) { return errorNumber == RowChangedError || errorNumber == RowGoneError; }
    // After a write or a delete of the current row was refused because another user changed,
    // replaced or deleted it (RowChangedError, RowGoneError): the row as stored now. A row that
    // still holds the key it was read with is read again; a row another user wrote in its place
    // (the key it was read with, under a rowid of its own) takes its place when it is one of the
    // recordset's rows; else the row leaves the recordset and the cursor stands on its position as
    // after Delete. True when the cursor stands on a row afterwards.
    bool ReadStoredRow();
    // Deletes the current row; the cursor stays on the deleted position until moved (MoveNext goes
    // to the row after it, MovePrevious to the row before). A row another user deleted since it
    // was read, or replaced under its rowid, is not deleted: DbError, nothing changes.
    void Delete();

private:
    std::unique_ptr<RecordsetData> d;
};
