#include "controls/widgets/ScreenProcedures.h"

#include "controls/TypeAheadList.h"
#include "controls/widgets/DataFlexGrid.h"
#include "controls/widgets/WindowProtocol.h"
#include "controls/widgets/aFormHeader.h"
#include "platform/AppEnvironment.h"
#include "platform/Prompt.h"
#include "platform/Services.h"
#include "platform/TextFold.h"
#include "platform/Vb.h"

#include <functional>
#include <optional>
#include <QEvent>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>

namespace {

// The completion list of a text box, read at the first key typed while it has the focus and kept
// until the focus leaves it: the keys of one visit ask the data file once, and the next visit
// reads what was saved meanwhile.
class FocusedTypeAhead : public QObject {
public:
    explicit FocusedTypeAhead(QWidget* box) : QObject(box)
    {
        setObjectName(QLatin1String(Name));
        box->installEventFilter(this);
    }
    // The box's kept list of source, read now when it has none of it.
    static const TypeAheadList& Of(QWidget* box, const QString& source, const std::function<TypeAheadList()>& read)
    {
        auto* kept = dynamic_cast<FocusedTypeAhead*>(box->findChild<QObject*>(QLatin1String(Name), Qt::FindDirectChildrenOnly));
        if (!kept) kept = new FocusedTypeAhead(box);
        if (!kept->m_list || kept->m_source != source) {
            kept->m_list = read();
            kept->m_source = source;
        }
        return *kept->m_list;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut) m_list.reset();
        return false;
    }

private:
    static constexpr char Name[] = "FocusedTypeAhead";
    QString m_source;
    std::optional<TypeAheadList> m_list;
};

constexpr char DefaultName[] = "Verdana";
constexpr double DefaultSize = 8;

bool settingFlag(const QString& text)
{
    const QString t = text.trimmed().toLower();
    return t == "true" || t == "yes" || t == "on" || (!t.isEmpty() && vb::IsNumeric(t) && vb::ToNumber(t) != 0);
}

QFont fontFromSettings(const QString& prefix)
{
    AppEnvironment& e = env();
    QString name = e.GetLocalSetting(prefix + "Name").trimmed();
    if (name.isEmpty()) name = QString::fromLatin1(DefaultName);
    double size = vb::Val(e.GetLocalSetting(prefix + "Size"));
    if (!(size >= 1 && size <= 200)) size = DefaultSize;
    QFont f(name);
    f.setPointSizeF(size);
    f.setBold(settingFlag(e.GetLocalSetting(prefix + "Bold")));
    f.setItalic(settingFlag(e.GetLocalSetting(prefix + "Italic")));
    return f;
}


// The data-entry grid, known by its class name (a class of that name in any namespace).
bool isGrid(const QWidget* w)
{
    for (const QMetaObject* m = w->metaObject(); m; m = m->superClass()) {
        const QLatin1String name(m->className());
        if (name == QLatin1String("DataFlexGrid") || name.endsWith(QLatin1String("::DataFlexGrid"))) return true;
    }
    return false;
}

bool isLeftAlone(const QWidget* w)
{
    if (qobject_cast<const aFormHeader*>(w)) return true;
    if (ControlTag(w) == QLatin1String("{NOFONTCHANGE}")) return true;
    if (auto* frame = qobject_cast<const QFrame*>(w)) {
        const auto shape = frame->frameShape();
        if (shape == QFrame::HLine || shape == QFrame::VLine) return true;
    }
    if (auto* label = qobject_cast<const QLabel*>(w)) {
        if (!label->pixmap().isNull()) return true;
    }
    return false;
}

// Widgets built of inner widgets of their own: their parts follow them and are not controls.
bool isComposite(const QWidget* w)
{
    return isGrid(w) || qobject_cast<const aFormHeader*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QCalendarWidget*>(w) ||
           (qobject_cast<const QAbstractScrollArea*>(w) && !qobject_cast<const QScrollArea*>(w));
}

void collectControls(QWidget* parent, QList<QWidget*>& out)
{
    const QObjectList children = parent->children();
    for (QObject* o : children) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow()) continue;
        out.append(w);
        if (auto* area = qobject_cast<QScrollArea*>(w)) {
            if (area->widget()) {
                out.append(area->widget());
                collectControls(area->widget(), out);
            }
            continue;
        }
        if (!isComposite(w)) collectControls(w, out);
    }
}

// Makes a control's present font its own, so a font given to its container does not reach it.
void pinFont(QWidget* w)
{
    QFont f = w->font();
    f.setFamily(f.family());
    if (f.pointSizeF() > 0) f.setPointSizeF(f.pointSizeF());
    f.setBold(f.bold());
    f.setItalic(f.italic());
    w->setFont(f);
}

} // namespace

QFont DefaultFontSetting() { return fontFromSettings(QStringLiteral("DefaultFont")); }
QFont GridFontSetting() { return fontFromSettings(QStringLiteral("GridFont")); }

void ApplyFontSettings(QWidget* window)
{
    if (!window) return;
    const QFont defaultFont = DefaultFontSetting();
    const QFont gridFont = GridFontSetting();

    QList<QWidget*> controls;
    collectControls(window, controls);
    // Controls that keep their font are pinned first, so what their containers get does not
    // reach them.
    for (QWidget* w : controls)
        if (!isGrid(w) && isLeftAlone(w)) pinFont(w);

    for (QWidget* w : controls) {
        if (isGrid(w)) {
            w->setFont(gridFont);
            continue;
        }
        if (isLeftAlone(w)) continue;
        const QFont& source = ControlTag(w) == QLatin1String("GridFont") ? gridFont : defaultFont;
        QFont f = w->font();
        const bool wasBold = f.bold();
        const bool wasItalic = f.italic();
        f.setFamily(source.family());
        f.setPointSizeF(source.pointSizeF());
        f.setBold(wasBold || source.bold());
        f.setItalic(wasItalic || source.italic());
        w->setFont(f);
    }
}

void AutoComplete(QWidget* control, const QString& Source, const QString& Where, QSqlDatabase& Connection)
{
    if (Source.isEmpty() || !control) return;
    if (!Connection.isValid()) Connection = env().Connection();

    // The text box, the editable combo box's text or a data-entry grid's open cell.
    std::function<QString()> text;
    std::function<int()> caret;
    std::function<void(const QString&, int from)> write;
    if (auto* grid = qobject_cast<DataFlexGrid*>(control)) {
        text = [grid] { return grid->Text(); };
        caret = [grid] { return grid->SelStart(); };
        write = [grid](const QString& t, int from) {
            grid->setText(t);
            grid->setSelStart(from);
            grid->setSelLength(int(t.size()) - from);
        };
    } else {
        QLineEdit* edit = qobject_cast<QLineEdit*>(control);
        if (!edit) {
            if (auto* combo = qobject_cast<QComboBox*>(control)) edit = combo->lineEdit();
        }
        if (!edit) return;
        text = [edit] { return edit->text(); };
        caret = [edit] { return edit->cursorPosition(); };
        write = [edit](const QString& t, int from) {
            edit->setText(t);
            edit->setSelection(from, int(t.size()) - from);
        };
    }
    const QString typed = text();

    auto complete = [&](const QString& completed, int from) {
        control->setProperty("Tag", QStringLiteral("NoChange"));
        write(completed, qBound(0, from, int(completed.size())));
    };

    if (Source.left(6).toUpper() != QLatin1String("SELECT")) {
        if (TextFold::StartsWith(Source, typed)) complete(Source, caret());
        return;
    }

    QString sql = Source;
    if (!Where.isEmpty()) {
        while (sql.endsWith(QLatin1Char(';')) || sql.endsWith(QLatin1Char(' '))) sql.chop(1);
        sql += QStringLiteral(" where (") + Where + QStringLiteral(")");
    }
    // A grid's open cell reads the list once for its edit, a text box (or a combo box's text) once
    // while it has the focus, and every key typed looks the typed text up in that list; a text
    // changed while its box has no focus reads the statement, no further than its first match.
    TypeAheadList::Match match;
    const QString source = Connection.connectionName() + QLatin1Char('\n') + sql;
    if (auto* grid = qobject_cast<DataFlexGrid*>(control); grid && grid->core().isEditing()) {
        DataFlexGridCore& core = grid->core();
        const TypeAheadList* list = core.typeAheadList(source);
        if (!list) list = &core.keepTypeAheadList(source, TypeAheadList::Read(Connection, sql));
        match = list->Complete(typed);
    } else if (!grid && control->hasFocus()) {
        match = FocusedTypeAhead::Of(control, source, [&] { return TypeAheadList::Read(Connection, sql); }).Complete(typed);
    } else {
        match = TypeAheadList::FirstOf(Connection, sql, typed);
    }
    if (match.found()) complete(match.text, int(match.matched));
}

void ShowClientForm(QWidget* form, const QString& code)
{
    auto* clients = As<IClientForm>(form);
    if (!clients) return;
    clients->MoveToClient(code);
    form->show();
    form->raise();
    form->activateWindow();
}

namespace ShellOpenRules {

QString DocumentsFolder()
{
    const QString installed = services().documentsFolder;
    return installed.isEmpty() ? env().DataPath() : installed;
}

QString RefusedMessage()
{
    return QStringLiteral("Quorvel only opens web addresses, e-mail addresses and the documents it has written itself.");
}

bool Allowed(const QString& targetIn, QUrl* urlOut)
{
    const QString target = targetIn.trimmed();
    if (target.isEmpty()) return false;
    const QString lower = target.toLower();
    if (lower.startsWith("http://") || lower.startsWith("https://")) {
        const QUrl url(target, QUrl::StrictMode);
        if (!url.isValid() || url.host().isEmpty()) return false;
        if (urlOut) *urlOut = url;
        return true;
    }
    if (lower.startsWith("mailto:")) {
        const QUrl url(target, QUrl::TolerantMode);
        if (!url.isValid() || url.path().trimmed().isEmpty()) return false;
        if (urlOut) *urlOut = url;
        return true;
    }
    // A local document: only a file inside the program's documents folder, after every link
    // and ".." is resolved.
    if (target.contains(QLatin1String("://")) || (target.size() > 2 && target[1] == QLatin1Char(':') && !target[0].isLetter()))
        return false;
    const QString folder = QFileInfo(DocumentsFolder()).canonicalFilePath();
    const QFileInfo file(target);
    if (folder.isEmpty() || !file.isAbsolute()) return false;
    const QString path = file.canonicalFilePath();
    if (path.isEmpty() || !file.isFile()) return false;
    if (!path.startsWith(folder + QLatin1Char('/'))) return false;
    if (file.isExecutable()) return false;
    if (urlOut) *urlOut = QUrl::fromLocalFile(path);
    return true;
}

} // namespace ShellOpenRules

int ShellOpen(QWidget* window, const QString& Target)
{
    QUrl url;
    if (!ShellOpenRules::Allowed(Target, &url)) {
        const QString t = Target.trimmed();
        const bool missingDocument = !t.contains(QLatin1Char(':')) && QFileInfo(t).isAbsolute() && !QFileInfo::exists(t);
        if (missingDocument) return 2;
        prompt().msgBox(window, ShellOpenRules::RefusedMessage(), MsgBox::Exclamation);
        return 5;
    }
    const auto& openUrl = services().openUrl;
    const bool opened = openUrl ? openUrl(url) : QDesktopServices::openUrl(url);
    return opened ? 33 : 31;
}

QString ControlTag(const QObject* control) { return control->property("Tag").toString(); }

void SetControlTag(QObject* control, const QString& tag) { control->setProperty("Tag", tag); }
