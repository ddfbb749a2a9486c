#include "controls/widgets/RecordNavigator.h"

#include "base/AppError.h"
#include "controls/widgets/NumberBox.h"
#include "platform/Db.h"
#include "platform/Recordset.h"
#include "platform/Vb.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

namespace {
QToolButton* arrow(QWidget* parent, const QString& name, QStyle::StandardPixmap icon, const QString& what)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setToolTip(what);
    b->setAccessibleName(what);
    b->setIcon(parent->style()->standardIcon(icon));
    // Reached by Tab (not by a click, which leaves the focus where the user works); Space clicks.
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}
} // namespace

RecordNavigator::RecordNavigator(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("adoSource"));
    setToolTip(QStringLiteral("Use the arrows to navigate through the existing records"));
    cmdFirst = arrow(this, QStringLiteral("cmdFirst"), QStyle::SP_MediaSkipBackward, QStringLiteral("First record"));
    cmdPrevious = arrow(this, QStringLiteral("cmdPrevious"), QStyle::SP_MediaSeekBackward, QStringLiteral("Previous record"));
    cmdNext = arrow(this, QStringLiteral("cmdNext"), QStyle::SP_MediaSeekForward, QStringLiteral("Next record"));
    cmdLast = arrow(this, QStringLiteral("cmdLast"), QStyle::SP_MediaSkipForward, QStringLiteral("Last record"));
    m_caption = new QLabel(this);
    m_caption->setObjectName(QStringLiteral("Caption"));
    m_caption->setFrameShape(QFrame::StyledPanel);
    m_caption->setMinimumWidth(140);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    row->addWidget(cmdFirst);
    row->addWidget(cmdPrevious);
    row->addWidget(m_caption, 1);
    row->addWidget(cmdNext);
    row->addWidget(cmdLast);
    connect(cmdFirst, &QToolButton::clicked, this, [this] { MoveFirst(); });
    connect(cmdPrevious, &QToolButton::clicked, this, [this] { MovePrevious(); });
    connect(cmdNext, &QToolButton::clicked, this, [this] { MoveNext(); });
    connect(cmdLast, &QToolButton::clicked, this, [this] { MoveLast(); });
}

RecordNavigator::~RecordNavigator() = default;

QString RecordNavigator::Caption() const { return m_caption->text(); }
void RecordNavigator::setCaption(const QString& caption) { m_caption->setText(caption); }

int RecordNavigator::RecordCount() const { return m_rs && m_rs->IsOpen() ? m_rs->RecordCount() : 0; }

int RecordNavigator::Position() const { return m_rs && m_rs->IsOpen() ? m_rs->AbsolutePosition() : 0; }

void RecordNavigator::fail(const QString& description)
{
    if (m_events.Error) m_events.Error(description);
}

bool RecordNavigator::setRecordSource(QSqlDatabase db, const QString& sql, const QVariantList& values)
{
    auto rs = std::make_unique<Recordset>();
    try {
        rs->Open(db, sql, values);
    } catch (const AppError& e) {
        fail(e.description());
        return false;
    }
    m_rs = std::move(rs);
    arrived();
    return true;
}

bool RecordNavigator::Refresh()
{
    if (!m_rs) return false;
    return moveWith([this] {
        const QVariant at = m_rs->AbsolutePosition() > 0 ? m_rs->Bookmark() : QVariant();
        m_rs->Requery();
        if (m_rs->RecordCount() == 0) return;
        try {
            if (at.isValid()) m_rs->setBookmark(at);
            else m_rs->MoveFirst();
        } catch (const AppError&) {
            m_rs->MoveFirst();
        }
    });
}

bool RecordNavigator::leaveRow()
{
    if (m_events.WillMove) {
        bool cancel = false;
        m_events.WillMove(cancel);
        if (cancel) return false;
    }
    return SaveBoundFields();
}

bool RecordNavigator::moveWith(const std::function<void()>& move)
{
    if (!m_rs || !m_rs->IsOpen() || !leaveRow()) return false;
    try {
        move();
    } catch (const AppError& e) {
        fail(e.description());
        return false;
    }
    arrived();
    return true;
}

bool RecordNavigator::MoveFirst()
{
    return RecordCount() > 0 && moveWith([this] { m_rs->MoveFirst(); });
}

bool RecordNavigator::MoveLast()
{
    return RecordCount() > 0 && moveWith([this] { m_rs->MoveLast(); });
}

bool RecordNavigator::MovePrevious()
{
    if (Position() <= 1) return false;
    return moveWith([this] { m_rs->MovePrevious(); });
}

bool RecordNavigator::MoveNext()
{
    if (Position() == 0 || Position() >= RecordCount()) return false;
    return moveWith([this] { m_rs->MoveNext(); });
}

bool RecordNavigator::MoveTo(int position)
{
    if (position < 1 || position > RecordCount()) return false;
    return moveWith([this, position] { m_rs->setAbsolutePosition(position); });
}

bool RecordNavigator::FindFirst(const QString& criteria)
{
    if (!m_rs || !m_rs->IsOpen()) return false;
    // The data file is asked for the matching rows as stored now, so a failed search leaves the
    // navigator where it stands, and a row another user added since the rows were read is found.
    QVariant found;
    try {
        found = m_rs->FirstMatch(criteria);
    } catch (const AppError& e) {
        fail(e.description());
        return false;
    }
    if (!found.isValid()) return false;
    return moveWith([this, found] {
        try {
            m_rs->setBookmark(found);
        } catch (const AppError&) {
            // Not among the rows read: they are read again, with it.
            m_rs->Requery();
            m_rs->setBookmark(found);
        }
    });
}

void RecordNavigator::bind(QLineEdit* box, const QString& field, bool isDate)
{
    m_bindings.append({box, field, isDate, false, QString()});
    if (Position() > 0) show(m_bindings.last());
}

void RecordNavigator::bindMoney(QLineEdit* box, const QString& field, const QString& invalid)
{
    m_bindings.append({box, field, false, true, QString()});
    NumberBox::Attach(box, NumberBox::Kind::Money, invalid);
    if (Position() > 0) show(m_bindings.last());
}

QString RecordNavigator::shown(const Binding& b) const
{
    const QVariant v = m_rs->Value(b.field);
    if (b.isMoney) return vb::FormatNumber(v.toDouble(), QStringLiteral("\"$\"#,##0.00"));
    if (v.isNull()) return QString();
    if (b.isDate) return vb::FormatDate(v.toDate(), QStringLiteral("dd/mm/yyyy"));
    return v.toString();
}

void RecordNavigator::show(Binding& b)
{
    b.shownText = Position() > 0 ? shown(b) : QString();
    b.box->setText(b.shownText);
}

void RecordNavigator::ShowBoundFields()
{
    for (Binding& b : m_bindings) show(b);
}

void RecordNavigator::ShowBoundField(QLineEdit* box)
{
    for (Binding& b : m_bindings)
        if (b.box == box) show(b);
}

QString RecordNavigator::ShownText(QLineEdit* box) const
{
    for (const Binding& b : m_bindings)
        if (b.box == box) return b.shownText;
    return QString();
}

bool RecordNavigator::SaveBoundFields()
{
    if (Position() == 0 || m_bindings.isEmpty()) return true;
    // What the user typed: a box whose text is not what it was shown. The row may have been read
    // again since (a write of the screen's own), so a box is never compared with the row as it
    // reads now: a box left alone is not written over a value another user stored meanwhile.
    const auto typed = [](const Binding& b) { return b.box->text() != b.shownText; };
    // A money box whose text is no amount is refused with its own message; nothing is written.
    for (const Binding& b : m_bindings)
        if (b.isMoney && typed(b) && !NumberBox::Check(b.box)) return false;
    // A date box whose text is no date, an emptied one as any other (a record never loses its
    // date), is refused before anything is written; the edit pending in the row is dropped, as for
    // any value the row refuses. The box shows the stored date again, so the user sees what stays
    // and the next way out of the record leaves it with that date.
    for (Binding& b : m_bindings)
        if (b.isDate && typed(b) && !vb::ParseDate(b.box->text()).isValid()) {
            show(b);
            const AppError refused(QString::fromLatin1(InvalidDateText));
            WriteFailed(refused);
            if (m_events.Refused) m_events.Refused(refused.description());
            else fail(refused.description());
            return false;
        }
    try {
        bool changed = false;
        for (Binding& b : m_bindings) {
            if (!typed(b)) continue;
            const QString stored = shown(b);
            // The box holds what the row holds now (a write of the screen's own): nothing to write.
            if (stored == b.box->text()) {
                b.shownText = stored;
                continue;
            }
            // The row read again holds another value than the box was shown: another user's.
            if (stored != b.shownText) throw DbError(Recordset::RowChangedError, QString::fromLatin1(Recordset::RowChangedText));
            const QString text = b.box->text().trimmed();
            QVariant value;
            if (b.isDate) {
                value = vb::ParseDate(text); // a date, checked above
            } else if (!text.isEmpty()) {
                if (b.isMoney) {
                    value = vb::ToNumber(text);
                } else {
                    value = text;
                }
            }
            m_rs->setValue(b.field, value);
            changed = true;
        }
        if (changed) {
            // What the screen's checks rely on is read again where it cannot change before the write.
            Transaction tx(m_rs->Connection());
            if (m_events.WillWrite) m_events.WillWrite();
            m_rs->Update();
            tx.commit();
        }
    } catch (const AppError& e) {
        WriteFailed(e);
        fail(e.description());
        return false;
    }
    // The boxes written show what was stored; the others keep what they were shown.
    for (Binding& b : m_bindings)
        if (typed(b)) show(b);
    return true;
}

void RecordNavigator::readStoredRow()
{
    if (Position() > 0 && !m_rs->ReadStoredRow() && m_rs->RecordCount() > 0) {
        // The row is gone: the navigator stands on the row after it, else the last. That row was
        // read with the gone one, so it is read as stored too when the screen asks (ReadAgain).
        m_rs->MoveNext();
        if (m_rs->isEOF()) m_rs->MoveLast();
        if (m_events.ReadAgain && m_events.ReadAgain()) readStoredRow();
    }
}

void RecordNavigator::ShowStoredRow()
{
    if (!m_rs || !m_rs->IsOpen()) return;
    try {
        readStoredRow();
    } catch (const AppError&) {
    }
    showArrival();
}

void RecordNavigator::UpdateRow()
{
    if (!m_rs || m_rs->Mode() == EditMode::None) return;
    try {
        m_rs->Update();
    } catch (const AppError& e) {
        WriteFailed(e);
        throw;
    } catch (...) {
        m_rs->CancelUpdate();
        throw;
    }
}

void RecordNavigator::WriteFailed(const AppError& e)
{
    if (!m_rs || !m_rs->IsOpen()) return;
    if (m_rs->Mode() != EditMode::None) m_rs->CancelUpdate();
    if (Recordset::RefusedForAnotherUser(e.number())) ShowStoredRow();
}

void RecordNavigator::arrived()
{
    // A row read before another user changed what it names is read as stored first (a failure to
    // read it is told, and the row shows as read).
    if (m_events.ReadAgain && Position() > 0) {
        try {
            if (m_events.ReadAgain()) readStoredRow();
        } catch (const AppError& e) {
            fail(e.description());
        }
    }
    showArrival();
}

void RecordNavigator::showArrival()
{
    const int count = RecordCount();
    const int at = Position();
    cmdFirst->setEnabled(at > 1);
    cmdPrevious->setEnabled(at > 1);
    cmdNext->setEnabled(at > 0 && at < count);
    cmdLast->setEnabled(at > 0 && at < count);
    ShowBoundFields();
    if (m_events.MoveComplete) m_events.MoveComplete();
}
