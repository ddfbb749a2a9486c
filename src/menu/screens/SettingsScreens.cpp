#include "SettingsScreens.h"

#include "platform/widgets/WindowRegistry.h"

void RegisterSettingsScreens()
{
}
