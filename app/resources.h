#pragma once
// The executable's resources: the window title (string 101), the window icon (icon 103) and the
// splash bitmaps ("SPLASH1".."SPLASH3").

#include "platform/win/resources.h"

#include <span>

// The table to hand to platform::SetModuleResources before any window is made.
const platform::ModuleResources& GameResources();

// The bitmaps, from a source written at build time from the pictures in content/splash.
std::span<const platform::BitmapResource> BitmapResourceTable();
