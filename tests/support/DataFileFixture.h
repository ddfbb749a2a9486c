#pragma once

#include "TestServices.h"
#include "platform/AppEnvironment.h"
#include "platform/Prompt.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A fresh data file "Test" in a temporary data folder, private local settings and the test's own
// services (a scripted prompt, a recording report engine), for every test of the fixture.
class DataFileFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        env().CloseConnection();
        env().setLocalSettingsFile(dir.filePath("settings.ini"));
        env().setUserName("Tester");
        env().setAccessLevel(128);
        if (createFile) env().CreateDatabase(dir.path(), "Test", false);
    }
    void TearDown() override
    {
        env().CloseConnection();
        env().setAppPath(QString()); // back to the program's own folder
    }

    QSqlDatabase db() { return env().Connection(); }
    QString path(const QString& name) const { return dir.filePath(name); }

    bool createFile = true;
    QTemporaryDir dir;
    TestServices services;
    ScriptedPrompt& prompt = services.scripted;
};
