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
};

class RecordsetData;

class Recordset {
public:
    Recordset();
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    // Opens the rows of a SELECT with its values bound in order. A keyset recordset over one
    // table (its FROM names one table) can write rows back; a static one is read-only. The cursor
    // stands on the first row (or at EOF when there is none). Raises DbError.
    void Open(QSqlDatabase db, const QString& sql, const QVariantList& values = {},
              CursorType cursor = CursorType::Keyset);
    void Close();
    bool IsOpen() const;
    QString Source() const;
    QSqlDatabase Connection() const;

    // Position
    bool isBOF() const;
    bool isEOF() const;
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    void Move(int rows);
    int RecordCount();              // rows visible through the filter
    int AbsolutePosition() const;   // 1-based; 0 at BOF or EOF
    void setAbsolutePosition(int position);
    QVariant Bookmark() const;      // the row's rowid; stays valid across Requery
    void setBookmark(const QVariant& bookmark); // raises DbError when the row is gone

    // Criteria as the screens write them: "Field = 'text'", "Number = 12", "[Date] >= #07/01/2003#",
    // "Name LIKE 'ab*'", joined with AND / OR and parentheses. Literals are bound, never pasted.
    // Find searches from the current row (skipping skipRecords rows) forwards or backwards and
    // stands on the first match, or at EOF (BOF backwards) when there is none.
    bool Find(const QString& criteria, int skipRecords = 0, bool forward = true);
    void setFilter(const QString& criteria); // empty text clears the filter
    QString Filter() const;

    std::unique_ptr<Recordset> Clone() const; // same rows and filter, own position
    void Requery();                           // reads the rows again, keeps position by bookmark where it can

    // Fields of the current row (the edit buffer while editing)
    int FieldCount() const;
    FieldInfo Field(int index) const;
    int FieldIndex(const QString& name) const; // case-insensitive; -1 when absent
    QVariant Value(int index) const;
    QVariant Value(const QString& name) const;
    QVariant OriginalValue(int index) const;   // the stored value, before edits
    void setValue(int index, const QVariant& value);
    void setValue(const QString& name, const QVariant& value);

    // Editing
    EditMode Mode() const;
    void AddNew();        // a new row in the edit buffer; nothing is written until Update
    void Update();        // writes the buffer (INSERT or UPDATE by rowid); raises DbError and keeps the buffer
    void CancelUpdate();  // drops the buffer
    void Delete();        // deletes the current row; the cursor stays on the deleted position until moved

private:
    std::unique_ptr<RecordsetData> d;
};
