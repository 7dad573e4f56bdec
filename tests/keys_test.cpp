// The names the try-out editor gives the escape sequences terminals send for
// keys it has no use for.
#include <gtest/gtest.h>

#include <string>

#include "try/keys.h"

namespace {

struct NameCase {
  const char* sequence;
  const char* name;  // "": none
};

const NameCase kNames[] = {
    {"\033[2~", "Ins"},
    {"\033[3;5~", "Ctrl+Del"},
    {"\033[20;4~", "Alt+Shift+F9"},
    {"\033[24;8~", "Ctrl+Alt+Shift+F12"},
    {"\033[5;3~", "Alt+PgUp"},
    {"\033[1;2P", "Shift+F1"},
    {"\033[1;6A", "Ctrl+Shift+Up"},
    {"\033O5D", "Ctrl+Left"},
    {"\033[2^", "Ctrl+Ins"},
    {"\033[3$", "Shift+Del"},
    {"\033[27;5;9~", "Ctrl+Tab"},
    {"\033[97;7u", "Ctrl+Alt+A"},
    {"\033[127;3u", "Alt+BackSpace"},
    {"\033[E", "Clear"},
    {"\033OA", "Up"},
    // Nothing a key sends, or a key of none of these forms.
    {"\033[99~", ""},
    {"\033[1;5X", ""},
    {"\033[;~", ""},
    {"\033[1;99~", ""},
    {"\033[2;5;7;1~", ""},
    {"\033Ox", ""},
    {"x[2~", ""},
    {"\033[", ""},
};

TEST(KeysTest, SequencesAreNamedAsTheHostNamesKeys) {
  for (const NameCase& c : kNames) {
    std::string shown = c.sequence;
    if (!shown.empty() && shown[0] == '\033') shown.replace(0, 1, "Esc");
    SCOPED_TRACE(shown);
    EXPECT_EQ(dentaro_try::SequenceName(c.sequence), c.name);
  }
}

}  // namespace
