// Key paths and names as the registry treats them.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "abi/registry.h"

namespace standin_registry {

// Longest key name part, as on Windows.
constexpr std::size_t kMaxKeyPart = 255;

// Splits a relative key path into its parts. An empty path has no parts.
// A leading, trailing or doubled '\' gives ERROR_BAD_PATHNAME; an overlong
// part or a control character gives ERROR_INVALID_PARAMETER.
LONG SplitKeyPath(std::string_view path, std::vector<std::string_view>& parts);

// True when Name holds no control characters, which neither key nor value
// names may contain.
bool IsValidName(std::string_view name);

}  // namespace standin_registry
