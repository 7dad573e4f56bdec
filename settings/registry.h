// The registry functions the settings use: the system's own on Windows, the
// stand-in library on Linux.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include "standin-registry/registry.h"
#endif
