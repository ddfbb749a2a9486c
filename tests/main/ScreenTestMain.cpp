#include "TestHome.h"
#include "UserInput.h"
#include "platform/widgets/ApplicationFilters.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// A test ends with every key up: a modifier it left held would come with the pointer moves and the
// keys of the tests after it (a hover, a click, a typed letter), which then fail or pass by the
// order the tests run in. Heard before the results are printed, so the test shows as failed; the
// keys are let go then, so the tests after it start with none held.
class KeysLeftHeld : public ::testing::EmptyTestEventListener
{
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        const Qt::KeyboardModifiers held = QGuiApplication::keyboardModifiers();
        if (held != Qt::NoModifier)
            ADD_FAILURE() << "the test left keys held (modifiers 0x" << std::hex << held.toInt()
                          << "): a key click with modifiers ends with UserInput::allKeysUp";
        UserInput::allKeysUp();
    }
};

} // namespace

// Every test binary runs with a QApplication on the offscreen platform (unless a test run sets
// another, as the end-to-end tests under Xvfb do), with a home, settings and a temporary folder of
// its own, never the user's, and under the application-wide filters the program installs.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TestHome home;
    // The offscreen platform's screen is a desktop's, 1920 by 1080 pixels (its own is 800 by 600),
    // for windows sized for a desktop: the program's screen fit keeps every window on it.
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen") {
        QFile screens(home.filePath("screens.json"));
        if (screens.open(QIODevice::WriteOnly)
            && screens.write(R"({"screens": [{"name": "Desktop", "x": 0, "y": 0, "width": 1920, "height": 1080}]})") > 0) {
            screens.close();
            qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screens.fileName().toUtf8());
        }
    }
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QApplication::setApplicationName("Quorvel");
    QApplication::setOrganizationName("Quorvel");
    ApplicationFilters::Install(&app);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::TestEventListeners& listeners = ::testing::UnitTest::GetInstance()->listeners();
    ::testing::TestEventListener* printer = listeners.Release(listeners.default_result_printer());
    listeners.Append(new KeysLeftHeld);
    if (printer) listeners.Append(printer);
    return RUN_ALL_TESTS();
}
