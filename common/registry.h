// The registry functions in their byte-string forms, as the settings store,
// the tests and the try-out editor use them: the system's own on Windows,
// the stand-in library on Linux.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include "standin-registry/registry.h"
#endif
