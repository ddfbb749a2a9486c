#pragma once

#include "RecordingReportEngine.h"
#include "platform/Prompt.h"
#include "platform/Services.h"

#include <optional>

// The services a test runs with: a scripted prompt and a recording report engine, installed for
// as long as the object lives (a test fixture holds one). A test changes what it needs on it:
// the clock, a command ("UpgradeDataFile", "CloseDatabase" ...), the registry reader, the
// documents folder or the opener of addresses.
class TestServices : public Services {
public:
    TestServices()
    {
        prompt = &scripted;
        reportEngine = &reports;
        m_scope.emplace(*this);
    }
    ~TestServices() { m_scope.reset(); }
    TestServices(const TestServices&) = delete;
    TestServices& operator=(const TestServices&) = delete;

    ScriptedPrompt scripted;
    RecordingReportEngine reports;

private:
    std::optional<ServicesScope> m_scope;
};
