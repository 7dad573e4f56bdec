// dentaro-try: a small full-screen editor that hosts the Dentaro module the
// way the host's editor does, so that its BackSpace can be tried on Linux.
//
//   dentaro-try [--tab-size N] FILE
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "common/registry.h"
#include "standin/document.h"
#include "standin/editor.h"
#include "standin/host.h"
#include "standin/loaded_module.h"
#include "try/dialog.h"
#include "try/screen.h"

namespace dentaro_try {
namespace {

// The plugins' key of this host; the module keeps its settings below it.
constexpr const char* kRootKey = "Software\\Dentaro Try\\Plugins";
constexpr const char* kSettingsKey = "Software\\Dentaro Try\\Plugins\\Dentaro";

struct Options {
  int tabSize = 8;
  std::string file;
};

const char kUsage[] =
    "usage: dentaro-try [--tab-size N] FILE\n"
    "  Opens FILE (made on the first save if missing) in a small editor that\n"
    "  hosts the Dentaro module: BackSpace outdents. F2 saves, F9 opens the\n"
    "  plugin's settings, F10 or Esc quits.\n";

// The options, or nothing after telling what is wrong with them.
std::optional<Options> ParseOptions(int argc, char** argv) {
  Options options;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      std::fputs(kUsage, stdout);
      std::exit(0);
    }
    if (argument == "--tab-size" || argument.rfind("--tab-size=", 0) == 0) {
      std::string value;
      if (argument == "--tab-size") {
        if (i + 1 == argc) break;
        value = argv[++i];
      } else {
        value = argument.substr(std::strlen("--tab-size="));
      }
      char* end = nullptr;
      const long size = std::strtol(value.c_str(), &end, 10);
      if (value.empty() || *end != '\0' || size < 1 || size > 64) {
        std::fprintf(stderr, "dentaro-try: the tab size must be a number from 1 to 64, not \"%s\"\n",
                     value.c_str());
        return std::nullopt;
      }
      options.tabSize = static_cast<int>(size);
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
  return options;
}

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
  const void* nul = std::memchr(data, '\0', size);
  const DWORD length = nul != nullptr ? static_cast<const BYTE*>(nul) - data : size;
  return length == 1 && data[0] == '1';
}

class Session {
 public:
  Session(const Options& options, standin::LoadedModule& module)
      : path_(options.file), module_(module), editor_({}, options.tabSize),
        host_(editor_) {}

  // Reads the file and brings the module into service; false after telling
  // why the editor cannot start.
  bool Open() {
    const standin::DocumentRead read = standin::ReadDocument(path_);
    if (read.status == standin::DocumentRead::Status::Failed) {
      std::fprintf(stderr, "dentaro-try: cannot open %s: %s\n", path_.c_str(),
                   read.error.c_str());
      return false;
    }
    editor_.SetText(read.bytes);
    savedBytes_ = read.bytes;
    checkedRevision_ = editor_.Revision();
    if (read.status == standin::DocumentRead::Status::Missing)
      message_ = "New file: it is made when you save it with F2.";

    const std::string folder = module_.Folder();
    helpFile_ = folder + "/DentaroEng.hlf";
    if (!host_.LoadMessages(folder + "/DentaroEng.lng"))
      message_ = "The plugin's texts (" + folder + "/DentaroEng.lng) cannot be read.";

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
    host_.SetDialogRunner([this](const standin::DialogCall& call, FarDialogItem* items) {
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
    Terminal terminal;
    terminal_ = &terminal;
    const Terminal::Scope layer(terminal, [this] { Draw(); });
    for (int failures = 0;;) {
      try {
        terminal.Redraw();
        const Key key = terminal.ReadKey();
        if (key.Is(KeyName::Closed)) return Rescue();
        if (key.Is(KeyName::Resize) || key.Is(KeyName::Ignored)) continue;
        message_.clear();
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
      case KeyName::Byte:
        if (key.byte >= 32 && key.byte != 127) editor_.InsertByte(static_cast<char>(key.byte));
        break;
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
      case KeyName::Escape: ReleasePending(); return !MayQuit();
      case KeyName::Function:
        ReleasePending();
        if (key.number == 1) ShowHelp(*terminal_, helpFile_, "Contents");
        if (key.number == 2) Save();
        if (key.number == 9) ConfigMenu();
        if (key.number == 10) return !MayQuit();
        break;
      default:
        break;
    }
    ReleasePending();
    return true;
  }

  // Page moves scroll the view along with the cursor.
  void MovePage(int lines) {
    const int before = editor_.CursorAt().line;
    lines < 0 ? editor_.MoveUp(-lines) : editor_.MoveDown(lines);
    top_ += editor_.CursorAt().line - before;
  }

  bool Modified() {
    if (editor_.Revision() != checkedRevision_) {
      modified_ = editor_.Text() != savedBytes_;
      checkedRevision_ = editor_.Revision();
    }
    return modified_;
  }

  bool Save() {
    const std::string bytes = editor_.Text();
    std::string error;
    if (!standin::WriteDocument(path_, bytes, &error)) {
      message_ = "NOT saved: " + error + ". The text is kept; F2 tries again.";
      return false;
    }
    savedBytes_ = bytes;
    checkedRevision_ = editor_.Revision();
    modified_ = false;
    message_ = "Saved " + std::to_string(bytes.size()) + " bytes to " + path_ + ".";
    return true;
  }

  // True when the editor may quit: nothing unsaved, or the user said so.
  bool MayQuit() {
    if (!Modified()) return true;
    for (;;) {
      question_ = "Save the changes before quitting?  y = save and quit, "
                  "n = quit without saving, Esc = go back";
      terminal_->Redraw();
      const Key key = terminal_->ReadKey();
      question_.clear();
      if (key.Is(KeyName::Closed)) {
        closed_ = true;
        return false;
      }
      if (key.Is(KeyName::Escape)) return false;
      if (!key.Is(KeyName::Byte)) continue;
      switch (key.byte) {
        case 'y': case 'Y':
          if (Save()) return true;
          return false;  // the message says why; the text stays
        case 'n': case 'N':
          return true;
        case 'c': case 'C':
          return false;
        default:
          break;
      }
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
  // file beside the document rather than being lost.
  int Rescue() {
    if (!Modified()) return 0;
    const std::string rescue = path_ + ".rescued";
    std::string error;
    if (standin::WriteDocument(rescue, editor_.Text(), &error)) {
      farewell_ = "dentaro-try: stopped early; the unsaved text is in " + rescue;
    } else {
      farewell_ = "dentaro-try: stopped early, and the unsaved text could not be "
                  "written to " + rescue + ": " + error;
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
      terminal.Put(0, 0, std::string("too small").substr(0, std::max(0, width)), Look::Message);
      return;
    }
    // The view follows the cursor.
    const standin::Cursor& cursor = editor_.CursorAt();
    const int column = editor_.CursorColumn();
    top_ = std::clamp(top_, 0, std::max(0, editor_.LineCount() - 1));
    if (cursor.line < top_) top_ = cursor.line;
    if (cursor.line >= top_ + height) top_ = cursor.line - height + 1;
    if (column < left_) left_ = column;
    if (column >= left_ + width) left_ = column - width + 1;

    for (int row = 0; row < height && top_ + row < editor_.LineCount(); ++row)
      DrawLine(row, editor_.Line(top_ + row));
    DrawStatus(height);
    if (question_.empty()) terminal.PlaceCursor(cursor.line - top_, column - left_);
  }

  // A line with its tabs expanded, from the view's left column on.
  void DrawLine(int row, const std::string& line) {
    const int width = terminal_->Width();
    const int tabSize = editor_.TabSize();
    int column = 0;
    for (const char byte : line) {
      if (column >= left_ + width) break;
      const int cells = byte == '\t' ? tabSize - column % tabSize : 1;
      for (int cell = 0; cell < cells; ++cell, ++column)
        if (column >= left_)
          terminal_->Put(row, column - left_, std::string(1, byte == '\t' ? ' ' : byte), Look::Text);
    }
  }

  void DrawStatus(int row) {
    Terminal& terminal = *terminal_;
    const int width = terminal.Width();
    if (!Notice().empty()) {
      const int rows = StatusRows();
      const int room = std::max(1, width - 2);
      terminal.Fill(row, 0, width, rows, Look::Message);
      for (int i = 0; i < rows; ++i)
        terminal.Put(row + i, 1, Notice().substr(i * room, room), Look::Message);
      if (!question_.empty()) {
        // The cursor waits for the answer after the question.
        const int end = std::min(static_cast<int>(question_.size()), rows * room - 1);
        terminal.PlaceCursor(row + end / room, 1 + end % room);
      }
      return;
    }
    const standin::Cursor& cursor = editor_.CursorAt();
    const std::string copySpaces =
        copySpaces_ ? (*copySpaces_ ? "on" : "off") : "unknown";
    std::string right =
        "Ln " + std::to_string(cursor.line + 1) + "/" + std::to_string(editor_.LineCount()) +
        "  Col " + std::to_string(editor_.CursorColumn() + 1) +
        "  CopySpaces: " + copySpaces + " ";
    // The keys are shown while they leave room for the file's name.
    const std::string keys = " F2 save F9 settings F10 quit ";
    if (width - static_cast<int>(right.size() + keys.size()) >= 20) right += keys;
    std::string left = " " + path_ + (Modified() ? " *" : "");
    const int room = width - static_cast<int>(right.size()) - 1;
    if (static_cast<int>(left.size()) > room)
      left = room > 4 ? " ..." + left.substr(left.size() - (room - 4)) : "";
    terminal.Fill(row, 0, width, 1, Look::Status);
    terminal.Put(row, 0, left, Look::Status);
    terminal.Put(row, std::max(0, width - static_cast<int>(right.size())), right.substr(0, width),
                 Look::Status);
  }

  std::string path_;
  standin::LoadedModule& module_;
  standin::Editor editor_;
  standin::Host host_;
  Terminal* terminal_ = nullptr;
  std::string helpFile_;
  std::vector<std::string> configEntries_;
  std::optional<bool> copySpaces_;
  std::string savedBytes_;
  unsigned checkedRevision_ = 0;
  bool modified_ = false;
  std::string message_;
  std::string question_;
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
  standin::LoadedModule module;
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
