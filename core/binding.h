// The contract every host binding implements, declared once, and the steps
// the bindings share, written once over a small per-host adapter.
//
// A binding (far170/, far3/, far2l/) is the host's exports (module.cpp) and
// one adapter (adapter.h, with the store it keeps the setting in): a class
// `Host` of the host's own calls, each a line or two. Which key events are
// BackSpace, how an outdent is carried out, how the settings dialog is
// built and run, how the setting is loaded and saved, and what the user is
// told when it cannot be stored: all of it is here, the same for every host.
//
// What a binding may assume: its exports are called on the host's one
// thread, never re-entered, each with what its host's interface says (a
// pointer may still be null: every export checks); the host's services stay
// valid from SetStartupInfo on. What it provides: the adapter below, and its
// exports calling AnswerEditorInput, LoadSetting and Configure.
//
// The adapter is declared below as the concepts `HostAdapter` and
// `SettingStore`, each member with its meaning; every binding asserts that
// its adapter satisfies them, so that one that drifts does not compile.
#pragma once

#include <concepts>
#include <cstdint>
#include <cstring>

#include "core/line_end.h"
#include "core/messages.h"
#include "core/outdent.h"
#include "core/settings_dialog.h"
#include "core/text_buffer.h"

namespace dentaro {

// ---- Which key events are BackSpace ---------------------------------------------

// The console's key event values, the same in every host (each adapter pins
// them against its own declarations).
constexpr std::uint16_t kKeyEvent = 0x0001;
constexpr std::uint16_t kMacroKeyEvent = 0x8001;  // a key a macro plays back
constexpr std::uint16_t kBackSpaceKey = 0x08;     // VK_BACK
constexpr std::uint32_t kCtrlKeys = 0x0004 | 0x0008;  // right and left Ctrl
constexpr std::uint32_t kAltKeys = 0x0001 | 0x0002;   // right and left Alt

// Whether a host declares the console's values as above: each adapter
// checks its own declarations with a static_assert of this.
constexpr bool SameKeyValues(std::uint32_t keyEvent, std::uint32_t macroKeyEvent = kMacroKeyEvent,
                             std::uint32_t backSpaceKey = kBackSpaceKey,
                             std::uint32_t ctrlKeys = kCtrlKeys, std::uint32_t altKeys = kAltKeys) {
  return keyEvent == kKeyEvent && macroKeyEvent == kMacroKeyEvent &&
         backSpaceKey == kBackSpaceKey && ctrlKeys == kCtrlKeys && altKeys == kAltKeys;
}

enum class BackSpaceIs {
  AsciiCharacter8,    // the event's 8-bit character is 8, whatever the key
  UnicodeCharacter8,  // its 16-bit character is 8 (U+0108 is text)
  VirtualKey8,        // its virtual key is 8, whatever the character
};

enum class Releases {
  Consumed,             // a BackSpace release is consumed, always
  ConsumedWhileServed,  // consumed while the host gives an editor service
  LeftToEditor,         // never consumed
};

struct KeyRule {
  BackSpaceIs backSpace;
  bool macroKeys;                 // a macro's key events count as typed ones
  std::uint32_t editorModifiers;  // held with BackSpace, the key is the editor's
  Releases releases;
  bool blocksAreEditors;          // with a block selected, BackSpace is the editor's
};

// One row a host; a change of a host's rule edits its row. An idle record (a
// key event with every field 0, which far2l sends while the user does
// nothing) matches no row: it is always the editor's.
//
// In FAR 3 and far2l, Ctrl+BackSpace deletes a word and Alt+BackSpace
// undoes, whatever else is held (a Windows console sends Alt+BackSpace as
// character 8 with Alt held); Shift+BackSpace is BackSpace. Their editors'
// BackSpace deletes a selected block, persistent or not. The 1.70 rule reads
// neither modifiers nor selections.
enum HostRow { kFar170Keys, kFar3Keys, kFar2lKeys };
constexpr std::uint32_t kCtrlOrAlt = kCtrlKeys | kAltKeys;
constexpr KeyRule kKeyRules[] = {
    //              BackSpace is                 macros editor's   releases                       blocks
    /* 1.70  */ {BackSpaceIs::AsciiCharacter8,   false, 0,          Releases::Consumed,            false},
    /* 3     */ {BackSpaceIs::UnicodeCharacter8, true,  kCtrlOrAlt, Releases::ConsumedWhileServed, true},
    // far2l's terminal sends BackSpace as key 8 without a character.
    /* far2l */ {BackSpaceIs::VirtualKey8,       true,  kCtrlOrAlt, Releases::LeftToEditor,        true},
};

enum class KeyKind { Other, BackSpacePress, BackSpaceRelease };

// What `event`, a host's INPUT_RECORD, is under `rule`.
template <class Record>
KeyKind KindOf(const KeyRule& rule, const Record& event) {
  if (event.EventType != kKeyEvent && !(rule.macroKeys && event.EventType == kMacroKeyEvent))
    return KeyKind::Other;
  const auto& key = event.Event.KeyEvent;
  bool backSpace = false;
  switch (rule.backSpace) {
    case BackSpaceIs::AsciiCharacter8: backSpace = key.uChar.AsciiChar == 8; break;
    case BackSpaceIs::UnicodeCharacter8: backSpace = key.uChar.UnicodeChar == 8; break;
    case BackSpaceIs::VirtualKey8: backSpace = key.wVirtualKeyCode == kBackSpaceKey; break;
  }
  if (!backSpace || (key.dwControlKeyState & rule.editorModifiers) != 0) return KeyKind::Other;
  return key.bKeyDown ? KeyKind::BackSpacePress : KeyKind::BackSpaceRelease;
}

// ---- Carrying out the core's plan on the editor -------------------------------------

enum class BlockKind { None, Stream, Column };

// EditorInfo's block types and option bits, the same in every host (each
// adapter pins them against its own declarations).
constexpr long long kStreamBlock = 1, kColumnBlock = 2;
constexpr unsigned long long kDelRemovesBlocks = 0x4, kCursorBeyondEnd = 0x40;
constexpr bool SameEditorValues(long long streamBlock, long long columnBlock,
                                unsigned long long delRemovesBlocks,
                                unsigned long long cursorBeyondEnd) {
  return streamBlock == kStreamBlock && columnBlock == kColumnBlock &&
         delRemovesBlocks == kDelRemovesBlocks && cursorBeyondEnd == kCursorBeyondEnd;
}

struct EditorState {
  outdent::Cursor cursor;
  bool locked;  // Ctrl+L: the editor refuses a line but still moves the cursor
  // The selected block, and whether the editor's BackSpace deletes it:
  // its option "Del removes blocks" (on by default).
  BlockKind block;
  bool delRemovesBlocks;
  // The editor lets the cursor stand beyond a line's end (its option
  // "Cursor beyond end of line"); without it a cursor asked for there stops
  // at the end.
  bool cursorBeyondEnd;
};

// The block and the options of a host's EditorInfo, into `state`.
template <class Info>
void ReadBlockAndOptions(const Info& info, EditorState& state) {
  const long long type = info.BlockType;
  const unsigned long long options = info.Options;
  state.block = type == kColumnBlock   ? BlockKind::Column
                : type == kStreamBlock ? BlockKind::Stream
                                       : BlockKind::None;
  state.delRemovesBlocks = (options & kDelRemovesBlocks) != 0;
  state.cursorBeyondEnd = (options & kCursorBeyondEnd) != 0;
}

template <class Unit>
struct HostLine {
  outdent::TextView<Unit> text;  // null data: unreadable
  const Unit* end;               // the line's end, as the host gave it
};

enum class UndoMark { Begin, End };

// Why a store could not be opened or written, in the words the module's
// language files hold for the reasons a user meets; Unnamed: the host's or
// the system's own words (the adapter's Detail) say it.
enum class Reason {
  Unnamed,
  NoPermission,  // the user may not write the file, the key or its folder
  ReadOnly,      // a read-only disk or file system
  NoSpace,       // the disk (or the user's quota) is full
  TooLarge,      // the file is larger than the module reads or writes
  AFolder,       // a folder stands where the file should be
  NotAFolder,    // a part of the path is not a folder
  SpecialFile,   // no regular file stands there (a device, a pipe, a socket)
};

// ---- The contract: what a binding's adapter provides --------------------------------

// The store the setting is kept in, opened for one load or one save and
// closed when it goes; `Flag` is how the module keeps CopySpaces.
template <class Store, class Flag>
concept SettingStore = requires(Store& store, Flag& flag, bool on) {
  // Whether it opened; else OpenError() is the reason code.
  { store.IsOpen() } -> std::same_as<bool>;
  // The host's or the system's reason code, -1 when none names it.
  { store.OpenError() } -> std::same_as<int>;
  // The stored value's meaning into `flag`; false, and `flag` untouched,
  // when there is no value (or none that can be read).
  { store.Read(flag) } -> std::same_as<bool>;
  // Stores `on`: 0 when stored, else the reason code (-1 when none names it).
  { store.Write(on) } -> std::same_as<int>;
};

// A host's calls as the steps below use them, for a host whose text unit is
// `Unit`. A text it hands back stays valid while the adapter lives.
template <class Host>
concept HostAdapter =
    requires {
      typename Host::Unit;        // the unit of the editor's and the messages' texts
      typename Host::Flag;        // how the module keeps CopySpaces: 0 off, else on
      typename Host::DialogItem;  // the host's dialog item record, with the
                                  // fields Type, X1, Y1, X2, Y2, Flags
      // Its row of kKeyRules.
      { Host::kKeys } -> std::same_as<const KeyRule&>;
      // True: a cursor line whose end the host did not give is left to the
      // editor; false: it is set without one.
      { Host::kNeedsLineEnd } -> std::same_as<const bool&>;
      // True: a start that finds no value stores "off" in its place.
      { Host::kStoresTheDefault } -> std::same_as<const bool&>;
      { Host::kLayout } -> std::same_as<const DialogLayout&>;
      // The module's name, the menu entry when the host gives no text for it.
      { +Host::kTitle } -> std::same_as<const typename Host::Unit*>;
      // The help topic F1 shows in the dialog.
      { +Host::kHelpTopic } -> std::same_as<const typename Host::Unit*>;
    } &&
    requires(Host& host, const Host& constHost, EditorState& state, std::intptr_t number,
             outdent::TextView<typename Host::Unit> text, const typename Host::Unit* unitText,
             UndoMark mark, typename Host::DialogItem& item, typename Host::Flag& flag,
             typename Host::DialogItem (&items)[kDialogItemCount], int error,
             const typename Host::Unit* const* lines) {
      // The editor, within ProcessEditorInput (the editor the key came to).
      // The host gives an editor service.
      { constHost.ServesEditor() } -> std::same_as<bool>;
      // The cursor, the block and the options into `state`, every field;
      // false: the host did not answer.
      { host.ReadInfo(state) } -> std::same_as<bool>;
      // Line `number`, -1 the cursor's; a null text: unreadable.
      { host.ReadLine(number) } -> std::same_as<HostLine<typename Host::Unit>>;
      // The screen column of unit `number` of a line; < 0: unanswered.
      { host.Column(number, number) } -> std::same_as<std::intptr_t>;
      // Sets the cursor's line to `text` with the end `unitText` (null: none known).
      { host.SetCursorLine(text, unitText) } -> std::same_as<void>;
      { host.MoveToColumn(number) } -> std::same_as<void>;
      // One undo step begins or ends.
      { host.MarkUndo(mark) } -> std::same_as<void>;
      { host.Redraw() } -> std::same_as<void>;

      // The dialog. The host offers every dialog service RunDialog calls.
      { constHost.OffersDialogs() } -> std::same_as<bool>;
      // The host's text for a message number; null: it has none.
      { host.MessageText(error) } -> std::same_as<const typename Host::Unit*>;
      // `unitText` is never null.
      { Host::SetItemText(item, unitText) } -> std::same_as<void>;
      { Host::Focus(item) } -> std::same_as<void>;
      { Host::MakeDefault(item) } -> std::same_as<void>;
      { Host::Check(item, flag) } -> std::same_as<void>;
      // True: accepted, and `flag` the check box's final state.
      { host.RunDialog(items, flag) } -> std::same_as<bool>;

      // The store and the message service. Opens the store for one load or
      // one save.
      { host.OpenStore() } -> SettingStore<typename Host::Flag>;
      // Where the setting is kept, as the user finds it (a file's path, the
      // host's settings database, a registry key); null: nowhere known.
      { host.Place() } -> std::same_as<const typename Host::Unit*>;
      // Which of the module's own reasons a reason code is.
      { Host::ReasonOf(error) } -> std::same_as<Reason>;
      // The host's or the system's words for a reason code, in the user's
      // language where they give it; null: none.
      { host.Detail(error) } -> std::same_as<const typename Host::Unit*>;
      // A warning in the host's message service: the title, the lines, the
      // last one its button.
      { host.Tell(lines, error) } -> std::same_as<void>;
    };

// The editor's lines as the plan reads them (core/outdent.h's `Lines`). A
// line of a negative length, or longer than a buffer holds, is unreadable.
template <class Host>
class EditorLines {
 public:
  using Unit = typename Host::Unit;
  using View = outdent::TextView<Unit>;

  explicit EditorLines(Host& host) : host_(host) {}

  // The cursor's line; its end is copied too, to be passed back when the
  // line is set: a line set without its own end may get another one, and
  // the host may reuse what it handed out once other lines are read.
  View CursorText() {
    const HostLine<Unit> line = host_.ReadLine(-1);
    if (!end_.Assign(line.end) && Host::kNeedsLineEnd) return Unreadable();
    return Checked(line.text);
  }
  View Text(std::intptr_t lineNumber) { return Checked(host_.ReadLine(lineNumber).text); }
  std::intptr_t Column(std::intptr_t lineNumber, std::intptr_t index) {
    return host_.Column(lineNumber, index);
  }
  View Keep(View piece) {
    if (!kept_.Assign(piece)) return Unreadable();
    return kept_.AsView();
  }
  // The cursor line's end as CursorText copied it; null when unknown.
  const Unit* End() const { return end_.Text(); }

 private:
  static View Unreadable() { return {nullptr, 0}; }
  static View Checked(View text) {
    if (text.data == nullptr || text.length < 0 || text.length > TextBuffer<Unit>::kMaxLength)
      return Unreadable();
    return text;
  }

  Host& host_;
  TextBuffer<Unit> kept_;
  LineEnd<Unit> end_;
};

// Whether the editor's own BackSpace acts on the selected block: it deletes
// a block while "Del removes blocks" is on, and a column block it edits on
// each of its lines either way (far2l deletes the character before an empty
// one's column in every line). Otherwise it deletes a character as ever.
inline bool BackSpaceActsOnBlock(const EditorState& state) {
  return state.block == BlockKind::Column ||
         (state.block == BlockKind::Stream && state.delRemovesBlocks);
}

// Outdents the cursor's line if BackSpace has that meaning there. False when
// the editor was left untouched and is to handle the key itself: the cursor
// is elsewhere, the editor is locked, a block is selected where the host's
// BackSpace acts on it, the host left a record unfilled or filled it with
// values it cannot mean, or memory ran out.
template <class Host>
bool OutdentCursorLine(Host& host, bool copySpaces) {
  using Unit = typename Host::Unit;
  EditorState state{{-1, -1, -1}, false, BlockKind::None, true, true};
  if (!host.ReadInfo(state)) return false;
  const outdent::Cursor cursor = state.cursor;
  // A negative cursor is one the host did not fill; a locked editor would
  // refuse the line but still take the cursor move.
  if (cursor.line < 0 || cursor.position < 0 || cursor.column < 0 || state.locked) return false;
  if (Host::kKeys.blocksAreEditors && BackSpaceActsOnBlock(state)) return false;

  // Where the cursor cannot stand beyond a line's end, an emptied line of
  // blanks would leave it at column 0: the line keeps the reference line's
  // indentation instead, so that what is typed next stands at the target.
  const bool fillBlankLines = copySpaces || !state.cursorBeyondEnd;
  EditorLines<Host> lines(host);
  const outdent::Plan<Unit> plan = outdent::PlanBackSpace<Unit>(lines, cursor, fillBlankLines);
  if (!plan.outdent) return false;

  // The new line is built before anything is changed, so that running out
  // of memory leaves the editor as it was.
  TextBuffer<Unit> newText;
  if (plan.setLine && !newText.Assign(plan.indentation, plan.rest)) return false;

  // The line set and the cursor move are one step for the editor's undo.
  if (plan.setLine) {
    host.MarkUndo(UndoMark::Begin);
    host.SetCursorLine(newText.AsView(), lines.End());
  }
  host.MoveToColumn(plan.targetColumn);
  if (plan.setLine) host.MarkUndo(UndoMark::End);
  host.Redraw();
  return true;
}

// The answer to ProcessEditorInput for `event`: 1 when it is consumed, 0
// when the editor is to handle it itself.
template <class Host, class Record>
int AnswerEditorInput(Host& host, const Record& event, bool copySpaces) {
  const KeyRule& rule = Host::kKeys;
  switch (KindOf(rule, event)) {
    case KeyKind::Other: return 0;
    // Nothing is kept between events, so a release cannot be told by what
    // its press did: each host's row says what becomes of every release.
    case KeyKind::BackSpaceRelease:
      return rule.releases == Releases::Consumed ||
             (rule.releases == Releases::ConsumedWhileServed && host.ServesEditor());
    case KeyKind::BackSpacePress:
      return host.ServesEditor() && OutdentCursorLine(host, copySpaces) ? 1 : 0;
  }
  return 0;
}

// ---- The settings dialog -------------------------------------------------------------

// The dialog values every host numbers alike (each adapter pins them).
constexpr int kItemTypeOf[] = {3, 8, 0, 7};  // by DialogItemKind: DI_DOUBLEBOX,
                                             // DI_CHECKBOX, DI_TEXT, DI_BUTTON
constexpr std::uint32_t kCentreGroupFlag = 0x4000;  // DIF_CENTERGROUP
constexpr std::uint32_t kSeparatorFlag = 0x10000;   // DIF_SEPARATOR
constexpr int kGetCheckMessage = 25;                // DM_GETCHECK

// Whether a host declares the dialog values as above (each adapter checks).
constexpr bool SameDialogValues(int doubleBox, int checkBox, int text, int button,
                                std::uint64_t separator, std::uint64_t centreGroup = kCentreGroupFlag,
                                int getCheck = kGetCheckMessage) {
  return doubleBox == kItemTypeOf[0] && checkBox == kItemTypeOf[1] && text == kItemTypeOf[2] &&
         button == kItemTypeOf[3] && separator == kSeparatorFlag &&
         centreGroup == kCentreGroupFlag && getCheck == kGetCheckMessage;
}

// Internal to each module: a shared (unique) symbol would keep the host from
// unloading it.
template <class Unit>
static constexpr Unit kNoText[1] = {};

template <class Host>
const typename Host::Unit* TextOrEmpty(Host& host, int messageNumber) {
  const typename Host::Unit* text = host.MessageText(messageNumber);
  return text != nullptr ? text : kNoText<typename Host::Unit>;
}

// Shows the dialog with its check box at `state`. True when the user
// accepted it; `state` is then the box's final state. Stores nothing.
template <class Host>
bool ShowSettingsDialog(Host& host, typename Host::Flag& state) {
  using Item = typename Host::DialogItem;
  if (!host.OffersDialogs()) return false;
  const DialogLayout& layout = Host::kLayout;
  Item items[kDialogItemCount];
  for (int i = 0; i < kDialogItemCount; ++i) {
    // Zeroed, then filled: a host may take a whole field as the item's state.
    const DialogItemPlace& place = layout.items[i];
    Item& item = items[i];
    std::memset(&item, 0, sizeof item);
    item.Type = static_cast<decltype(item.Type)>(kItemTypeOf[static_cast<int>(place.kind)]);
    item.X1 = place.x1;
    item.Y1 = place.y1;
    item.X2 = place.x2;
    item.Y2 = place.y2;
    if (place.kind == DialogItemKind::Separator) item.Flags |= kSeparatorFlag;
    if (place.centred) item.Flags |= kCentreGroupFlag;
    Host::SetItemText(item, place.message >= 0 ? TextOrEmpty(host, place.message)
                                               : kNoText<typename Host::Unit>);
  }
  Host::Focus(items[kCheckBoxItem]);
  Host::Check(items[kCheckBoxItem], state);
  Host::MakeDefault(items[kAcceptItem]);
  return host.RunDialog(items, state);
}

// Frees a dialog of a host's DialogInit on every way out. A host gives
// INVALID_HANDLE_VALUE (-1), or null, for a dialog it could not make.
template <class Startup, class Handle>
class DialogHandle {
 public:
  DialogHandle(const Startup& host, Handle handle) : host_(host), handle_(handle) {}
  ~DialogHandle() {
    if (IsOpen()) host_.DialogFree(handle_);
  }
  DialogHandle(const DialogHandle&) = delete;
  DialogHandle& operator=(const DialogHandle&) = delete;

  bool IsOpen() const {
    return handle_ != nullptr && handle_ != reinterpret_cast<Handle>(std::intptr_t{-1});
  }

 private:
  const Startup& host_;
  Handle handle_;
};

// Runs a dialog a host's DialogInit made, for the hosts that keep the
// items' states to themselves: asked for before the dialog is freed.
template <class Startup, class Handle>
bool RunOpenedDialog(const Startup& host, Handle handle, bool& checked) {
  const DialogHandle<Startup, Handle> dialog(host, handle);
  if (!dialog.IsOpen() || host.DialogRun(handle) != kAcceptItem) return false;
  checked = host.SendDlgMessage(handle, kGetCheckMessage, kCheckBoxItem, 0) != 0;
  return true;
}

// ---- The setting: loaded at the start, saved when the dialog is accepted ---------------

// Reads the stored setting into `flag`; a store with no value leaves `flag`
// as it is (and, where the host's store should show the value, stores "off"
// in its place). Nothing is ever told at a start.
template <class Host>
void LoadSetting(Host& host, typename Host::Flag& flag) {
  auto store = host.OpenStore();
  if (!store.IsOpen() || store.Read(flag)) return;
  if (Host::kStoresTheDefault) store.Write(false);
}

enum class StoreFailure { NotOpened, NotWritten };

// The module's own words for a reason, by message number; -1 for none.
constexpr int MessageOf(Reason reason) {
  switch (reason) {
    case Reason::Unnamed: return -1;
    case Reason::NoPermission: return MsgNoPermission;
    case Reason::ReadOnly: return MsgReadOnly;
    case Reason::NoSpace: return MsgNoSpace;
    case Reason::TooLarge: return MsgTooLarge;
    case Reason::AFolder: return MsgAFolder;
    case Reason::NotAFolder: return MsgNotAFolder;
    case Reason::SpecialFile: return MsgSpecialFile;
  }
  return -1;
}

// Tells the user, in the host's message service, that the setting could not
// be stored, where it is kept and why (in the module's words for the reasons
// it names, else in the host's or the system's), and that the new value
// holds until the host exits.
template <class Host>
void TellNotStored(Host& host, StoreFailure failure, int error) {
  const typename Host::Unit* lines[7];
  int count = 0;
  lines[count++] = TextOrEmpty(host, MsgTitle);
  lines[count++] = TextOrEmpty(host, MsgNotStored);
  lines[count++] = TextOrEmpty(
      host, failure == StoreFailure::NotOpened ? MsgStoreNotOpened : MsgStoreNotWritten);
  if (const typename Host::Unit* place = host.Place()) lines[count++] = place;
  const int reason = MessageOf(Host::ReasonOf(error));
  const typename Host::Unit* words = reason >= 0 ? host.MessageText(reason) : nullptr;
  if (words == nullptr) words = host.Detail(error);
  if (words != nullptr) lines[count++] = words;
  lines[count++] = TextOrEmpty(host, MsgHoldsForSession);
  lines[count++] = TextOrEmpty(host, MsgOk);
  host.Tell(lines, count);
}

// The configuration menu's entry: the host's text for the title, else the
// module's name.
template <class Host>
const typename Host::Unit* MenuEntry(Host& host) {
  const typename Host::Unit* text = host.MessageText(MsgTitle);
  return text != nullptr ? text : Host::kTitle;
}

// The Configure export: shows the dialog and, when the user accepts it,
// makes the new value the setting until the host exits and stores it when
// it differs from the stored one (a store is never written for nothing: a
// host's store may fail on any write). When it cannot be stored the user is
// told why, and the stored value is left as it was. The result is what
// every host expects of Configure: 1 when the setting changed (accepted), 0
// when the dialog was left otherwise.
template <class Host>
int Configure(Host& host, typename Host::Flag& flag) {
  typename Host::Flag state = flag;
  if (!ShowSettingsDialog(host, state)) return 0;
  flag = state;
  auto store = host.OpenStore();
  if (!store.IsOpen()) {
    TellNotStored(host, StoreFailure::NotOpened, store.OpenError());
    return 1;
  }
  typename Host::Flag stored{};
  if (store.Read(stored) && (stored != 0) == (state != 0)) return 1;
  if (const int error = store.Write(state != 0); error != 0)
    TellNotStored(host, StoreFailure::NotWritten, error);
  return 1;
}

// ---- A startup record the module cannot take ---------------------------------------

// Tells the user, in the host's message service, that the host hands over
// records of a layout the module does not know, so that BackSpace keeps its
// usual meaning and the setting cannot be changed.
template <class Host>
void TellHostUnknown(Host& host) {
  const typename Host::Unit* lines[] = {TextOrEmpty(host, MsgTitle),
                                        TextOrEmpty(host, MsgHostUnknown),
                                        TextOrEmpty(host, MsgOk)};
  host.Tell(lines, 3);
}

// Whether the module could take the host's startup record. A binding whose
// record it cannot take keeps of it only GetMsg and Message (and what names
// the module to them), which every layout places alike; every key is then
// the editor's and the dialog is never shown, and the user is told why at
// the first BackSpace press and whenever the dialog is asked for.
struct HostRecord {
  bool unusable = false;
  bool told = false;  // the first BackSpace press has told the user
};

// The ProcessEditorInput export's answer for `event`.
template <class Host, class Record>
int AnswerEditorInput(Host& host, const Record& event, bool copySpaces, HostRecord& record) {
  if (!record.unusable) return AnswerEditorInput(host, event, copySpaces);
  if (!record.told && KindOf(Host::kKeys, event) == KeyKind::BackSpacePress) {
    record.told = true;
    TellHostUnknown(host);
  }
  return 0;
}

// The Configure export's answer.
template <class Host>
int Configure(Host& host, typename Host::Flag& flag, const HostRecord& record) {
  if (!record.unusable) return Configure(host, flag);
  TellHostUnknown(host);
  return 0;
}

}  // namespace dentaro
