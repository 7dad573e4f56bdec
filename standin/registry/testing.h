// What the stand-in registry offers tests beyond the four registry functions.
#pragma once

#include "abi/registry.h"

// From now on the named operation ("open", "query" or "set") fails with Code
// without doing anything; Code 0 makes it work again.
STANDIN_REGISTRY_API void StandinRegistryFail(const char* Operation, LONG Code) noexcept;
