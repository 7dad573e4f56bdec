#include "fuzz/subject_far2l.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "standin/far2l/host.h"
#include "standin/far2l/loaded_module.h"

namespace fuzz_backspace {

using fuzz::Check;

// Keeps a raw event able to fill a whole record; a record larger than kRawBytes stops the build.
static_assert(sizeof(far2l::INPUT_RECORD) <= kRawBytes);

namespace {

// Set once by StartFar2l and used by every subject, so the module's own state carries over from
// one subject to the next until Start sets it again.
standin_far2l::LoadedModule* module = nullptr;
std::string settingsFile;

// Units beyond ASCII: a no-break space, an ideographic space, a full-width
// character, an emoji, a combining mark, Cyrillic, a byte order mark, the
// last code point.
constexpr wchar_t kWideUnits[] = {0xa0, 0x3000, 0x6f22, 0x1f600, 0x0301, 0x0442, 0xfeff,
                                  0x10ffff};

// Bytes from 0x80 on pick a unit by their remainder modulo 8: 0x83 is 131, remainder 3, which
// gives the emoji 0x1f600. Several bytes therefore share one unit.
wchar_t WideUnitOf(unsigned char byte) {
  return byte < 0x80 ? static_cast<wchar_t>(byte)
                     : kWideUnits[byte % (sizeof kWideUnits / sizeof *kWideUnits)];
}

// Mode "w" empties the file first, so nothing a former dialog saved survives. Closing it flushes
// the text before the module reads it.
void Store(bool on) {
  FILE* file = std::fopen(settingsFile.c_str(), "w");
  if (file == nullptr) fuzz::Fail("the settings file opens");
  std::fputs(on ? "[Dentaro]\nCopySpaces=1\n" : "[Dentaro]\nCopySpaces=0\n", file);
  std::fclose(file);
}

far2l::INPUT_RECORD RecordOf(const EventSpec& spec) {
  using far2l::VK_BACK;
  switch (spec.kind) {
    case EventSpec::kPress: return standin_far2l::KeyEvent(VK_BACK, true);
    case EventSpec::kPressBoth: return standin_far2l::KeyEvent(VK_BACK, true, 8);
    case EventSpec::kRelease: return standin_far2l::KeyEvent(VK_BACK, false);
    case EventSpec::kPressWithFields:
      return standin_far2l::KeyEvent(VK_BACK, true, spec.otherField, spec.controlKeys,
                                     spec.repeatCount);
    case EventSpec::kAnother:
      return standin_far2l::KeyEvent(spec.virtualKey, spec.keyDown, WideUnitOf(spec.character),
                                     spec.controlKeys);
    case EventSpec::kIdle: return standin_far2l::IdleEvent();
    case EventSpec::kRaw: break;
  }
  // Only kRaw gets here. Zeroing first gives the bytes that a short raw run doesn't reach a fixed
  // value, so the same input makes the same record.
  far2l::INPUT_RECORD event;
  std::memset(&event, 0, sizeof event);
  std::memcpy(&event, spec.raw.data(), std::min(spec.raw.size(), sizeof event));
  // The overrides follow the copy, which would otherwise overwrite them.
  if (spec.rawKeyEvent) event.EventType = far2l::KEY_EVENT;
  if (spec.rawBackSpace) event.Event.KeyEvent.wVirtualKeyCode = VK_BACK;
  return event;
}

}  // namespace

void StartFar2l() {
  // A profile of the process's own, in memory when /dev/shm is there: the
  // dialog's save syncs to the disk. It goes at exit.
  static char folder[] = "/dev/shm/dentaro-fuzz-far2l-XXXXXX";
  static char fallback[] = "/tmp/dentaro-fuzz-far2l-XXXXXX";
  const char* made = mkdtemp(folder);
  if (made == nullptr) made = mkdtemp(fallback);
  if (made == nullptr) fuzz::Fail("no profile folder");
  // Static, because the exit handler captures nothing and runs after this function has returned.
  static const std::string profile = made;
  mkdir((profile + "/.config").c_str(), 0700);
  mkdir((profile + "/.config/plugins").c_str(), 0700);
  settingsFile = profile + "/.config/plugins/dentaro.ini";
  // Set before the module is loaded and started, so that it finds this profile and not the user's.
  setenv("FARSETTINGS", profile.c_str(), 1);
  std::atexit([] {
    // The file goes first and then the folders from the inside out, since rmdir removes only empty
    // ones.
    std::remove(settingsFile.c_str());
    ::rmdir((profile + "/.config/plugins").c_str());
    ::rmdir((profile + "/.config").c_str());
    ::rmdir(profile.c_str());
  });
  module = new standin_far2l::LoadedModule();  // by its name, as far2l loads it
  if (!module->IsLoaded()) fuzz::Fail(module->Error().c_str());
}

// ---- The model ----------------------------------------------------------------

struct Far2lEditor {
  // Wraps the editor so that the header can declare this name without naming a far2l type.
  standin_far2l::Editor editor;
};

int Far2lModel::LineCount() const { return static_cast<int>(editor_.editor.lines.size()); }
const std::wstring& Far2lModel::Line(int line) const { return editor_.editor.lines[line].text; }
std::vector<std::wstring> Far2lModel::Lines() const { return editor_.editor.Texts(); }
Far2lModel::Cursor Far2lModel::CursorAt() const {
  return {editor_.editor.cursorLine, editor_.editor.cursorPosition};
}
int Far2lModel::ColumnOf(int line, int position) const {
  return editor_.editor.ColumnOf(line, position);
}
int Far2lModel::CursorColumn() const { return editor_.editor.CursorColumn(); }

// ---- The subject --------------------------------------------------------------

struct Subject2l::State {
  // Must stay declared before host, which is initialised from it.
  Far2lEditor editor;
  std::vector<std::wstring> ends;  // each line's end as the document had it
  standin_far2l::Host host{editor.editor};
};

Subject2l::Subject2l(const std::vector<std::string>& lines, int tabSize, const Setup& setup)
    : state_(std::make_unique<State>()) {
  std::vector<std::wstring> texts;
  for (const std::string& line : lines) {
    std::wstring text;
    for (unsigned char byte : line) text += WideUnitOf(byte);
    texts.push_back(std::move(text));
  }
  // A tab size below 1 would make no sense to far2l; the stand-in keeps it
  // at 1 at least, as far2l's settings do.
  standin_far2l::Editor& editor = state_->editor.editor;
  // Assigned into the existing object, because host was already made from it.
  editor = standin_far2l::Editor::Of(std::move(texts), 0, 0, tabSize < 1 ? 1 : tabSize);
  if (setup.crLf) {
    // Lines without an end keep none. The file's own end is made to differ from CRLF here, so a
    // line given that end instead of its own fails CheckOwnEditorRules.
    for (standin_far2l::Line& line : editor.lines)
      if (!line.end.empty()) line.end = L"\r\n";
    editor.fileEnd = L"\n";
  } else {
    editor.fileEnd = L"\r\n";
  }
  editor.locked = setup.locked;
  // Noted only after the ends above are final.
  for (const standin_far2l::Line& line : editor.lines) state_->ends.push_back(line.end);
}

Subject2l::~Subject2l() = default;

int Subject2l::Start(const Setup& setup) {
  standin_far2l::Host& host = state_->host;
  // Has to precede SetStartupInfoW, as the flag returned below counts on the module having read
  // this value.
  Store(setup.storedOn);
  const far2l::PluginStartupInfo info = host.StartupInfo();
  module->SetStartupInfoW(&info);
  int flag = setup.storedOn ? 1 : 0;
  if (setup.viaDialog) {
    host.SetDialogRunner([&](const standin_far2l::DialogCall&, std::map<int, int>& checks) {
      checks[1] = setup.dialogSelected;
      return setup.dialogResult;
    });
    const int accepted = module->ConfigureW(0);
    Check(accepted == (setup.dialogResult == 3 ? 1 : 0), "the dialog is accepted only by OK");
    // An accepted check box overrides the stored setting, and any non-zero state counts as on: 2
    // gives 1. Otherwise the stored setting stands.
    if (setup.dialogResult == 3) flag = setup.dialogSelected != 0 ? 1 : 0;
  }
  static constexpr int kRefusable[] = {0, far2l::ECTL_GETINFO, far2l::ECTL_GETSTRING,
                                       far2l::ECTL_REALTOTAB};
  // Kind 0 refuses nothing; 1 to 3 index the table, so no higher kind may come in. Arming this
  // last lets start-up and the dialog run without a refusal.
  if (setup.refusalKind != 0) host.RefuseCommand(kRefusable[setup.refusalKind], setup.refusalAfter);
  return flag;
}

// The model holds a reference into this subject's state and must not outlive it.
Far2lModel Subject2l::Model() const { return Far2lModel(state_->editor); }

void Subject2l::SetCursor(int line, int position) {
  state_->editor.editor.cursorLine = line;
  state_->editor.editor.cursorPosition = position;
}

bool Subject2l::Locked() const { return state_->editor.editor.locked; }

bool Subject2l::IsPress(const Event& spec) {
  const far2l::INPUT_RECORD event = RecordOf(spec);
  const far2l::KEY_EVENT_RECORD& key = event.Event.KeyEvent;
  // Ctrl+BackSpace deletes a word, Alt+BackSpace undoes.
  const far2l::DWORD ctrlOrAlt = far2l::LEFT_CTRL_PRESSED | far2l::RIGHT_CTRL_PRESSED |
                                 far2l::LEFT_ALT_PRESSED | far2l::RIGHT_ALT_PRESSED;
  // The type is tested first, since the key fields mean nothing in other records. Character,
  // repeat count and other control keys such as Shift don't matter.
  return (event.EventType == far2l::KEY_EVENT || event.EventType == far2l::FARMACRO_KEY_EVENT) &&
         key.bKeyDown != 0 && key.wVirtualKeyCode == far2l::VK_BACK &&
         (key.dwControlKeyState & ctrlOrAlt) == 0;
}

int Subject2l::Offer(const Event& spec) {
  const far2l::INPUT_RECORD event = RecordOf(spec);
  return module->ProcessEditorInputW(&event);
}

const std::vector<std::string>& Subject2l::CallLog() const { return state_->host.CallLog(); }
void Subject2l::ClearCallLog() { state_->host.ClearCallLog(); }
bool Subject2l::SawNoMisuse() const { return state_->host.Problems().empty(); }

void Subject2l::CheckOwnEditorRules() const {
  const standin_far2l::Editor& editor = state_->editor.editor;
  // Lines are matched by index with the ends noted at construction, so the line count must not
  // have grown since.
  for (std::size_t n = 0; n < editor.lines.size(); ++n)
    Check(editor.lines[n].end == state_->ends[n], "every line keeps its end");
}

}  // namespace fuzz_backspace
