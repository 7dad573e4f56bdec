// dentaro-try: a small full-screen editor that hosts the Dentaro module the
// way the host's editor does, so that its BackSpace can be tried on Linux.
//
//   dentaro-try [--tab-size N] [--codepage NAME] FILE
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "abi/registry.h"
#include "core/stored_setting.h"
#include "try/document.h"
#include "standin/editor/editor.h"
#include "standin/far170/host.h"
#include "standin/common/language_file.h"
#include "standin/far170/loaded_module.h"
#include "try/answer.h"
#include "try/codepage.h"
#include "try/dialog.h"
#include "try/screen.h"

namespace dentaro_try {
namespace {

// The plugins' key of this host; the module keeps its settings below it.
constexpr const char* kRootKey = "Software\\Dentaro Try\\Plugins";
constexpr const char* kSettingsKey = "Software\\Dentaro Try\\Plugins\\Dentaro";
// About this much recorded text at most is kept for undo.
constexpr std::size_t kHistoryBytes = 64 << 20;

// The code page bytes 128 to 255 show in when none is named: Windows'
// Western one, which FAR's 8-bit texts often are.
constexpr const char* kDefaultCodePage = "cp1252";

struct Options {
  int tabSize = 8;
  // Null until --codepage names one; then the default is looked up.
  std::optional<CodePage> codePage;
  std::string file;
};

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
    const std::string argument = argv[i];
    if (argument != name) return argument.substr(name.size() + 1);
    if (i + 1 < argc) return std::string(argv[++i]);
    return std::nullopt;
  };
  auto isOption = [](const std::string& argument, const std::string& name) {
    return argument == name || argument.rfind(name + "=", 0) == 0;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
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
      options.codePage = *page;
    } else if (argument.size() > 1 && argument[0] == '-' && argument != "--") {
      std::fprintf(stderr, "dentaro-try: unknown option %s\n%s", argument.c_str(), kUsage);
      return std::nullopt;
    } else {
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

// The byte a terminal sends for Ctrl with a letter.
constexpr unsigned char Ctrl(char letter) { return letter - 'A' + 1; }

// F1's topic: the editor's keys, in the help files' own markup, linked to
// the plugin's topics, which are added after it.
const char kEditorHelp[] = R"(.Language=English,English
@Editor
$ #dentaro-try#
 Every key goes to the plugin first, as in FAR's editor; the editor acts
on the keys it leaves. #BackSpace# on the first non-blank character of an
indented line (or on a line of blanks) is the plugin's outdent:
~how it works~@Contents@, ~its setting~@Settings@.

 #Trying the plugin#
   Ctrl+Z, Alt+BkSp   undo: one BackSpace outdent is one step
   Ctrl+R             redo (Ctrl+Shift+Z where the terminal sends it)
   Ctrl+W             show tabs as arrows and spaces as dots
   Ctrl+T             change the tab size (the status line shows it)
   Home, Ctrl+Right   to the line's first non-blank character

 #Moving#
   Arrows, Home, End, PgUp, PgDn, Ctrl+Home, Ctrl+End
   Ctrl+Left, Ctrl+Right   by words
   Alt+F8 or Ctrl+G        go to a line

 #Editing#
   Enter keeps the indentation; Tab, Del, BackSpace; Ctrl+Y deletes the
line. A paste from the terminal goes in as it stands, one undo step,
without auto indent and without the plugin.

 #Searching#
   F7 searches for a text, Shift+F7 finds it again.

 #Files and settings#
   F2 saves, Shift+F2 saves under another name, Shift+F10 saves and quits,
F10 or Esc quits (asking first when there are unsaved changes).
   F9 opens the plugin's settings.

 Bytes 128 to 255 show in the code page named by --codepage (the status
line shows it; cp1252 by default), one byte a cell, and are saved as they
are.

 Columns: the status line counts them from 1, as FAR's does (Col 1 is the
first column).
)";

// The CopySpaces state as the module stored it: exactly the text "1" means
// on, as the module reads it. Nothing when it cannot be read.
std::optional<bool> StoredCopySpaces() {
  HKEY key = nullptr;
  if (RegCreateKeyA(HKEY_CURRENT_USER, kSettingsKey, &key) != ERROR_SUCCESS)
    return std::nullopt;
  BYTE data[64];
  DWORD size = sizeof data;
  DWORD type = 0;
  const LONG result = RegQueryValueExA(key, "CopySpaces", nullptr, &type, data, &size);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS) return std::nullopt;
  return dentaro::StoredTextIsOn(data, size > sizeof data ? sizeof data : size);
}

// Whether an executable `program` is in a folder of $PATH.
bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  for (std::string_view folders = path;;) {
    const std::size_t colon = folders.find(':');
    std::string folder(folders.substr(0, colon));
    if (folder.empty()) folder = ".";
    if (access((folder + "/" + program).c_str(), X_OK) == 0) return true;
    if (colon == std::string_view::npos) return false;
    folders.remove_prefix(colon + 1);
  }
}

class Session {
 public:
  Session(const Options& options, standin_far170::LoadedModule& module)
      : path_(options.file), module_(module), editor_({}, options.tabSize),
        host_(editor_), codePage_(*options.codePage) {}

  // Reads the file and brings the module into service; false after telling
  // why the editor cannot start.
  bool Open() {
    dentaro_try::DocumentRead read = dentaro_try::ReadDocument(path_);
    if (read.status == dentaro_try::DocumentRead::Status::Failed) {
      std::fprintf(stderr, "dentaro-try: cannot open %s: %s\n", path_.c_str(),
                   read.error.c_str());
      return false;
    }
    if (IsUtf8BeyondAscii(read.bytes)) message_ = Utf8Notice();
    editor_.SetText(std::move(read.bytes));
    editor_.KeepHistory(kHistoryBytes);
    savedState_ = editor_.State();
    if (read.status == dentaro_try::DocumentRead::Status::Missing)
      message_ = "New file: it is made when you save it with F2.";
    stamp_ = read.stamp;
    leftovers_ = read.leftovers;
    for (const std::string& notice : read.notices)
      message_ += (message_.empty() ? "" : " ") + notice;

    const std::string folder = module_.Folder();
    helpFile_ = folder + "/DentaroEng.hlf";
    if (!host_.LoadMessages(folder + "/DentaroEng.lng"))
      message_ = "The plugin's texts (" + folder + "/DentaroEng.lng) cannot be read.";

    // The call log is for tests; here it would only cost time and memory.
    host_.SetCallLogging(false);
    const PluginStartupInfo info = host_.StartupInfo(kRootKey, module_.Path());
    module_.SetStartupInfo(&info);
    PluginInfo plugin;
    std::memset(&plugin, 0, sizeof plugin);
    plugin.StructSize = sizeof plugin;
    module_.GetPluginInfo(&plugin);
    for (int i = 0; i < plugin.PluginConfigStringsNumber && plugin.PluginConfigStrings; ++i) {
      const char* entry = plugin.PluginConfigStrings[i];
      configEntries_.push_back(entry != nullptr ? entry : "(untitled)");
    }
    copySpaces_ = StoredCopySpaces();

    // The module's dialog is drawn for real. Nothing may be thrown back
    // through the module, so a failure here cancels the dialog.
    host_.SetDialogRunner([this](const standin_far170::DialogCall& call, FarDialogItem* items) {
      try {
        return RunDialog(*terminal_, call, items, helpFile_);
      } catch (const std::exception& error) {
        message_ = std::string("The dialog failed: ") + error.what();
      } catch (...) {
        message_ = "The dialog failed.";
      }
      return -1;
    });
    return true;
  }

  // Edits until the user quits; the exit status.
  int Run() {
    Terminal terminal(codePage_);
    terminal_ = &terminal;
    const Terminal::Scope layer(terminal, [this] { Draw(); });
    if (!leftovers_.empty()) OfferToRemoveLeftovers();
    for (int failures = 0;;) {
      try {
        // Keys already waiting (a burst of typing) are taken before drawing.
        if (!terminal.InputPending()) terminal.Redraw();
        const Key key = terminal.ReadKey();
        if (key.Is(KeyName::Closed)) return Rescue();
        if (key.Is(KeyName::Resize) || key.Is(KeyName::Ignored)) continue;
        message_.clear();
        // All that one key does, the module's changes included, is one step.
        const bool typing = (key.Is(KeyName::Byte) && key.byte >= 32 && key.byte != 127) ||
                            key.Is(KeyName::Tab);
        editor_.BeginStep(typing ? standin::StepKind::Typing : standin::StepKind::Other);
        if (OfferToModule(key) && !Act(key)) return 0;
        if (closed_) return Rescue();
        failures = 0;
      } catch (const std::exception& error) {
        // The text is kept as it is; at most this key is lost. Should the
        // editor fail over and over, it stops, keeping the text.
        message_ = std::string("Something went wrong: ") + error.what();
        if (++failures == 3) {
          closed_ = true;
          return Rescue();
        }
      }
    }
  }

  // What to tell once the terminal is given back.
  const std::string& Farewell() const { return farewell_; }

 private:
  // What to tell when the file is UTF-8 text, which one byte a cell shows
  // garbled: how else to see it.
  std::string Utf8Notice() const {
    std::string notice = "This file is UTF-8: its characters beyond ASCII show as " +
                         codePage_.Name() + " bytes, one byte a cell, and are saved as they "
                         "are. --codepage NAME shows another 8-bit code page";
    if (OnPath("far2l")) notice += "; far2l is here: scripts/run.sh without --try opens it there";
    return notice + ".";
  }

  // Offers the key to the module, press and release, as the host does; false
  // when the module has taken the press, so that the editor leaves it.
  bool OfferToModule(const Key& key) {
    if (!IsConsoleKey(key)) return true;
    const INPUT_RECORD press = ConsoleEvent(key, true);
    const bool taken = module_.ProcessEditorInput(&press) != 0;
    if (taken) {
      const INPUT_RECORD release = ConsoleEvent(key, false);
      module_.ProcessEditorInput(&release);
    } else {
      pendingRelease_ = key;
    }
    ReportHostProblems();
    return !taken;
  }

  void ReleasePending() {
    if (!pendingRelease_) return;
    const INPUT_RECORD release = ConsoleEvent(*pendingRelease_, false);
    pendingRelease_.reset();
    module_.ProcessEditorInput(&release);
    ReportHostProblems();
  }

  // Anything the module asked of the host that a real host would take amiss.
  void ReportHostProblems() {
    host_.ClearCallLog();
    const std::vector<std::string>& problems = host_.Problems();
    if (problems.size() > problemsSeen_) {
      message_ = "Host: " + problems.back();
      problemsSeen_ = problems.size();
    }
  }

  // The editor's own meaning of a key, after the press was offered and
  // before the release is; false to quit.
  bool Act(const Key& key) {
    const int page = std::max(1, TextHeight() - 1);
    switch (key.name) {
      case KeyName::Byte: ActOnByte(key.byte); break;
      case KeyName::Enter: editor_.SplitLine(); break;
      case KeyName::Tab: editor_.InsertByte('\t'); break;
      case KeyName::BackSpace: editor_.DeleteBackward(); break;
      case KeyName::Delete: editor_.DeleteForward(); break;
      case KeyName::Left: editor_.MoveLeft(); break;
      case KeyName::Right: editor_.MoveRight(); break;
      case KeyName::Up: editor_.MoveUp(); break;
      case KeyName::Down: editor_.MoveDown(); break;
      case KeyName::Home: editor_.MoveToLineStart(); break;
      case KeyName::End: editor_.MoveToLineEnd(); break;
      case KeyName::PageUp: MovePage(-page); break;
      case KeyName::PageDown: MovePage(page); break;
      case KeyName::CtrlHome: editor_.MoveToTextStart(); break;
      case KeyName::CtrlEnd: editor_.MoveToTextEnd(); break;
      case KeyName::CtrlLeft: editor_.MoveWordLeft(); break;
      case KeyName::CtrlRight: editor_.MoveWordRight(); break;
      case KeyName::Redo: Redo(); break;
      case KeyName::AltBackSpace: Undo(); break;
      case KeyName::Paste:
        editor_.Paste(key.text);
        if (key.unmapped > 0) {
          message_ = (key.unmapped == 1 ? std::string("A pasted character")
                                        : std::to_string(key.unmapped) + " pasted characters") +
                     " not in " + codePage_.Name() + " went in as ?.";
        }
        break;
      case KeyName::Escape: ReleasePending(); return !MayQuit();
      case KeyName::Function: ReleasePending(); return ActOnFunction(key);
      default:
        Unknown(key);
        break;
    }
    ReleasePending();
    return true;
  }

  // Printable bytes are typed; control bytes are Ctrl with a letter.
  void ActOnByte(unsigned char byte) {
    if (byte >= 32 && byte != 127) {
      editor_.InsertByte(static_cast<char>(byte));
      return;
    }
    switch (byte) {
      case Ctrl('Z'): Undo(); break;
      case Ctrl('R'): Redo(); break;
      case Ctrl('Y'): editor_.DeleteLine(); break;
      case Ctrl('W'):
        showBlanks_ = !showBlanks_;
        message_ = showBlanks_ ? "Tabs show as arrows to the tab stop, spaces as dots; Ctrl+W hides them."
                               : "Tabs and spaces show blank again.";
        break;
      case Ctrl('T'): AskTabSize(); break;
      case Ctrl('G'): GoToLine(); break;
      default: Unknown(Key(KeyName::Byte, byte)); break;
    }
  }

  // F keys; false to quit.
  bool ActOnFunction(const Key& key) {
    if (key.IsFunction(1)) ShowEditorHelp();
    else if (key.IsFunction(2)) Save();
    else if (key.number == 2 && key.shift) SaveAs();
    else if (key.IsFunction(7)) Search(true);
    else if (key.number == 7 && key.shift) Search(false);
    else if (key.number == 8 && key.alt) GoToLine();
    else if (key.IsFunction(9)) ConfigMenu();
    else if (key.IsFunction(10)) return !MayQuit();
    else if (key.number == 10 && key.shift) return Modified() && !Save();  // saved: quit
    else Unknown(key);
    return true;
  }

  void Undo() {
    if (!editor_.Undo()) message_ = "Nothing to undo.";
  }

  void Redo() {
    if (!editor_.Redo()) message_ = "Nothing to redo.";
  }

  void Unknown(const Key& key) {
    message_ = KeyLabel(key) + " does nothing here; F1 lists the keys.";
  }

  // Page moves scroll the view along with the cursor, and stop with the
  // last line at the bottom of the screen.
  void MovePage(int lines) {
    const int before = editor_.CursorAt().line;
    lines < 0 ? editor_.MoveUp(-lines) : editor_.MoveDown(lines);
    top_ = std::clamp(top_ + editor_.CursorAt().line - before, 0, LastTop());
  }
  int LastTop() const { return std::max(0, editor_.LineCount() - TextHeight()); }

  // ---- Questions on the status line ------------------------------------------

  // Asks for a text on the status line: Enter gives it, Esc nothing. A
  // pre-filled answer is replaced by what is typed first (see Answer).
  std::optional<std::string> Ask(const std::string& question, std::string prefilled = "") {
    Answer answer(std::move(prefilled));
    for (;;) {
      question_ = question + " " + answer.Text();
      questionCursor_ = question.size() + 1 + answer.Cursor();
      // An answer offered stands out, as typing replaces it.
      selectedFrom_ = answer.Prefilled() ? question.size() + 1 : std::string::npos;
      terminal_->Redraw();
      const Key key = terminal_->ReadKey();
      if (key.Is(KeyName::Closed)) closed_ = true;
      if (key.Is(KeyName::Closed) || key.Is(KeyName::Escape) || key.Is(KeyName::Enter)) {
        question_.clear();
        questionCursor_ = std::string::npos;
        selectedFrom_ = std::string::npos;
        if (!key.Is(KeyName::Enter)) return std::nullopt;
        return answer.Text();
      }
      answer.Act(key);
    }
  }

  // A whole number from `low` to `high`, asked for; nothing when cancelled
  // or not such a number (the status line then says so).
  std::optional<int> AskNumber(const std::string& question, int low, int high) {
    const std::optional<std::string> answer = Ask(question);
    if (!answer || answer->empty()) return std::nullopt;
    char* end = nullptr;
    const long number = std::strtol(answer->c_str(), &end, 10);
    if (*end != '\0' || number < low || number > high) {
      message_ = "\"" + *answer + "\" is not a number from " + std::to_string(low) + " to " +
                 std::to_string(high) + ".";
      return std::nullopt;
    }
    return static_cast<int>(number);
  }

  void AskTabSize() {
    if (const std::optional<int> size = AskNumber("Tab size (1-64):", 1, 64)) {
      editor_.SetTabSize(*size);
      message_ = "Tab size " + std::to_string(*size) + ": columns, and the plugin, follow it.";
    }
  }

  void GoToLine() {
    const int count = editor_.LineCount();
    const std::string question = "Go to line (1-" + std::to_string(count) + "):";
    if (const std::optional<int> line = AskNumber(question, 1, count)) {
      editor_.SetCursor(*line - 1, 0);
      top_ = std::clamp(*line - 1 - TextHeight() / 2, 0, LastTop());
    }
  }

  // F7 asks for a text and finds it after the cursor; Shift+F7 finds the
  // same text again. The search goes on from the top after the last line.
  void Search(bool ask) {
    if (ask || searched_.empty()) {
      const std::optional<std::string> text = Ask("Search for:", searched_);
      if (!text || text->empty()) return;
      searched_ = *text;
    }
    const standin::Cursor cursor = editor_.CursorAt();
    const int count = editor_.LineCount();
    for (int step = 0; step <= count; ++step) {
      const int line = (cursor.line + step) % count;
      const std::size_t from = step == 0 ? cursor.position + 1 : 0;
      const std::string_view text = editor_.Line(line);
      const std::size_t found = from > text.size() ? std::string_view::npos : text.find(searched_, from);
      if (found == std::string_view::npos) continue;
      editor_.SetCursor(line, static_cast<int>(found));
      if (line < cursor.line || (line == cursor.line && step > 0)) message_ = "Found from the top.";
      return;
    }
    message_ = "\"" + searched_ + "\" is not in the text.";
  }

  // Shift+F2: saves under the name asked for, which the document then has.
  void SaveAs() {
    const std::optional<std::string> name = Ask("Save as:", path_);
    if (!name || name->empty()) return;
    if (*name == path_) {
      Save();
      return;
    }
    // Another file: its own state on the disk is what a save must not
    // overwrite unasked.
    const dentaro_try::FileStamp there = dentaro_try::StampOf(*name);
    if (there.exists && AskChoice(*name + " exists.  y = overwrite it, Esc = go back", "y") != 'y') {
      message_ = "NOT saved: " + *name + " was left as it is.";
      return;
    }
    const std::string oldPath = path_;
    const dentaro_try::FileStamp oldStamp = stamp_;
    path_ = *name;
    stamp_ = there;
    if (!Save()) {
      path_ = oldPath;
      stamp_ = oldStamp;
    }
  }

  // F1: the editor's keys, linked to the plugin's own help topics.
  void ShowEditorHelp() {
    std::optional<standin::HelpFile> help = standin::ParseHelpFile(kEditorHelp);
    if (const std::optional<standin::HelpFile> plugin = standin::ReadHelpFile(helpFile_))
      help->topics.insert(help->topics.end(), plugin->topics.begin(), plugin->topics.end());
    ShowHelp(*terminal_, *help, "Editor");
  }

  bool Modified() const { return editor_.State() != savedState_; }

  // The text as it is written to a file, read from the editor piece by
  // piece: a save never holds a second copy of a large document.
  dentaro_try::TextPieces EditorText() const {
    return {editor_.TextSize(),
            [this](const dentaro_try::TextPieces::Sink& sink) { return editor_.EachTextPiece(sink); }};
  }

  bool Save() {
    if (dentaro_try::ChangedOnDisk(path_, stamp_) &&
        AskChoice(path_ + " was changed on the disk since it was opened or saved.  "
                  "y = overwrite it, Esc = go back", "y") != 'y') {
      message_ = "NOT saved: the file on the disk was left as it is.";
      return false;
    }
    const std::uint64_t state = editor_.State();
    const dentaro_try::TextPieces bytes = EditorText();
    std::string error;
    dentaro_try::WriteOutcome outcome;
    if (!dentaro_try::WriteDocument(path_, bytes, &error, &outcome)) {
      message_ = "NOT saved: " + error + ". The text is kept; F2 tries again.";
      return false;
    }
    savedState_ = state;
    stamp_ = outcome.stamp;
    message_ = "Saved " + std::to_string(bytes.Size()) + (bytes.Size() == 1 ? " byte" : " bytes") +
               " to " + path_ + ".";
    if (!outcome.inPlace.empty()) message_ += " Written in place: " + outcome.inPlace + ".";
    return true;
  }

  // Asks on the status line until one of Answers (lower case) or Esc is
  // pressed: the answer, or 0 for Esc or a terminal that went away.
  char AskChoice(const std::string& question, const std::string& answers) {
    for (;;) {
      question_ = question;
      terminal_->Redraw();
      const Key key = terminal_->ReadKey();
      question_.clear();
      if (key.Is(KeyName::Closed)) {
        closed_ = true;
        return 0;
      }
      if (key.Is(KeyName::Escape)) return 0;
      if (!key.Is(KeyName::Byte)) continue;
      const char answer = static_cast<char>(std::tolower(key.byte));
      if (answers.find(answer) != std::string::npos) return answer;
    }
  }

  // Temporary files of saves that were stopped midway: the user decides.
  void OfferToRemoveLeftovers() {
    const std::string what = leftovers_.size() == 1
                                 ? leftovers_[0]
                                 : std::to_string(leftovers_.size()) + " files such as " + leftovers_[0];
    const std::string notices = message_;
    if (AskChoice("A save that was stopped midway left " + what +
                " behind.  y = remove, n or Esc = keep", "yn") != 'y') {
      message_ = notices;
      return;
    }
    std::string error;
    message_ = dentaro_try::RemoveLeftovers(leftovers_, &error) ? "Removed. " + notices
                                                            : "NOT removed: " + error + ".";
  }

  // True when the editor may quit: nothing unsaved, or the user said so.
  bool MayQuit() {
    if (!Modified()) return true;
    switch (AskChoice("Save the changes before quitting?  y = save and quit, "
                      "n = quit without saving, Esc = go back", "ync")) {
      case 'y': return Save();  // when not saved, the message says why; the text stays
      case 'n': return true;
      default: return false;
    }
  }

  void ConfigMenu() {
    if (configEntries_.empty()) {
      message_ = "The plugin has no settings.";
      return;
    }
    RunMenu(*terminal_, "Plugins configuration", configEntries_, [this](int entry) {
      if (module_.Configure(entry) == 1) copySpaces_ = StoredCopySpaces();
      ReportHostProblems();
    });
  }

  // The editor cannot go on (the terminal went away): unsaved text goes to a
  // new rescue file (see WriteRescue) rather than being lost.
  int Rescue() {
    if (!Modified()) return 0;
    std::string rescue;
    std::string error;
    if (dentaro_try::WriteRescue(path_, EditorText(), &rescue, &error)) {
      farewell_ = "dentaro-try: stopped early; the unsaved text is in " + rescue;
    } else {
      farewell_ = "dentaro-try: stopped early, and the unsaved text could not be "
                  "rescued: " + error;
    }
    return 1;
  }

  // The text shown on the status line instead of the status, if any.
  const std::string& Notice() const { return question_.empty() ? message_ : question_; }
  // The status line's rows: a long notice takes up to three.
  int StatusRows() const {
    const int width = std::max(1, terminal_->Width() - 2);
    const int rows = (static_cast<int>(Notice().size()) + width - 1) / width;
    return std::clamp(rows, 1, 3);
  }
  int TextHeight() const { return terminal_->Height() - StatusRows(); }

  // ---- Drawing ---------------------------------------------------------------

  void Draw() {
    Terminal& terminal = *terminal_;
    const int width = terminal.Width();
    const int height = TextHeight();
    if (width < 10 || height < 1) {
      // A question stays readable, as its answer keys still act.
      if (!Notice().empty()) DrawNotice(0, terminal.Height());
      else terminal.Put(0, 0, std::string("too small").substr(0, std::max(0, width)), Look::Message);
      return;
    }
    // The view follows the cursor, and shows no room below the last line.
    const standin::Cursor& cursor = editor_.CursorAt();
    const int column = editor_.CursorColumn();
    top_ = std::clamp(top_, 0, LastTop());
    if (cursor.line < top_) top_ = cursor.line;
    if (cursor.line >= top_ + height) top_ = cursor.line - height + 1;
    if (column < left_) left_ = column;
    if (column >= left_ + width) left_ = column - width + 1;

    for (int row = 0; row < height && top_ + row < editor_.LineCount(); ++row)
      DrawLine(row, editor_.Line(top_ + row));
    if (!Notice().empty()) DrawNotice(height, StatusRows());
    else DrawStatus(height);
    if (question_.empty()) terminal.PlaceCursor(cursor.line - top_, column - left_);
  }

  // A line with its tabs expanded, from the view's left column on; with the
  // blanks shown, a tab is an arrow padded to the tab stop, a space a dot.
  void DrawLine(int row, std::string_view line) {
    const int width = terminal_->Width();
    const int tabSize = editor_.TabSize();
    int column = 0;
    for (const char byte : line) {
      if (column >= left_ + width) break;
      const int cells = byte == '\t' ? tabSize - column % tabSize : 1;
      for (int cell = 0; cell < cells; ++cell, ++column) {
        if (column < left_) continue;
        const int x = column - left_;
        if (showBlanks_ && byte == '\t' && cell == 0)
          terminal_->PutSymbol(row, x, "\u2192", '>', Look::Blank);
        else if (showBlanks_ && byte == ' ')
          terminal_->PutSymbol(row, x, "\u00b7", '.', Look::Blank);
        else
          terminal_->Put(row, x, std::string(1, byte == '\t' ? ' ' : byte), Look::Text);
      }
    }
  }

  // The notice or question over `rows` rows from `row` on.
  void DrawNotice(int row, int rows) {
    Terminal& terminal = *terminal_;
    const int width = terminal.Width();
    const int room = std::max(1, width - 2);
    terminal.Fill(row, 0, width, rows, Look::Message);
    for (int i = 0; i < rows; ++i)
      terminal.Put(row + i, 1, Notice().substr(std::min(Notice().size(), std::size_t(i) * room), room),
                   Look::Message);
    if (!question_.empty() && selectedFrom_ < question_.size()) {
      for (std::size_t at = selectedFrom_; at < question_.size() && at < std::size_t(rows) * room; ++at)
        terminal.Put(row + static_cast<int>(at / room), 1 + static_cast<int>(at % room),
                     question_.substr(at, 1), Look::Focus);
    }
    if (!question_.empty()) {
      // The cursor waits in the answer, after the question.
      const int end = static_cast<int>(std::min({questionCursor_, question_.size(),
                                                 static_cast<std::size_t>(rows * room - 1)}));
      terminal.PlaceCursor(row + end / room, 1 + end % room);
    }
  }

  // The file's name and its modified mark on the left, the cursor and the
  // settings on the right. Where room is short the keys go first, then the
  // settings, then the name; the mark stays.
  void DrawStatus(int row) {
    Terminal& terminal = *terminal_;
    const int width = terminal.Width();
    const standin::Cursor& cursor = editor_.CursorAt();
    const std::string copySpaces =
        copySpaces_ ? (*copySpaces_ ? "on" : "off") : "unknown";
    const std::string mark = Modified() ? " *" : "";
    std::string right =
        "Ln " + std::to_string(cursor.line + 1) + "/" + std::to_string(editor_.LineCount()) +
        "  Col " + std::to_string(editor_.CursorColumn() + 1);
    const struct {
      std::string text;
      int nameRoom;  // the room it leaves the name at least
    } extras[] = {{"  Tab " + std::to_string(editor_.TabSize()), 8},
                  {"  CopySpaces: " + copySpaces, 8},
                  {"  " + codePage_.Name(), 8},
                  {"  F1 help  F2 save  F10 quit", 20}};
    for (const auto& extra : extras) {
      const int left = width - static_cast<int>(right.size() + extra.text.size()) - 2;
      if (left - static_cast<int>(mark.size()) >= extra.nameRoom) right += extra.text;
    }
    right += " ";
    right = right.substr(0, std::max(0, width - static_cast<int>(mark.size()) - 1));
    std::string left = " " + path_;
    const int room = width - static_cast<int>(right.size() + mark.size()) - 1;
    if (static_cast<int>(left.size()) > room)
      left = room > 4 ? " ..." + left.substr(left.size() - (room - 4)) : "";
    left += mark;
    terminal.Fill(row, 0, width, 1, Look::Status);
    terminal.Put(row, 0, left, Look::Status);
    terminal.Put(row, std::max(0, width - static_cast<int>(right.size())), right, Look::Status);
  }

  std::string path_;
  standin_far170::LoadedModule& module_;
  standin::Editor editor_;
  standin_far170::Host host_;
  CodePage codePage_;
  Terminal* terminal_ = nullptr;
  std::string helpFile_;
  std::vector<std::string> configEntries_;
  std::optional<bool> copySpaces_;
  std::uint64_t savedState_ = 0;  // the text's state when it was read or saved
  dentaro_try::FileStamp stamp_;      // the file as last read or saved
  std::vector<std::string> leftovers_;
  bool showBlanks_ = false;
  std::string searched_;
  std::string message_;
  std::string question_;
  std::size_t questionCursor_ = std::string::npos;  // in question_; npos: at its end
  std::size_t selectedFrom_ = std::string::npos;    // in question_: the answer offered
  std::string farewell_;
  std::optional<Key> pendingRelease_;
  std::size_t problemsSeen_ = 0;
  bool closed_ = false;
  int top_ = 0, left_ = 0;
};

int Main(int argc, char** argv) {
  const std::optional<Options> options = ParseOptions(argc, argv);
  if (!options) return 2;
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fputs("dentaro-try: this is a full-screen editor: run it in a terminal\n", stderr);
    return 1;
  }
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
  try {
    return dentaro_try::Main(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "dentaro-try: %s\n", error.what());
  } catch (...) {
    std::fputs("dentaro-try: an unexpected failure\n", stderr);
  }
  return 1;
}
