#include "DataFileFixture.h"
#include "TestPaths.h"

#include "platform/Services.h"
#include "platform/widgets/Accessibility.h"
#include "platform/widgets/WindowRegistry.h"

#include <QDir>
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
    EXPECT_EQ(caption->text(), "&Opening balance:");
    EXPECT_EQ(save->text(), "&Save") << "a key the window gives itself stays";
    EXPECT_EQ(search->text(), "S&earch") << "S is taken: the next free letter";
    EXPECT_EQ(ok->text(), "O&K") << "O is the caption's";
    const Accessibility::Findings f = Accessibility::Check(&window);
    EXPECT_EQ(f.unnamed, QStringList({"frmProbe.txtLonely (QLineEdit)"}));
    EXPECT_TRUE(f.withoutKey.isEmpty());
    EXPECT_TRUE(f.repeated.isEmpty());
}
