// The table on a system this code knows no more of: POSIX.1-2008 alone
// (and flock, which every system far2l runs on has). No room is taken
// before a file is written in place, and no extended attribute or ACL is
// seen: where a system keeps those, it needs a table of its own, or a file
// that has them would be replaced and lose them.
#include "posix/system_calls_posix.h"

namespace dentaro_posix {

const char kSystemName[] = "portable";

constinit const SystemCalls kSystemCalls = posix_calls::Calls();

}  // namespace dentaro_posix
