#include "DataFileFixture.h"
#include "Patience.h"
#include "TestPaths.h"

#include "UserInput.h"

#include "bankimport/screens/frmImportBank.h"
#include "bankimport/screens/frmImportNewType.h"
#include "cashbook/screens/frmConfirm.h"
#include "cashbook/screens/frmConsolidate.h"
#include "controls/screens/frmSearch.h"
#include "invoices/screens/frmAutoPayments.h"
#include "ledger/screens/frmNewBudget.h"
#include "menu/screens/frmExport.h"
#include "startup/screens/frmConfig.h"
#include "controls/widgets/DataFlexGrid.h"
#include "platform/Db.h"
#include "platform/Services.h"
#include "platform/widgets/Accessibility.h"
#include "platform/widgets/WindowRegistry.h"
#include "startup/screens/frmLogin.h"
#include "startup/screens/frmSelectDatabase.h"
#include "startup/screens/wizConfiguration.h"

#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFrame>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <functional>
#include <iostream>

#include <QCheckBox>
#include <QDir>
#include <QStyle>
#include <QStyleOption>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <QGridLayout>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>

void RegisterSubsystems();

// Every screen of the program as the program shows it: each input named for a screen reader,
// each button and caption with an access key, no key used twice in a window.
class ScreenWalk : public DataFileFixture {
protected:
    // Every window of the program (the screens by name, the dialogs that start it, the import
    // dialogs and the others made by their owners), each with what makes it.
    QList<std::pair<QString, std::function<QWidget*()>>> everyWindow(WindowRegistry& windows)
    {
        QList<std::pair<QString, std::function<QWidget*()>>> all;
        for (const QString& name : windows.screenNames()) all.append({name, [&windows, name] { return windows.create(name); }});
        all.append({"frmLogin", [] { return new frmLogin; }});
        all.append({"wizConfiguration", [] { return new wizConfiguration(nullptr, QDate(2026, 7, 1)); }});
        all.append({"frmSelectDatabase", [] { return new frmSelectDatabase(QStringList{"Books one", "Books two"}, nullptr); }});
        all.append({"frmImportBank", [] { return new frmImportBank; }});
        all.append({"frmImportNewType", [] { return new frmImportNewType; }});
        all.append({"frmConfig", [] { return new frmConfig(nullptr, QDir(testOutputDir()).filePath("walk-settings.ini")); }});
        all.append({"frmExport", [] { return new frmExport(nullptr, QDate(2026, 7, 1)); }});
        all.append({"frmNewBudget", [] { return new frmNewBudget; }});
        all.append({"frmAutoPayments", [] { return new frmAutoPayments; }});
        all.append({"frmConsolidate", [] { return new frmConsolidate; }});
        all.append({"frmConfirm", [] { return new frmConfirm; }});
        all.append({"frmSearch", [] { return new frmSearch; }});
        // The invoice screen of the creditors' ledger, whose header shows the supplier's number (with an
        // invoice, so that the header is shown).
        all.append({"frmInvoices (creditors)", [this, &windows] {
                        Db::exec(db(), "INSERT INTO CInvoices ([Number], [Date], Client) VALUES (1, '2026-07-01', 'WALK')");
                        QWidget* w = windows.create("frmInvoices");
                        if (w) w->setProperty("Table", "C");
                        return w;
                    }});
        return all;
    }
};

TEST_F(ScreenWalk, EveryScreenNamesItsInputsAndGivesEachKeyOnce)
{
    WindowRegistry windows;
    services.windows = &windows;
    RegisterSubsystems();
    const QStringList names = windows.screenNames();
    ASSERT_GT(names.size(), 10);

    Accessibility::Findings all;
    QStringList walked;
    for (const QString& name : names) {
        QWidget* window = windows.create(name);
        if (!window) continue;
        walked << name;
        Accessibility::Complete(window);
        const Accessibility::Findings f = Accessibility::Check(window);
        all.unnamed << f.unnamed;
        all.withoutKey << f.withoutKey;
        all.repeated << f.repeated;
        if (name == QLatin1String("frmClients")) {
            // What the picture shows: the code's caption underlines C and takes the cursor to the code.
            auto* code = window->findChild<QLineEdit*>("txtField_0");
            QLabel* caption = nullptr;
            for (QLabel* l : window->findChildren<QLabel*>())
                if (l->buddy() == code) caption = l;
            ASSERT_NE(caption, nullptr);
            EXPECT_EQ(caption->text(), "&Client code");
            EXPECT_EQ(window->style()->name(), "fusion") << "the picture is taken in the style that underlines keys";
            window->resize(window->sizeHint().expandedTo(QSize(800, 500)));
            window->grab().save(QDir(testOutputDir()).filePath("frmClients-keys.png"));
        }
        window->close();
        delete window;
    }
    EXPECT_GT(walked.size(), 10);
    EXPECT_TRUE(all.unnamed.isEmpty()) << all.unnamed.size() << " inputs without a name:\n"
                                       << all.unnamed.join('\n').toStdString();
    EXPECT_TRUE(all.withoutKey.isEmpty()) << all.withoutKey.size() << " without an access key:\n"
                                          << all.withoutKey.join('\n').toStdString();
    EXPECT_TRUE(all.repeated.isEmpty()) << all.repeated.size() << " keys used twice:\n"
                                        << all.repeated.join('\n').toStdString();
}

// A caption before its box becomes the box's buddy and names it; a button gets a free key.
TEST(Accessibility, CaptionsBecomeBuddiesAndButtonsGetFreeKeys)
{
    QWidget window;
    window.setObjectName("frmProbe");
    auto* grid = new QGridLayout(&window);
    auto* caption = new QLabel("Opening balance:", &window);
    auto* box = new QLineEdit(&window);
    auto* save = new QPushButton("&Save", &window);
    auto* search = new QPushButton("Search", &window);
    auto* ok = new QPushButton("OK", &window);
    auto* lonely = new QLineEdit(&window);
    lonely->setObjectName("txtLonely");
    grid->addWidget(caption, 0, 0);
    grid->addWidget(box, 0, 1);
    grid->addWidget(save, 1, 0);
    grid->addWidget(search, 1, 1);
    grid->addWidget(ok, 1, 2);
    grid->addWidget(lonely, 2, 1);

    Accessibility::Complete(&window);
    EXPECT_EQ(caption->buddy(), box);
    EXPECT_EQ(box->accessibleName(), "Opening balance");
    EXPECT_EQ(save->text(), "&Save") << "a key the window gives itself stays";
    EXPECT_EQ(search->text(), "S&earch") << "S is taken: the next free letter";
    EXPECT_EQ(ok->text(), "&OK");
    EXPECT_EQ(caption->text(), "Opening &balance:") << "buttons choose before captions: O is the button's";
    const Accessibility::Findings f = Accessibility::Check(&window);
    EXPECT_EQ(f.unnamed, QStringList({"frmProbe.txtLonely (QLineEdit)"}));
    EXPECT_TRUE(f.withoutKey.isEmpty());
    EXPECT_TRUE(f.repeated.isEmpty());
}

// Captions found by where they stand, lists named by their group or window, a box after a check
// box named by it, and a unit after a box kept from it.
TEST(Accessibility, CaptionsBesideOrAboveAndListsAndChoicesNameTheirInputs)
{
    QWidget window;
    window.setObjectName("frmProbe");
    window.setWindowTitle("Budget");
    window.resize(600, 400);
    // Placed by hand, without a layout: a caption left of a box, one above another.
    auto* left = new QLabel("Payee", &window);
    left->setGeometry(10, 10, 60, 20);
    auto* payee = new QLineEdit(&window);
    payee->setGeometry(80, 8, 200, 24);
    auto* above = new QLabel("Memo", &window);
    above->setGeometry(10, 50, 60, 18);
    auto* memo = new QLineEdit(&window);
    memo->setGeometry(10, 70, 270, 24);
    auto* far = new QLabel("Far away", &window);
    far->setGeometry(400, 300, 80, 18);
    auto* lonely = new QLineEdit(&window);
    lonely->setObjectName("txtLonely");
    lonely->setGeometry(10, 300, 100, 24);
    // A grid in a titled group, another with nothing but the window's title.
    auto* group = new QGroupBox("Lines", &window);
    group->setGeometry(300, 10, 280, 120);
    auto* lines = new QTableView(group);
    lines->setGeometry(10, 20, 260, 90);
    auto* sheet = new QTableView(&window);
    sheet->setGeometry(300, 150, 280, 100);
    // A box in a row after a check box; a box followed by its unit.
    auto* row = new QWidget(&window);
    row->setGeometry(10, 120, 280, 60);
    auto* rowLayout = new QHBoxLayout(row);
    auto* sell = new QCheckBox("Sell this asset", row);
    auto* sellDate = new QLineEdit(row);
    auto* dateRange = new QLineEdit(row);
    auto* days = new QLabel("days", row);
    auto* amountRange = new QLineEdit(row);
    amountRange->setAccessibleName("Amount range");
    for (QWidget* w : std::initializer_list<QWidget*>{sell, sellDate}) rowLayout->addWidget(w);
    auto* rangeRow = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{dateRange, days, amountRange}) rangeRow->addWidget(w);
    dateRange->setAccessibleName("Date range");
    rowLayout->addLayout(rangeRow);

    Accessibility::Complete(&window);
    const struct {
        QWidget* input;
        const char* name;
    } cases[] = {{payee, "Payee"}, {memo, "Memo"}, {lines, "Lines"}, {sheet, "Budget"}, {sellDate, "Sell this asset"},
                 {amountRange, "Amount range"}};
    for (const auto& c : cases) EXPECT_EQ(c.input->accessibleName(), c.name);
    EXPECT_EQ(left->buddy(), payee);
    EXPECT_EQ(above->buddy(), memo);
    EXPECT_EQ(days->buddy(), nullptr) << "a unit after a box does not lead the box the window named otherwise";
    EXPECT_TRUE(lonely->accessibleName().isEmpty()) << "a caption far from a box does not name it";
    EXPECT_EQ(Accessibility::Check(&window).unnamed, QStringList({"frmProbe.txtLonely (QLineEdit)"}));
}

// Keys: controls on different pages of a stack may share one; a button whose letters are all
// taken needs a shortcut; a caption whose letters are taken is only named.
TEST(Accessibility, KeysAreUniqueAmongControlsShownTogether)
{
    QWidget window;
    window.setObjectName("frmProbe");
    auto* layout = new QVBoxLayout(&window);
    auto* stack = new QStackedWidget(&window);
    layout->addWidget(stack);
    QPushButton* onPage[2];
    for (int i = 0; i < 2; ++i) {
        auto* page = new QWidget;
        auto* pageLayout = new QVBoxLayout(page);
        onPage[i] = new QPushButton("Data &Entry", page);
        pageLayout->addWidget(onPage[i]);
        stack->addWidget(page);
    }
    auto* go = new QPushButton("&Go", &window);
    auto* goAgain = new QPushButton("Go", &window);
    auto* arrow = new QPushButton(QString::fromUtf8("\u00bb"), &window);
    auto* edit = new QPushButton("&Edit", &window); // the same key as the pages' buttons
    auto* caption = new QLabel("Go", &window);
    auto* box = new QLineEdit(&window);
    for (QWidget* w : std::initializer_list<QWidget*>{go, goAgain, arrow, edit, caption, box}) layout->addWidget(w);
    caption->setBuddy(box);

    Accessibility::Complete(&window);
    EXPECT_EQ(goAgain->text(), "G&o");
    EXPECT_EQ(caption->text(), "Go") << "every letter is a button's: the caption names its box without a key";
    Accessibility::Findings f = Accessibility::Check(&window);
    EXPECT_EQ(f.repeated, QStringList({"frmProbe: &E in \"Data &Entry\" and \"&Edit\""}))
        << "the pages' buttons never show together; Edit shows with each";
    EXPECT_EQ(f.withoutKey, QStringList({QString::fromUtf8("frmProbe: \u00bb")}));
    arrow->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Right));
    // A key the window's own handling clicks the button by counts as its shortcut.
    auto* back = new QPushButton(QString::fromUtf8("\u00ab"), &window);
    layout->addWidget(back);
    EXPECT_EQ(Accessibility::Check(&window).withoutKey, QStringList({QString::fromUtf8("frmProbe: \u00ab")}));
    back->setProperty("shortcutHandled", QKeySequence(Qt::ALT | Qt::Key_Left).toString());
    edit->setText("E&dit");
    f = Accessibility::Check(&window);
    EXPECT_TRUE(f.withoutKey.isEmpty()) << "an arrow is reached by its shortcut";
    EXPECT_TRUE(f.repeated.isEmpty());
}

// ---- The keyboard walk ------------------------------------------------------------------------

namespace {

bool insideControl(const QWidget* w, const QWidget* window)
{
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const QAbstractItemView*>(p)
            || qobject_cast<const QTabBar*>(p) || qobject_cast<const QCalendarWidget*>(p) || p->inherits("DataFlexGrid"))
            return true;
    return false;
}

bool shownIn(const QWidget* w, const QWidget* window)
{
    return w->window() == window && w->isVisibleTo(window) && !insideControl(w, window);
}

bool isButton(const QWidget* w) { return qobject_cast<const QAbstractButton*>(w) || w->inherits("cktButton"); }

bool takesText(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w)
           || qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w);
}

// What Tab must reach: every shown and enabled input, grid and list, and every button that takes the
// focus from the keyboard.
QList<QWidget*> tabStops(QWidget* window)
{
    QList<QWidget*> stops;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!shownIn(w, window) || !w->isEnabled()) continue;
        if (w->inherits("DataFlexGrid")) {
            stops << w;
            continue;
        }
        // Of a group of option buttons Tab reaches the chosen one (the arrows move among them).
        if (auto* option = qobject_cast<QAbstractButton*>(w);
            option && option->autoExclusive() && option->isCheckable() && !option->isChecked())
            continue;
        const bool input = takesText(w) || qobject_cast<QAbstractItemView*>(w) || qobject_cast<QCalendarWidget*>(w);
        if ((input || isButton(w)) && (w->focusPolicy() & Qt::TabFocus)) stops << w;
    }
    return stops;
}

QWidget* stopOf(QWidget* focus, const QList<QWidget*>& stops)
{
    for (QWidget* p = focus; p; p = p->parentWidget())
        if (stops.contains(p)) return p;
    return nullptr;
}

QString nameOf(const QWidget* w)
{
    if (!w) return QStringLiteral("nothing");
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// Presses Tab from control to control (Ctrl+Tab out of a grid or a box that keeps Tab for itself)
// and lists the stops never reached; gives the order Tab took and the order the controls are read in.
QStringList unreachedByTab(QWidget* window, QStringList& stuck, const QList<ScriptedPrompt::Message>& messages,
                           QStringList& order, QStringList& readingOrder)
{
    const QList<QWidget*> stops = tabStops(window);
    if (stops.isEmpty()) return {};
    QSet<QWidget*> reached;
    QList<QWidget*> visits, reading;
    if (!QApplication::focusWidget() || QApplication::focusWidget()->window() != window) stops.first()->setFocus(Qt::TabFocusReason);
    QWidget* last = nullptr;
    for (int i = 0; i < 2 * stops.size() + 8 && reached.size() < stops.size(); ++i) {
        QWidget* focus = QApplication::focusWidget();
        if (!focus || focus->window() != window) {
            stuck << QStringLiteral("%1: Tab from %2 leaves the window for %3")
                         .arg(window->objectName(), nameOf(last),
                              focus ? nameOf(focus->window()) + QStringLiteral(" of ") + nameOf(focus->window()->parentWidget())
                                    : QStringLiteral("none"));
            break;
        }
        last = focus;
        QWidget* stop = stopOf(focus, stops);
        if (stop && !reached.contains(stop)) visits << stop;
        if (stop) reached.insert(stop);
        const bool keepsTab = (stop && stop->inherits("DataFlexGrid"))
                              || (qobject_cast<QPlainTextEdit*>(focus) && !static_cast<QPlainTextEdit*>(focus)->tabChangesFocus())
                              || (qobject_cast<QTextEdit*>(focus) && !static_cast<QTextEdit*>(focus)->tabChangesFocus());
        const qsizetype shown = messages.size();
        UserInput::keyClick(focus, Qt::Key_Tab, keepsTab ? Qt::ControlModifier : Qt::NoModifier);
        if (QApplication::focusWidget() == focus && messages.size() > shown && takesText(stop)) {
            // A box that must hold a known name or a choice before the focus leaves it: a user types
            // the name, or chooses the first entry of a list.
            auto* list = qobject_cast<QComboBox*>(stop);
            if (list && !list->isEditable()) {
                QTest::keyClick(focus, Qt::Key_Down);
            } else {
                UserInput::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(focus, QStringLiteral("Walk Client"));
            }
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        if (QApplication::focusWidget() == focus && stops.size() > 1) {
            stuck << QStringLiteral("%1: Tab stays in %2").arg(window->objectName(), nameOf(focus));
            break;
        }
    }
    // The order a user reads the controls in: a control on an earlier line (overlapping the other by
    // less than half the lower height) first, else the one further left. Tab's order is given from
    // the control the reading starts with.
    if (!visits.isEmpty()) {
        auto rect = [window](QWidget* w) { return QRect(w->mapTo(window, QPoint(0, 0)), w->size()); };
        auto before = [&](QWidget* a, QWidget* b) {
            const QRect ra = rect(a), rb = rect(b);
            const int overlap = qMin(ra.bottom(), rb.bottom()) - qMax(ra.top(), rb.top());
            if (overlap * 2 < qMin(ra.height(), rb.height())) return ra.top() < rb.top();
            return ra.left() < rb.left();
        };
        for (QWidget* w : visits) {
            qsizetype at = reading.size();
            while (at > 0 && before(w, reading[at - 1])) --at;
            reading.insert(at, w);
        }
        const qsizetype first = visits.indexOf(reading.first());
        visits = visits.mid(first) + visits.mid(0, first);
    }
    for (QWidget* w : visits) order << nameOf(w);
    for (QWidget* w : reading) readingOrder << nameOf(w);
    QStringList missing;
    for (QWidget* s : stops)
        if (!reached.contains(s)) missing << QStringLiteral("%1.%2").arg(window->objectName(), nameOf(s));
    return missing;
}

// A control of the window with an access key in its text.
struct KeyOwner {
    QWidget* widget;
    QChar key;
    QString text;
    QWidget* buddy = nullptr; // a caption's input
};


QList<KeyOwner> keyOwners(QWidget* window)
{
    QList<KeyOwner> owners;
    auto add = [&](QWidget* w, const QString& text, QWidget* buddy = nullptr) {
        const QChar key = Accessibility::KeyOf(text);
        if (key.isLetterOrNumber()) owners.append({w, key, text, buddy});
    };
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!shownIn(w, window)) continue;
        if (auto* b = qobject_cast<QAbstractButton*>(w)) add(w, b->text());
        else if (w->inherits("cktButton")) add(w, w->property("Caption").toString());
        else if (auto* l = qobject_cast<QLabel*>(w); l && l->buddy()) add(w, l->text(), l->buddy());
        else if (auto* tabs = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < tabs->count(); ++i) add(w, tabs->tabText(i));
    }
    return owners;
}

// Takes the shortcut events of one control, so that its access key is seen to reach it without
// the control acting on it.
class ShortcutCatcher : public QObject {
public:
    int caught = 0;
    bool ambiguous = false;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::Shortcut) return false;
        ++caught;
        ambiguous = ambiguous || static_cast<QShortcutEvent*>(event)->isAmbiguous();
        return true;
    }
};

QString textOf(QWidget* w)
{
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* e = qobject_cast<QPlainTextEdit*>(w)) return e->toPlainText();
    if (auto* e = qobject_cast<QTextEdit*>(w)) return e->toPlainText();
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
    return {};
}

struct KeyFindings {
    int checked = 0;
    QStringList repeated, unanswered, typed;
};

// Each access key shown in the window reaches its own control and types nothing into the box that
// has the focus (a grid's cell where the window has a grid).
void checkAccessKeys(QWidget* window, KeyFindings& f)
{
    const QList<KeyOwner> owners = keyOwners(window);
    for (qsizetype i = 0; i < owners.size(); ++i)
        for (qsizetype j = 0; j < i; ++j)
            if (owners[i].key == owners[j].key)
                f.repeated << QStringLiteral("%1: Alt+%2 in \"%3\" and \"%4\"")
                                  .arg(window->objectName(), owners[i].key.toUpper(), owners[j].text, owners[i].text);
    // Where the user types: a grid's cell, else the first box that takes text.
    QWidget* typing = nullptr;
    for (QWidget* w : window->findChildren<QWidget*>())
        if (shownIn(w, window) && w->isEnabled() && w->inherits("DataFlexGrid")) {
            typing = w;
            break;
        }
    if (!typing)
        for (QWidget* w : window->findChildren<QWidget*>())
            if (shownIn(w, window) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)
                && ((qobject_cast<QLineEdit*>(w) && !static_cast<QLineEdit*>(w)->isReadOnly())
                    || (qobject_cast<QPlainTextEdit*>(w) && !static_cast<QPlainTextEdit*>(w)->isReadOnly()))) {
                typing = w;
                break;
            }
    for (const KeyOwner& o : owners) {
        // A caption shown with a key whose box is hidden: its key reaches nothing.
        if (o.widget->isEnabled() && o.buddy && !o.buddy->isVisibleTo(window)) {
            f.unanswered << QStringLiteral("%1: Alt+%2 (\"%3\") reaches the hidden %4")
                                .arg(window->objectName(), o.key.toUpper(), o.text, nameOf(o.buddy));
            continue;
        }
        if (!o.widget->isEnabled() || (o.buddy && !o.buddy->isEnabled())) continue;
        if (typing) {
            if (auto* grid = qobject_cast<DataFlexGrid*>(typing)) grid->SetFocus();
            else typing->setFocus(Qt::OtherFocusReason);
        }
        QWidget* focus = QApplication::focusWidget();
        if (!focus || focus->window() != window) focus = window;
        QMap<QWidget*, QString> before;
        for (QWidget* w : window->findChildren<QWidget*>())
            if (takesText(w)) before.insert(w, textOf(w));
        ShortcutCatcher catcher;
        if (!o.buddy) o.widget->installEventFilter(&catcher);
        const Qt::Key key = Qt::Key(o.key.toUpper().unicode());
        UserInput::keyClick(focus, key, Qt::AltModifier);
        if (!o.buddy) o.widget->removeEventFilter(&catcher);
        ++f.checked;
        const QString what = QStringLiteral("%1: Alt+%2 (\"%3\")").arg(window->objectName(), o.key.toUpper(), o.text);
        if (o.buddy) {
            QWidget* now = QApplication::focusWidget();
            if (!now || (now != o.buddy && !o.buddy->isAncestorOf(now) && o.buddy->focusProxy() != now))
                f.unanswered << what + QStringLiteral(" leaves the focus in ") + nameOf(now);
        } else if (catcher.caught == 0) {
            f.unanswered << what + QStringLiteral(" does not reach it");
        } else if (catcher.ambiguous) {
            f.unanswered << what + QStringLiteral(" is shared with another control");
        }
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            if (textOf(it.key()) != it.value() && it.key() != o.buddy)
                f.typed << what + QStringLiteral(" typed into ") + nameOf(it.key());
    }
}

// The pages a window shows one at a time by hiding the others (the set-up wizard's frames).
QList<QWidget*> framePages(QWidget* window)
{
    QList<QWidget*> pages;
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->objectName().startsWith(QLatin1String("WizardFrame_"))) pages << w;
    return pages;
}

// The panels a record screen lays over its window, hidden until asked for.
QList<QFrame*> overlayPanels(QWidget* window)
{
    QList<QFrame*> panels;
    if (!window->inherits("RecordScreen")) return panels;
    for (QFrame* f : window->findChildren<QFrame*>(Qt::FindDirectChildrenOnly))
        if (f->isHidden() && f->autoFillBackground() && f->frameShape() == QFrame::StyledPanel) panels << f;
    return panels;
}

} // namespace

// Every window of the program, the dialogs that start it and the import dialogs included, driven
// from the keyboard alone: Tab reaches every input and every button that takes the focus, and each
// access key on show reaches its own control without typing its letter anywhere. Tabs and wizard
// pages are each looked at.
TEST_F(ScreenWalk, TabReachesEveryControlAndEachAccessKeyReachesItsOwn)
{
    QElapsedTimer clock;
    clock.start();
    WindowRegistry windows;
    services.windows = &windows;
    RegisterSubsystems();
    // A client whose name a user types where a window asks for one.
    Db::exec(db(), "INSERT INTO BClients ([Number], [Name], Supplier) VALUES ('WALK', 'Walk Client', 1)");
    // The accessibility filter is the program's, installed by the screen tests' main.
    const QList<std::pair<QString, std::function<QWidget*()>>> all = everyWindow(windows);

    QStringList unreached, stuck, inactive, unnamed, withoutKey, misordered, openAfterEsc;
    // Windows whose description gives the order of their fields; every other window is taken in
    // reading order.
    const QMap<QString, QStringList> givenOrder = {
        {"frmCheque", {"Amount", "Payee", "Date", "Number"}},
        {"frmExport", {"txtDate_0", "txtDate_1", "cmdPrint", "cmdCancel", "Split", "Style"}}};
    KeyFindings keys;
    int walked = 0;
    for (const auto& [name, make] : all) {
        QWidget* window = make();
        if (!window) continue;
        ++walked;
        // QV_WALK_NAMES=1 prints the windows walked.
        if (qEnvironmentVariableIsSet("QV_WALK_NAMES")) std::cout << name.toStdString() << ' ';
        if (window->objectName().isEmpty()) window->setObjectName(name);
        window->show();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window, kPatienceMs)) {
            inactive << name;
        } else {
            const Accessibility::Findings named = Accessibility::Check(window);
            unnamed << named.unnamed;
            withoutKey << named.withoutKey;
            QStringList order, reading;
            unreached << unreachedByTab(window, stuck, prompt.messages, order, reading);
            if (const QStringList expected = givenOrder.value(name); !expected.isEmpty()) {
                // The given order, from wherever the walk began.
                QStringList seen;
                for (const QString& o : order)
                    if (expected.contains(o)) seen << o;
                const qsizetype start = seen.indexOf(expected.first());
                if (start > 0) seen = seen.mid(start) + seen.mid(0, start);
                if (seen != expected)
                    misordered << QStringLiteral("%1\n  tab:   %2\n  given: %3").arg(name, seen.join(' '), expected.join(' '));
            } else if (order != reading) {
                misordered << QStringLiteral("%1\n  tab:     %2\n  reading: %3").arg(name, order.join(' '), reading.join(' '));
            }
            checkAccessKeys(window, keys);
            for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
                if (!shownIn(tabs, window)) continue;
                if (name == QLatin1String("frmMenu")) {
                    // What the picture shows: every section's tab underlines a letter of its own.
                    QSet<QChar> letters;
                    for (int i = 0; i < tabs->count(); ++i) letters.insert(Accessibility::KeyOf(tabs->tabText(i)));
                    letters.remove(QChar());
                    EXPECT_EQ(letters.size(), tabs->count());
                    window->grab().save(QDir(testOutputDir()).filePath("frmMenu-keys.png"));
                }
                for (int i = 1; i < tabs->count(); ++i) {
                    tabs->setCurrentIndex(i);
                    checkAccessKeys(window, keys);
                }
                tabs->setCurrentIndex(0);
            }
            // The panels a window lays over itself (the cash drawer, the practitioners, a password)
            // may stand open together: their keys are looked at all open at once.
            if (const QList<QFrame*> panels = overlayPanels(window); !panels.isEmpty()) {
                for (QFrame* panel : panels) {
                    panel->show();
                    panel->raise();
                }
                const int answered = keys.checked;
                checkAccessKeys(window, keys);
                if (name == QLatin1String("frmTimesheet")) {
                    // The cash drawer's OK, used daily, answers a plain Alt+O beside the practitioners.
                    auto* drawerOK = window->findChild<QAbstractButton*>("TrxOK");
                    ASSERT_NE(drawerOK, nullptr);
                    EXPECT_EQ(Accessibility::KeyOf(drawerOK->text()), QChar('o'));
                    EXPECT_GT(keys.checked, answered);
                }
                for (QFrame* panel : panels) panel->hide();
            }
            const QList<QWidget*> pages = framePages(window);
            for (QWidget* page : pages) {
                for (QWidget* other : pages) other->setVisible(other == page);
                checkAccessKeys(window, keys);
            }
            // Esc closes the window, from wherever the focus stands (not the main menu, whose closing
            // ends the program).
            if (name != QLatin1String("frmMenu") && window->isVisible()) {
                window->activateWindow();
                (void)QTest::qWaitForWindowActive(window, kPatienceMs); // never active: the key goes to the window
                QWidget* focus = QApplication::focusWidget();
                if (!focus || focus->window() != window) focus = window;
                const QString where = nameOf(focus);
                const QPointer<QWidget> kept(window);
                QTest::keyClick(focus, Qt::Key_Escape);
                (void)QTest::qWaitFor([&] { return !kept || !window->isVisible(); }, kPatienceMs);
                if (!kept) continue; // a window deleted on closing
                if (window->isVisible()) openAfterEsc << QStringLiteral("%1 (Esc in %2)").arg(name, where);
            }
        }
        window->close();
        delete window;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    windows.unloadAllExcept({});
    std::cout << "[ walk     ] " << walked << " windows, " << keys.checked << " access keys, " << clock.elapsed() << " ms\n";
    EXPECT_GT(walked, 30);
    EXPECT_TRUE(inactive.isEmpty()) << inactive.join(", ").toStdString();
    EXPECT_TRUE(openAfterEsc.isEmpty()) << openAfterEsc.size() << " windows Esc does not close:\n"
                                        << openAfterEsc.join('\n').toStdString();
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.size() << " inputs without a name:\n" << unnamed.join('\n').toStdString();
    EXPECT_TRUE(withoutKey.isEmpty()) << withoutKey.size() << " without a key:\n" << withoutKey.join('\n').toStdString();
    EXPECT_TRUE(unreached.isEmpty()) << unreached.size() << " controls Tab never reaches:\n" << unreached.join('\n').toStdString();
    EXPECT_TRUE(stuck.isEmpty()) << stuck.join('\n').toStdString();
    EXPECT_TRUE(misordered.isEmpty()) << misordered.size() << " windows Tab takes out of order:\n"
                                      << misordered.join('\n').toStdString();
    EXPECT_TRUE(keys.repeated.isEmpty()) << keys.repeated.size() << " keys shown twice:\n" << keys.repeated.join('\n').toStdString();
    EXPECT_TRUE(keys.unanswered.isEmpty()) << keys.unanswered.size() << " keys not answered:\n"
                                           << keys.unanswered.join('\n').toStdString();
    EXPECT_TRUE(keys.typed.isEmpty()) << keys.typed.size() << " keys typed:\n" << keys.typed.join('\n').toStdString();
}

// ---- The drop-down walk -----------------------------------------------------------------------

namespace {

// What a drop-down box holds: its text, and the entry chosen where the box takes no typing.
QString valueOf(const QComboBox* box)
{
    if (box->isEditable()) return QStringLiteral("\"%1\"").arg(box->currentText());
    return QStringLiteral("%1 \"%2\"").arg(box->currentIndex()).arg(box->currentText());
}

// The centre of a drop-down box's arrow, on the screen.
QPoint arrowOf(QComboBox* box)
{
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    option.subControls = QStyle::SC_All;
    return box->mapToGlobal(box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, box).center());
}

// A place of the window, away from the open list, where a click reaches no control: a caption or
// the window's own ground; else a place of the screen beside the window.
QPoint elsewhere(QWidget* window, const QWidget* list)
{
    for (int y = 4; y < window->height(); y += 8)
        for (int x = 4; x < window->width(); x += 8) {
            const QPoint global = window->mapToGlobal(QPoint(x, y));
            if (list->geometry().contains(global)) continue;
            const QWidget* at = window->childAt(QPoint(x, y));
            if (!at || qobject_cast<const QLabel*>(at) || at->metaObject() == &QWidget::staticMetaObject
                || at->metaObject() == &QFrame::staticMetaObject || qobject_cast<const QGroupBox*>(at))
                return global;
        }
    return window->frameGeometry().topRight() + QPoint(40, 20);
}

struct DropDownFindings {
    int closed = 0;
    QStringList changed, leftOpen;
};

// Each drop-down box the window shows, opened by a click on its arrow and closed again by its arrow,
// by Esc and by a click elsewhere: its value after each closing, and a list left open.
void openAndCloseEachDropDown(const QPointer<QWidget>& window, DropDownFindings& f)
{
    const QString windowName = window->objectName();
    for (QComboBox* found : window->findChildren<QComboBox*>()) {
        const QPointer<QComboBox> box(found);
        if (!window || !box || !shownIn(box, window) || !box->isEnabled()) continue;
        for (const QString way : {"its arrow", "Esc", "a click elsewhere"}) {
            const QString before = valueOf(box);
            const QPoint arrow = arrowOf(box);
            UserInput::clickScreen(arrow);
            QWidget* list = QApplication::activePopupWidget();
            if (!list) break; // nothing to list
            // A second click comes later than a double click would (the list takes no release
            // sooner, so that the press that opened it chooses nothing).
            if (way == QLatin1String("its arrow")) {
                QTest::qWait(QApplication::doubleClickInterval() + 20);
                UserInput::clickScreen(arrow);
            } else if (way == QLatin1String("Esc")) {
                QTest::keyClick(list->windowHandle(), Qt::Key_Escape);
            } else {
                UserInput::clickScreen(elsewhere(window, list));
            }
            ++f.closed;
            const QString what = QStringLiteral("%1.%2 closed by %3").arg(windowName, box ? nameOf(box) : QString(), way);
            if (QWidget* open = QApplication::activePopupWidget()) {
                f.leftOpen << what;
                open->close();
            }
            if (!window || !window->isVisible() || !box) {
                f.changed << what + QStringLiteral(": the window closed");
                return;
            }
            if (valueOf(box) != before) f.changed << QStringLiteral("%1: %2 became %3").arg(what, before, valueOf(box));
        }
    }
}

} // namespace

// Every drop-down box of every window, opened by a click on its arrow and closed by a second click
// there, by Esc or by a click elsewhere, keeps the value it had (a list that opens over its box
// puts an entry under the arrow: the first one where the box holds none).
TEST_F(ScreenWalk, ADropDownClosedWithoutAChoiceKeepsItsValue)
{
    WindowRegistry windows;
    services.windows = &windows;
    RegisterSubsystems();
    Db::exec(db(), "INSERT INTO BClients ([Number], [Name], Supplier) VALUES ('WALK', 'Walk Client', 1)");
    DropDownFindings found;
    QStringList walked;
    // A user's double click takes a fifth of a second here, so that the walk need not wait long.
    const int doubleClick = QApplication::doubleClickInterval();
    QApplication::setDoubleClickInterval(200);
    const auto restore = qScopeGuard([doubleClick] { QApplication::setDoubleClickInterval(doubleClick); });
    for (const auto& [name, make] : everyWindow(windows)) {
        const QPointer<QWidget> window(make());
        if (!window) continue;
        if (qEnvironmentVariableIsSet("QV_WALK_NAMES")) std::cout << name.toStdString() << std::endl;
        if (window->objectName().isEmpty()) window->setObjectName(name);
        // A window of either ledger is opened on one, as its menu entry or its owner opens it.
        if (window->metaObject()->indexOfProperty("Table") >= 0 && window->property("Table").toString().isEmpty())
            window->setProperty("Table", "D");
        window->show();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window, kPatienceMs)) continue;
        const int before = found.closed;
        // The boxes shown, then those of the other tabs and wizard pages (while the window lasts).
        openAndCloseEachDropDown(window, found);
        const QList<QTabWidget*> tabWidgets = window ? window->findChildren<QTabWidget*>() : QList<QTabWidget*>();
        for (const QPointer<QTabWidget> tabs : tabWidgets) {
            if (!window || !tabs || !shownIn(tabs, window)) continue;
            for (int i = 1; window && tabs && i < tabs->count(); ++i) {
                tabs->setCurrentIndex(i);
                openAndCloseEachDropDown(window, found);
            }
        }
        const QList<QWidget*> pages = window ? framePages(window) : QList<QWidget*>();
        for (QWidget* page : pages) {
            if (!window) break;
            for (QWidget* other : pages) other->setVisible(other == page);
            openAndCloseEachDropDown(window, found);
        }
        if (found.closed > before) walked << name;
        if (window) window->close();
        delete window.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    windows.unloadAllExcept({});
    std::cout << "[ walk     ] " << found.closed << " drop-downs closed in " << walked.size() << " windows\n";
    for (const char* window : {"frmPayment", "frmImportBank"}) EXPECT_TRUE(walked.contains(window)) << window;
    EXPECT_TRUE(found.changed.isEmpty()) << found.changed.size() << " values changed:\n" << found.changed.join('\n').toStdString();
    EXPECT_TRUE(found.leftOpen.isEmpty()) << found.leftOpen.join('\n').toStdString();
}
