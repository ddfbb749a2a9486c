#include "DataFileFixture.h"

#include "platform/Services.h"
#include "platform/widgets/WindowRegistry.h"

// The registrations of a program's subsystems (the build's RegisterSubsystems of that program):
// quorvel-medical alone has the appointment book and the patient import. Built once for each program, with
// QV_MEDICAL_EDITION telling which.
void RegisterSubsystems();

class ProgramRegistration : public DataFileFixture {};

TEST_F(ProgramRegistration, OnlyTheMedicalProgramHasTheAppointmentBook)
{
    WindowRegistry windows;
    services.windows = &windows;
    RegisterSubsystems();
    EXPECT_EQ(windows.hasScreen("frmTimesheet"), QV_MEDICAL_EDITION != 0);
    EXPECT_EQ(::services().commands.has(CommandKeys::ImportMDPatients), QV_MEDICAL_EDITION != 0);
    EXPECT_TRUE(windows.hasScreen("frmClients"));
    EXPECT_TRUE(windows.hasScreen("frmInvoices"));
    EXPECT_TRUE(windows.hasScreen("frmLoanSchedules"));
}
