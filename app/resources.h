#pragma once
// The executable's resources: the window title (string 101) and the window icon (icon 103).

#include "platform/win/resources.h"

// The table to hand to platform::SetModuleResources before any window is made.
const platform::ModuleResources& GameResources();
