// dentaro-try: a small full-screen editor that hosts the Dentaro module the
// way the host's editor does, so that its BackSpace can be tried on Linux.
// This file reads the options and runs one Session (try/session.h).
//
//   dentaro-try [--tab-size N] [--codepage NAME] FILE
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "standin/far170/loaded_module.h"
#include "try/codepage.h"
#include "try/session.h"

namespace dentaro_try {
namespace {

// The code page bytes 128 to 255 show in when none is named: Windows'
// Western one, which FAR's 8-bit texts often are.
constexpr const char* kDefaultCodePage = "cp1252";

// Goes to stdout for --help and to stderr after a mistake. The limits and the default code page
// are plain text here, so they must be changed together with the checks in ParseOptions and
// kDefaultCodePage.
const char kUsage[] =
    "usage: dentaro-try [--tab-size N] [--codepage NAME] FILE\n"
    "  Opens FILE (made on the first save if missing) in a small editor that\n"
    "  hosts the Dentaro module: BackSpace outdents. F1 lists the keys, F2\n"
    "  saves, F9 opens the plugin's settings, F10 or Esc quits.\n"
    "  --tab-size N      columns a tab takes, 1 to 64 (8)\n"
    "  --codepage NAME   the 8-bit code page bytes 128 to 255 show in, e.g.\n"
    "                    cp1252 (the default), cp1251, cp866, latin1; the\n"
    "                    bytes are saved as they are\n";

// The options, or nothing after telling what is wrong with them.
std::optional<Options> ParseOptions(int argc, char** argv) {
  Options options;
  std::vector<std::string> files;
  // The value of option `name` at argument i: after '=' or the next argument.
  auto valueOf = [&](const std::string& name, int& i) -> std::optional<std::string> {
    // `i` comes by reference so that a value in the next argument is stepped over and not read as
    // a file. For "--tab-size=4" the value starts at index 11; "--tab-size=" gives an empty value,
    // not nullopt.
    const std::string argument = argv[i];
    if (argument != name) return argument.substr(name.size() + 1);
    if (i + 1 < argc) return std::string(argv[++i]);
    return std::nullopt;
  };
  auto isOption = [](const std::string& argument, const std::string& name) {
    // The '=' belongs to the match, so "--tab-sizes" is not taken for "--tab-size".
    return argument == name || argument.rfind(name + "=", 0) == 0;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    // Help ends the program before later arguments are read and before Main asks for a terminal,
    // so its text can be piped.
    if (argument == "--help" || argument == "-h") {
      std::fputs(kUsage, stdout);
      std::exit(0);
    }
    if (isOption(argument, "--tab-size")) {
      const std::optional<std::string> value = valueOf("--tab-size", i);
      if (!value) {
        std::fprintf(stderr, "dentaro-try: --tab-size needs a number from 1 to 64\n%s", kUsage);
        return std::nullopt;
      }
      char* end = nullptr;
      const long size = std::strtol(value->c_str(), &end, 10);
      // `end` must have reached the closing zero, which refuses "4x". A number too big for a long
      // comes back from strtol as the largest or smallest long and fails the range test.
      if (value->empty() || *end != '\0' || size < 1 || size > 64) {
        std::fprintf(stderr, "dentaro-try: the tab size must be a number from 1 to 64, not \"%s\"\n",
                     value->c_str());
        return std::nullopt;
      }
      options.tabSize = static_cast<int>(size);
    } else if (isOption(argument, "--codepage")) {
      const std::optional<std::string> value = valueOf("--codepage", i);
      if (!value) {
        std::fprintf(stderr, "dentaro-try: --codepage needs a code page's name, e.g. cp1251\n%s", kUsage);
        return std::nullopt;
      }
      std::optional<CodePage> page = CodePage::Named(*value);
      if (!page) {
        std::fprintf(stderr, "dentaro-try: \"%s\" is not an 8-bit code page known here, "
                     "one byte a character (e.g. cp1252, cp1251, cp866, latin1)\n", value->c_str());
        return std::nullopt;
      }
      // A lone "-" is no option and goes on as a file name.
      options.codePage = *page;
    } else if (argument.size() > 1 && argument[0] == '-' && argument != "--") {
      std::fprintf(stderr, "dentaro-try: unknown option %s\n%s", argument.c_str(), kUsage);
      return std::nullopt;
    } else {
      // Whatever follows "--" is a file, even with a leading dash: "-- -x" opens "-x".
      if (argument == "--" && i + 1 < argc) {
        files.insert(files.end(), argv + i + 1, argv + argc);
        break;
      }
      files.push_back(argument);
    }
  }
  if (files.size() != 1) {
    std::fputs(kUsage, stderr);
    return std::nullopt;
  }
  options.file = files[0];
  // The default is looked up after the loop and just when no page was named, so a system whose
  // iconv lacks it can still run with --codepage.
  if (!options.codePage) {
    options.codePage = CodePage::Named(kDefaultCodePage);
    if (!options.codePage) {
      std::fprintf(stderr, "dentaro-try: iconv here does not know %s; name a code page "
                   "with --codepage (e.g. latin1)\n", kDefaultCodePage);
      return std::nullopt;
    }
  }
  return options;
}

int Main(int argc, char** argv) {
  const std::optional<Options> options = ParseOptions(argc, argv);
  // Status 2 stands for wrong arguments, 1 for an editor that could not start; otherwise the
  // status is the one Run returns.
  if (!options) return 2;
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fputs("dentaro-try: this is a full-screen editor: run it in a terminal\n", stderr);
    return 1;
  }
  // Declared before the session that is given it, and so destroyed after it.
  standin_far170::LoadedModule module;
  if (!module.IsLoaded()) {
    std::fprintf(stderr, "dentaro-try: %s\n", module.Error().c_str());
    return 1;
  }
  Session session(*options, module);
  if (!session.Open()) return 1;
  const int status = session.Run();
  if (!session.Farewell().empty()) std::fprintf(stderr, "%s\n", session.Farewell().c_str());
  return status;
}

}  // namespace
}  // namespace dentaro_try

int main(int argc, char** argv) {
  // Having a handler here makes C++ unwind the stack, so that ~Terminal gives the screen back
  // before the message is printed. Without one, the program may end with no destructor run.
  try {
    return dentaro_try::Main(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "dentaro-try: %s\n", error.what());
  } catch (...) {
    std::fputs("dentaro-try: an unexpected failure\n", stderr);
  }
  return 1;
}
