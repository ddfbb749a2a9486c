#include "DataFileFixture.h"
#include "TestPaths.h"

#include "platform/Services.h"
#include "platform/widgets/Accessibility.h"
#include "platform/widgets/WindowRegistry.h"

#include <QCheckBox>
#include <QDir>
#include <QStyle>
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
class ScreenWalk : public DataFileFixture {};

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
