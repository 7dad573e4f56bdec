// A fault hook for the tests, never part of libstandin_registry.so: the
// static library standin_registry_faults, linked only into a test program,
// defines the three registry functions below in that program, so that they
// stand in front of the library's for the program and for every module it
// loads (the library's link options export them from the program).
// Each checks the fault set for it and otherwise calls the library's.
#pragma once

#include "abi/registry.h"

// From now on the named operation ("open", "query" or "set") fails with Code
// without doing anything; Code 0 makes it work again.
void StandinRegistryFail(const char* Operation, LONG Code) noexcept;
