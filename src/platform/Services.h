#pragma once

#include "platform/CommandRegistry.h"

// The program's application context: the services that every part of the program shares (the
// registries, and the seams through which core talks to the user and to outside programs).
// main installs one for the program's run, the test fixture one for each test.
struct Services {
    CommandRegistry commands;
};

// The installed services; a default set when none was installed.
Services& services();
