/*
 * Refuses names with control characters and cuts key paths at backslashes into views of the
 * caller's text, so the parts are valid only as long as that text is.
 */
#include "standin/registry/names.h"

#include <algorithm>

namespace standin_registry {
bool IsValidName(std::string_view name) {
  return std::none_of(name.begin(), name.end(),
                      [](char c) { return static_cast<unsigned char>(c) < 32; });
}

LONG SplitKeyPath(std::string_view path, std::vector<std::string_view>& parts) {
  parts.clear();
  if (path.empty()) return ERROR_SUCCESS;
  for (std::size_t start = 0;;) {
    const std::size_t end = path.find('\\', start);
    const std::string_view part =
        path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    // After a trailing backslash start equals the path's size, where substr still gives an empty
    // part.
    if (part.empty()) return ERROR_BAD_PATHNAME;
    if (part.size() > kMaxKeyPart || !IsValidName(part)) return ERROR_INVALID_PARAMETER;
    parts.push_back(part);
    if (end == std::string_view::npos) return ERROR_SUCCESS;
    start = end + 1;
  }
}

}  // namespace standin_registry
