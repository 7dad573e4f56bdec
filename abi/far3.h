// The host's Unicode plugin interface, version 3: the records, services and
// constants this module uses, declared from their published layouts for
// 32-bit (PE32) and 64-bit (PE32+) Windows, and for a native x86_64 Linux
// build of the same module that the sanitizers and the fuzzer drive.
//
// No packing: every record has the compilers' natural layout on every
// target, and 64-bit fields (flag sets, the settings number) are 8-aligned
// in the 32-bit build too. Pointer-sized fields are intptr_t/size_t, never
// long (4 bytes on 64-bit Windows, 8 on Linux). Text is far3::Char, a
// UTF-16 code unit, on every target. The static_asserts at the end pin every
// size and offset a host relies on, for each target; the Linux build has
// the x86_64 Windows layout.
#pragma once

#include <cstddef>
#include <cstdint>

#ifdef _WIN32
#include <windows.h>
// Every export and every service of the host: the standard call on i686; on
// x86_64 there is one calling convention and the marker is ignored.
#define FAR3API WINAPI
// The module's entry points; their plain names come from dentaro.def.
#define DENTARO3_EXPORT extern "C"
#else
#define FAR3API
// Built with -fvisibility=hidden: these entry points are all it exports.
#define DENTARO3_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace far3 {

// The host's text unit, one UTF-16 code unit. char16_t has the size, the
// alignment and the unsignedness of Windows' 16-bit wchar_t, so the records
// hold the same bytes on Windows, and the same type serves a Linux build,
// whose wchar_t has 4 bytes.
using Char = char16_t;

// ---- The system's types the records are made of ---------------------------

#ifdef _WIN32
using ::BOOL;
using ::DWORD;
using ::GUID;
using ::HANDLE;
using ::INPUT_RECORD;
using ::KEY_EVENT_RECORD;
using ::WORD;
#else
// Windows' types, with Windows' layouts.
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using BOOL = std::int32_t;

struct GUID {
  std::uint32_t Data1;
  std::uint16_t Data2;
  std::uint16_t Data3;
  std::uint8_t Data4[8];
};

using HANDLE = void*;
inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(std::intptr_t{-1});

// The console's key event.
struct KEY_EVENT_RECORD {
  BOOL bKeyDown;
  WORD wRepeatCount;
  WORD wVirtualKeyCode;
  WORD wVirtualScanCode;
  union {
    Char UnicodeChar;
    char AsciiChar;
  } uChar;
  DWORD dwControlKeyState;
};

// One console input event. Only the key event is spelled out; the other
// kinds share its 16 bytes.
struct INPUT_RECORD {
  WORD EventType;
  union {
    KEY_EVENT_RECORD KeyEvent;
    std::uint8_t Raw[16];
  } Event;
};

constexpr WORD KEY_EVENT = 0x0001;
constexpr WORD MOUSE_EVENT = 0x0002;
constexpr WORD FOCUS_EVENT = 0x0010;
constexpr WORD VK_BACK = 0x08;

// dwControlKeyState bits.
constexpr DWORD RIGHT_ALT_PRESSED = 0x0001;
constexpr DWORD LEFT_ALT_PRESSED = 0x0002;
constexpr DWORD RIGHT_CTRL_PRESSED = 0x0004;
constexpr DWORD LEFT_CTRL_PRESSED = 0x0008;
constexpr DWORD SHIFT_PRESSED = 0x0010;
#endif

// ---- Versions and the module's description --------------------------------

enum VERSION_STAGE : std::int32_t {
  VS_RELEASE = 0,
};

struct VersionInfo {
  DWORD Major;
  DWORD Minor;
  DWORD Revision;
  DWORD Build;
  VERSION_STAGE Stage;
};

struct GlobalInfo {
  std::size_t StructSize;
  VersionInfo MinFarVersion;
  VersionInfo Version;
  GUID Guid;
  const Char* Title;
  const Char* Description;
  const Char* Author;
  void* Instance;
};

struct PluginMenuItem {
  const GUID* Guids;
  const Char* const* Strings;
  std::size_t Count;
};

using PLUGIN_FLAGS = std::uint64_t;
constexpr PLUGIN_FLAGS PF_DISABLEPANELS = 0x0000000000000002;
// An entry in the editor's plugin commands menu (F11).
constexpr PLUGIN_FLAGS PF_EDITOR = 0x0000000000000004;

struct PluginInfo {
  std::size_t StructSize;
  PLUGIN_FLAGS Flags;
  PluginMenuItem DiskMenu;
  PluginMenuItem PluginMenu;
  PluginMenuItem PluginConfig;
  const Char* CommandPrefix;
  void* Instance;
};

// ---- Dialogs ----------------------------------------------------------------

enum FARDIALOGITEMTYPES : std::int32_t {
  DI_TEXT = 0,
  DI_DOUBLEBOX = 3,
  DI_BUTTON = 7,
  DI_CHECKBOX = 8,
};

using FARDIALOGITEMFLAGS = std::uint64_t;
constexpr FARDIALOGITEMFLAGS DIF_NONE = 0;
constexpr FARDIALOGITEMFLAGS DIF_CENTERGROUP = 0x0000000000004000;
constexpr FARDIALOGITEMFLAGS DIF_SEPARATOR = 0x0000000000010000;
constexpr FARDIALOGITEMFLAGS DIF_DEFAULTBUTTON = 0x0000000100000000;
constexpr FARDIALOGITEMFLAGS DIF_FOCUS = 0x0000000200000000;

using FARDIALOGFLAGS = std::uint64_t;
constexpr FARDIALOGFLAGS FDLG_NONE = 0;

enum FARMESSAGE : std::int32_t {
  DM_GETCHECK = 25,
};

enum FARCHECKEDSTATE : std::int32_t {
  BSTATE_UNCHECKED = 0,
  BSTATE_CHECKED = 1,
};

struct FarDialogItem {
  FARDIALOGITEMTYPES Type;
  std::intptr_t X1, Y1, X2, Y2;
  std::intptr_t Selected;  // a check box's state; the host puts other items' data here
  const Char* History;
  const Char* Mask;
  FARDIALOGITEMFLAGS Flags;
  const Char* Data;
  std::size_t MaxLength;
  std::intptr_t UserData;
  std::intptr_t Reserved[2];
};

// Message flags: a warning's colours.
using FARMESSAGEFLAGS = std::uint64_t;
constexpr FARMESSAGEFLAGS FMSG_WARNING = 0x0000000000000001;

// ---- Editor commands and their records -------------------------------------

enum EDITOR_CONTROL_COMMANDS : std::int32_t {
  ECTL_GETSTRING = 0,
  ECTL_SETSTRING = 1,
  ECTL_GETINFO = 6,
  ECTL_SETPOSITION = 7,
  ECTL_REDRAW = 9,
  ECTL_REALTOTAB = 11,
  ECTL_UNDOREDO = 32,
};

constexpr std::intptr_t CURRENT_EDITOR = -1;

enum EDITOR_UNDOREDO_COMMANDS : std::int32_t {
  EUR_BEGIN = 0,
  EUR_END = 1,
};

// EditorInfo.CurState: a locked editor (Ctrl+L) refuses changes.
constexpr std::uintptr_t ECSTATE_LOCKED = 4;

// EditorInfo.Options: the cursor may stand beyond a line's end.
constexpr std::uintptr_t EOPT_CURSORBEYONDEOL = 0x40;
// EditorInfo.Options: Del and BackSpace delete a selected block.
constexpr std::uintptr_t EOPT_DELREMOVESBLOCKS = 0x4;
// EditorInfo.BlockType: no block, a stream block, a column block.
constexpr std::intptr_t BTYPE_NONE = 0;
constexpr std::intptr_t BTYPE_STREAM = 1;
constexpr std::intptr_t BTYPE_COLUMN = 2;

struct EditorInfo {
  std::size_t StructSize;
  std::intptr_t EditorID;
  std::intptr_t WindowSizeX;
  std::intptr_t WindowSizeY;
  std::intptr_t TotalLines;
  std::intptr_t CurLine;
  std::intptr_t CurPos;
  std::intptr_t CurTabPos;
  std::intptr_t TopScreenLine;
  std::intptr_t LeftPos;
  std::intptr_t Overtype;
  std::intptr_t BlockType;
  std::intptr_t BlockStartLine;
  std::uintptr_t Options;
  std::intptr_t TabSize;
  std::size_t BookmarkCount;
  std::size_t SessionBookmarkCount;
  std::uintptr_t CurState;
  std::uintptr_t CodePage;
};

struct EditorGetString {
  std::size_t StructSize;
  std::intptr_t StringNumber;
  std::intptr_t StringLength;
  const Char* StringText;
  const Char* StringEOL;
  std::intptr_t SelStart;
  std::intptr_t SelEnd;
};

struct EditorSetString {
  std::size_t StructSize;
  std::intptr_t StringNumber;
  std::intptr_t StringLength;
  const Char* StringText;
  const Char* StringEOL;
};

struct EditorSetPosition {
  std::size_t StructSize;
  std::intptr_t CurLine;
  std::intptr_t CurPos;
  std::intptr_t CurTabPos;
  std::intptr_t TopScreenLine;
  std::intptr_t LeftPos;
  std::intptr_t Overtype;
};

struct EditorConvertPos {
  std::size_t StructSize;
  std::intptr_t StringNumber;
  std::intptr_t SrcPos;
  std::intptr_t DestPos;
};

struct EditorUndoRedo {
  std::size_t StructSize;
  EDITOR_UNDOREDO_COMMANDS Command;
};

// ---- Settings ----------------------------------------------------------------

enum FAR_SETTINGS_CONTROL_COMMANDS : std::int32_t {
  SCTL_CREATE = 0,
  SCTL_FREE = 1,
  SCTL_SET = 2,
  SCTL_GET = 3,
};

enum FARSETTINGSTYPES : std::int32_t {
  FST_UNKNOWN = 0,
  FST_QWORD = 2,
  FST_STRING = 3,
  FST_DATA = 4,
};

constexpr std::size_t FSSF_ROOT = 0;
constexpr std::intptr_t PSL_ROAMING = 0;
constexpr std::intptr_t PSL_LOCAL = 1;

struct FarSettingsCreate {
  std::size_t StructSize;
  GUID Guid;
  HANDLE Handle;
};

struct FarSettingsItem {
  std::size_t StructSize;
  std::size_t Root;
  const Char* Name;
  FARSETTINGSTYPES Type;
  union {
    std::uint64_t Number;
    const Char* String;
    struct {
      std::size_t Size;
      const void* Data;
    } Data;
  };
};

// ---- Console input -----------------------------------------------------------

// While a keyboard macro plays, its key events come with this type instead
// of KEY_EVENT.
constexpr WORD FARMACRO_KEY_EVENT = KEY_EVENT | 0x8000;

// ---- Services the host offers through PluginStartupInfo ---------------------

using FARAPIGETMSG = const Char*(FAR3API*)(const GUID* PluginId,
                                              std::intptr_t MsgId);
// Items[0] is the title, then the lines; the last ButtonsNumber items are
// buttons. Returns the index of the chosen button, -1 when cancelled.
using FARAPIMESSAGE = std::intptr_t(FAR3API*)(const GUID* PluginId, const GUID* Id,
                                              FARMESSAGEFLAGS Flags, const Char* HelpTopic,
                                              const Char* const* Items,
                                              std::size_t ItemsNumber,
                                              std::intptr_t ButtonsNumber);
using FARAPIEDITORCONTROL = std::intptr_t(FAR3API*)(std::intptr_t EditorID,
                                                    EDITOR_CONTROL_COMMANDS Command,
                                                    std::intptr_t Param1,
                                                    void* Param2);
using FARWINDOWPROC = std::intptr_t(FAR3API*)(HANDLE hDlg, std::intptr_t Msg,
                                              std::intptr_t Param1, void* Param2);
using FARAPIDIALOGINIT = HANDLE(FAR3API*)(const GUID* PluginId, const GUID* Id,
                                          std::intptr_t X1, std::intptr_t Y1,
                                          std::intptr_t X2, std::intptr_t Y2,
                                          const Char* HelpTopic,
                                          const FarDialogItem* Item,
                                          std::size_t ItemsNumber,
                                          std::intptr_t Reserved,
                                          FARDIALOGFLAGS Flags,
                                          FARWINDOWPROC DlgProc, void* Param);
using FARAPIDIALOGRUN = std::intptr_t(FAR3API*)(HANDLE hDlg);
using FARAPIDIALOGFREE = void(FAR3API*)(HANDLE hDlg);
using FARAPISENDDLGMESSAGE = FARWINDOWPROC;
using FARAPIDEFDLGPROC = FARWINDOWPROC;
using FARAPISETTINGSCONTROL = std::intptr_t(FAR3API*)(HANDLE hHandle,
                                                      FAR_SETTINGS_CONTROL_COMMANDS Command,
                                                      std::intptr_t Param1,
                                                      void* Param2);

// The host's startup record. Services this module does not call only hold
// their places.
struct PluginStartupInfo {
  std::size_t StructSize;
  const Char* ModuleName;
  void* Menu;
  FARAPIMESSAGE Message;
  FARAPIGETMSG GetMsg;
  void* PanelControl;
  void* SaveScreen;
  void* RestoreScreen;
  void* GetDirList;
  void* GetPluginDirList;
  void* FreeDirList;
  void* FreePluginDirList;
  void* Viewer;
  void* Editor;
  void* Text;
  FARAPIEDITORCONTROL EditorControl;
  void* FSF;
  void* ShowHelp;
  void* AdvControl;
  void* InputBox;
  void* ColorDialog;
  FARAPIDIALOGINIT DialogInit;
  FARAPIDIALOGRUN DialogRun;
  FARAPIDIALOGFREE DialogFree;
  FARAPISENDDLGMESSAGE SendDlgMessage;
  FARAPIDEFDLGPROC DefDlgProc;
  void* ViewerControl;
  void* PluginsControl;
  void* FileFilterControl;
  void* RegExpControl;
  void* MacroControl;
  FARAPISETTINGSCONTROL SettingsControl;
  void* Private;
  void* Instance;
};

// The least of the startup record this module can work with: every service
// it calls, up to SettingsControl. Older hosts pass a record that ends
// before the newer tail fields.
constexpr std::size_t kStartupInfoUsedSize =
    offsetof(PluginStartupInfo, SettingsControl) + sizeof(void*);

// ---- Export arguments ----------------------------------------------------------

struct ProcessEditorInputInfo {
  std::size_t StructSize;
  INPUT_RECORD Rec;
  void* Instance;
};

// The least of the record that holds the event.
constexpr std::size_t kEditorInputUsedSize =
    offsetof(ProcessEditorInputInfo, Rec) + sizeof(INPUT_RECORD);

struct ConfigureInfo {
  std::size_t StructSize;
  const GUID* Guid;
  void* Instance;
};

// Where OpenW was called from: the editor's plugin commands menu, for this
// module.
enum OPENFROM : std::int32_t {
  OPEN_EDITOR = 5,
};

struct OpenInfo {
  std::size_t StructSize;
  OPENFROM OpenFrom;
  const GUID* Guid;  // the chosen menu entry's
  std::intptr_t Data;
  void* Instance;
};

// ---- Layout pins, for each target --------------------------------------------

static_assert(sizeof(Char) == 2 && alignof(Char) == 2 && sizeof(WORD) == 2);
#ifdef _WIN32
// The same bytes as the text Windows' own declarations hold.
static_assert(sizeof(wchar_t) == sizeof(Char) && alignof(wchar_t) == alignof(Char));
static_assert(static_cast<wchar_t>(-1) > 0);
#endif
static_assert(sizeof(DWORD) == 4 && sizeof(BOOL) == 4 && sizeof(int) == 4);
static_assert(sizeof(GUID) == 16 && alignof(GUID) == 4);
static_assert(sizeof(INPUT_RECORD) == 20 && alignof(INPUT_RECORD) == 4);
static_assert(offsetof(INPUT_RECORD, Event) == 4);
static_assert(offsetof(KEY_EVENT_RECORD, bKeyDown) == 0);
static_assert(offsetof(KEY_EVENT_RECORD, wRepeatCount) == 4);
static_assert(offsetof(KEY_EVENT_RECORD, wVirtualKeyCode) == 6);
static_assert(offsetof(KEY_EVENT_RECORD, wVirtualScanCode) == 8);
static_assert(offsetof(KEY_EVENT_RECORD, uChar) == 10);
static_assert(offsetof(KEY_EVENT_RECORD, dwControlKeyState) == 12);
static_assert(sizeof(VERSION_STAGE) == 4 && sizeof(FARDIALOGITEMTYPES) == 4);
static_assert(sizeof(EDITOR_CONTROL_COMMANDS) == 4 && sizeof(FARSETTINGSTYPES) == 4);

static_assert(sizeof(VersionInfo) == 20 && alignof(VersionInfo) == 4);
static_assert(offsetof(VersionInfo, Minor) == 4);
static_assert(offsetof(VersionInfo, Revision) == 8);
static_assert(offsetof(VersionInfo, Build) == 12);
static_assert(offsetof(VersionInfo, Stage) == 16);

// Figures per target: (i686, x86_64).
// The native Linux build has the x86_64 figures.
#if defined(_WIN64) || (!defined(_WIN32) && defined(__x86_64__))
#define FAR3_PIN(i686, x86_64) (x86_64)
static_assert(sizeof(void*) == 8 && sizeof(std::intptr_t) == 8);
#elif defined(_WIN32) && defined(__i386__)
#define FAR3_PIN(i686, x86_64) (i686)
static_assert(sizeof(void*) == 4 && sizeof(std::intptr_t) == 4);
#else
#error "interface-3 records are declared for i686 and x86_64 Windows and x86_64 Linux"
#endif

static_assert(sizeof(GlobalInfo) == FAR3_PIN(76, 96));
static_assert(alignof(GlobalInfo) == FAR3_PIN(4, 8));
static_assert(offsetof(GlobalInfo, MinFarVersion) == FAR3_PIN(4, 8));
static_assert(offsetof(GlobalInfo, Version) == FAR3_PIN(24, 28));
static_assert(offsetof(GlobalInfo, Guid) == FAR3_PIN(44, 48));
static_assert(offsetof(GlobalInfo, Title) == FAR3_PIN(60, 64));
static_assert(offsetof(GlobalInfo, Description) == FAR3_PIN(64, 72));
static_assert(offsetof(GlobalInfo, Author) == FAR3_PIN(68, 80));
static_assert(offsetof(GlobalInfo, Instance) == FAR3_PIN(72, 88));

static_assert(sizeof(PluginMenuItem) == FAR3_PIN(12, 24));
static_assert(offsetof(PluginMenuItem, Strings) == FAR3_PIN(4, 8));
static_assert(offsetof(PluginMenuItem, Count) == FAR3_PIN(8, 16));

static_assert(sizeof(PluginInfo) == FAR3_PIN(64, 104) && alignof(PluginInfo) == 8);
static_assert(offsetof(PluginInfo, Flags) == 8);
static_assert(offsetof(PluginInfo, DiskMenu) == 16);
static_assert(offsetof(PluginInfo, PluginMenu) == FAR3_PIN(28, 40));
static_assert(offsetof(PluginInfo, PluginConfig) == FAR3_PIN(40, 64));
static_assert(offsetof(PluginInfo, CommandPrefix) == FAR3_PIN(52, 88));
static_assert(offsetof(PluginInfo, Instance) == FAR3_PIN(56, 96));

static_assert(sizeof(PluginStartupInfo) == FAR3_PIN(136, 272));
static_assert(alignof(PluginStartupInfo) == FAR3_PIN(4, 8));
static_assert(offsetof(PluginStartupInfo, ModuleName) == FAR3_PIN(4, 8));
static_assert(offsetof(PluginStartupInfo, Menu) == FAR3_PIN(8, 16));
static_assert(offsetof(PluginStartupInfo, Message) == FAR3_PIN(12, 24));
static_assert(offsetof(PluginStartupInfo, GetMsg) == FAR3_PIN(16, 32));
static_assert(offsetof(PluginStartupInfo, PanelControl) == FAR3_PIN(20, 40));
static_assert(offsetof(PluginStartupInfo, SaveScreen) == FAR3_PIN(24, 48));
static_assert(offsetof(PluginStartupInfo, RestoreScreen) == FAR3_PIN(28, 56));
static_assert(offsetof(PluginStartupInfo, GetDirList) == FAR3_PIN(32, 64));
static_assert(offsetof(PluginStartupInfo, GetPluginDirList) == FAR3_PIN(36, 72));
static_assert(offsetof(PluginStartupInfo, FreeDirList) == FAR3_PIN(40, 80));
static_assert(offsetof(PluginStartupInfo, FreePluginDirList) == FAR3_PIN(44, 88));
static_assert(offsetof(PluginStartupInfo, Viewer) == FAR3_PIN(48, 96));
static_assert(offsetof(PluginStartupInfo, Editor) == FAR3_PIN(52, 104));
static_assert(offsetof(PluginStartupInfo, Text) == FAR3_PIN(56, 112));
static_assert(offsetof(PluginStartupInfo, EditorControl) == FAR3_PIN(60, 120));
static_assert(offsetof(PluginStartupInfo, FSF) == FAR3_PIN(64, 128));
static_assert(offsetof(PluginStartupInfo, ShowHelp) == FAR3_PIN(68, 136));
static_assert(offsetof(PluginStartupInfo, AdvControl) == FAR3_PIN(72, 144));
static_assert(offsetof(PluginStartupInfo, InputBox) == FAR3_PIN(76, 152));
static_assert(offsetof(PluginStartupInfo, ColorDialog) == FAR3_PIN(80, 160));
static_assert(offsetof(PluginStartupInfo, DialogInit) == FAR3_PIN(84, 168));
static_assert(offsetof(PluginStartupInfo, DialogRun) == FAR3_PIN(88, 176));
static_assert(offsetof(PluginStartupInfo, DialogFree) == FAR3_PIN(92, 184));
static_assert(offsetof(PluginStartupInfo, SendDlgMessage) == FAR3_PIN(96, 192));
static_assert(offsetof(PluginStartupInfo, DefDlgProc) == FAR3_PIN(100, 200));
static_assert(offsetof(PluginStartupInfo, ViewerControl) == FAR3_PIN(104, 208));
static_assert(offsetof(PluginStartupInfo, PluginsControl) == FAR3_PIN(108, 216));
static_assert(offsetof(PluginStartupInfo, FileFilterControl) == FAR3_PIN(112, 224));
static_assert(offsetof(PluginStartupInfo, RegExpControl) == FAR3_PIN(116, 232));
static_assert(offsetof(PluginStartupInfo, MacroControl) == FAR3_PIN(120, 240));
static_assert(offsetof(PluginStartupInfo, SettingsControl) == FAR3_PIN(124, 248));
static_assert(offsetof(PluginStartupInfo, Private) == FAR3_PIN(128, 256));
static_assert(offsetof(PluginStartupInfo, Instance) == FAR3_PIN(132, 264));
static_assert(kStartupInfoUsedSize == FAR3_PIN(128, 256));

static_assert(sizeof(ProcessEditorInputInfo) == FAR3_PIN(28, 40));
static_assert(alignof(ProcessEditorInputInfo) == FAR3_PIN(4, 8));
static_assert(offsetof(ProcessEditorInputInfo, Rec) == FAR3_PIN(4, 8));
static_assert(offsetof(ProcessEditorInputInfo, Instance) == FAR3_PIN(24, 32));
static_assert(kEditorInputUsedSize == FAR3_PIN(24, 28));
static_assert(offsetof(ProcessEditorInputInfo, Rec.EventType) == FAR3_PIN(4, 8));
static_assert(offsetof(ProcessEditorInputInfo, Rec.Event.KeyEvent.bKeyDown) == FAR3_PIN(8, 12));
static_assert(offsetof(ProcessEditorInputInfo, Rec.Event.KeyEvent.wRepeatCount) == FAR3_PIN(12, 16));
static_assert(offsetof(ProcessEditorInputInfo, Rec.Event.KeyEvent.wVirtualKeyCode) == FAR3_PIN(14, 18));
static_assert(offsetof(ProcessEditorInputInfo, Rec.Event.KeyEvent.wVirtualScanCode) == FAR3_PIN(16, 20));
static_assert(offsetof(ProcessEditorInputInfo, Rec.Event.KeyEvent.uChar.UnicodeChar) == FAR3_PIN(18, 22));
static_assert(offsetof(ProcessEditorInputInfo, Rec.Event.KeyEvent.dwControlKeyState) == FAR3_PIN(20, 24));

static_assert(sizeof(ConfigureInfo) == FAR3_PIN(12, 24));
static_assert(sizeof(OpenInfo) == FAR3_PIN(20, 40));
static_assert(offsetof(OpenInfo, OpenFrom) == FAR3_PIN(4, 8));
static_assert(offsetof(OpenInfo, Guid) == FAR3_PIN(8, 16));
static_assert(offsetof(OpenInfo, Data) == FAR3_PIN(12, 24));
static_assert(offsetof(OpenInfo, Instance) == FAR3_PIN(16, 32));
static_assert(offsetof(ConfigureInfo, Guid) == FAR3_PIN(4, 8));
static_assert(offsetof(ConfigureInfo, Instance) == FAR3_PIN(8, 16));

static_assert(sizeof(EditorInfo) == FAR3_PIN(76, 152));
static_assert(offsetof(EditorInfo, EditorID) == FAR3_PIN(4, 8));
static_assert(offsetof(EditorInfo, WindowSizeX) == FAR3_PIN(8, 16));
static_assert(offsetof(EditorInfo, WindowSizeY) == FAR3_PIN(12, 24));
static_assert(offsetof(EditorInfo, TotalLines) == FAR3_PIN(16, 32));
static_assert(offsetof(EditorInfo, CurLine) == FAR3_PIN(20, 40));
static_assert(offsetof(EditorInfo, CurPos) == FAR3_PIN(24, 48));
static_assert(offsetof(EditorInfo, CurTabPos) == FAR3_PIN(28, 56));
static_assert(offsetof(EditorInfo, TopScreenLine) == FAR3_PIN(32, 64));
static_assert(offsetof(EditorInfo, LeftPos) == FAR3_PIN(36, 72));
static_assert(offsetof(EditorInfo, Overtype) == FAR3_PIN(40, 80));
static_assert(offsetof(EditorInfo, BlockType) == FAR3_PIN(44, 88));
static_assert(offsetof(EditorInfo, BlockStartLine) == FAR3_PIN(48, 96));
static_assert(offsetof(EditorInfo, Options) == FAR3_PIN(52, 104));
static_assert(offsetof(EditorInfo, TabSize) == FAR3_PIN(56, 112));
static_assert(offsetof(EditorInfo, BookmarkCount) == FAR3_PIN(60, 120));
static_assert(offsetof(EditorInfo, SessionBookmarkCount) == FAR3_PIN(64, 128));
static_assert(offsetof(EditorInfo, CurState) == FAR3_PIN(68, 136));
static_assert(offsetof(EditorInfo, CodePage) == FAR3_PIN(72, 144));

static_assert(sizeof(EditorGetString) == FAR3_PIN(28, 56));
static_assert(offsetof(EditorGetString, StringNumber) == FAR3_PIN(4, 8));
static_assert(offsetof(EditorGetString, StringLength) == FAR3_PIN(8, 16));
static_assert(offsetof(EditorGetString, StringText) == FAR3_PIN(12, 24));
static_assert(offsetof(EditorGetString, StringEOL) == FAR3_PIN(16, 32));
static_assert(offsetof(EditorGetString, SelStart) == FAR3_PIN(20, 40));
static_assert(offsetof(EditorGetString, SelEnd) == FAR3_PIN(24, 48));

static_assert(sizeof(EditorSetString) == FAR3_PIN(20, 40));
static_assert(offsetof(EditorSetString, StringNumber) == FAR3_PIN(4, 8));
static_assert(offsetof(EditorSetString, StringLength) == FAR3_PIN(8, 16));
static_assert(offsetof(EditorSetString, StringText) == FAR3_PIN(12, 24));
static_assert(offsetof(EditorSetString, StringEOL) == FAR3_PIN(16, 32));

static_assert(sizeof(EditorSetPosition) == FAR3_PIN(28, 56));
static_assert(offsetof(EditorSetPosition, CurLine) == FAR3_PIN(4, 8));
static_assert(offsetof(EditorSetPosition, CurPos) == FAR3_PIN(8, 16));
static_assert(offsetof(EditorSetPosition, CurTabPos) == FAR3_PIN(12, 24));
static_assert(offsetof(EditorSetPosition, TopScreenLine) == FAR3_PIN(16, 32));
static_assert(offsetof(EditorSetPosition, LeftPos) == FAR3_PIN(20, 40));
static_assert(offsetof(EditorSetPosition, Overtype) == FAR3_PIN(24, 48));

static_assert(sizeof(EditorConvertPos) == FAR3_PIN(16, 32));
static_assert(offsetof(EditorConvertPos, StringNumber) == FAR3_PIN(4, 8));
static_assert(offsetof(EditorConvertPos, SrcPos) == FAR3_PIN(8, 16));
static_assert(offsetof(EditorConvertPos, DestPos) == FAR3_PIN(12, 24));

static_assert(sizeof(EditorUndoRedo) == FAR3_PIN(8, 16));
static_assert(offsetof(EditorUndoRedo, Command) == FAR3_PIN(4, 8));

static_assert(sizeof(FarDialogItem) == FAR3_PIN(64, 112) && alignof(FarDialogItem) == 8);
static_assert(offsetof(FarDialogItem, X1) == FAR3_PIN(4, 8));
static_assert(offsetof(FarDialogItem, Y1) == FAR3_PIN(8, 16));
static_assert(offsetof(FarDialogItem, X2) == FAR3_PIN(12, 24));
static_assert(offsetof(FarDialogItem, Y2) == FAR3_PIN(16, 32));
static_assert(offsetof(FarDialogItem, Selected) == FAR3_PIN(20, 40));
static_assert(offsetof(FarDialogItem, History) == FAR3_PIN(24, 48));
static_assert(offsetof(FarDialogItem, Mask) == FAR3_PIN(28, 56));
static_assert(offsetof(FarDialogItem, Flags) == FAR3_PIN(32, 64));
static_assert(offsetof(FarDialogItem, Data) == FAR3_PIN(40, 72));
static_assert(offsetof(FarDialogItem, MaxLength) == FAR3_PIN(44, 80));
static_assert(offsetof(FarDialogItem, UserData) == FAR3_PIN(48, 88));
static_assert(offsetof(FarDialogItem, Reserved) == FAR3_PIN(52, 96));

static_assert(sizeof(FarSettingsCreate) == FAR3_PIN(24, 32));
static_assert(offsetof(FarSettingsCreate, Guid) == FAR3_PIN(4, 8));
static_assert(offsetof(FarSettingsCreate, Handle) == FAR3_PIN(20, 24));

static_assert(sizeof(FarSettingsItem) == FAR3_PIN(24, 48) && alignof(FarSettingsItem) == 8);
static_assert(offsetof(FarSettingsItem, Root) == FAR3_PIN(4, 8));
static_assert(offsetof(FarSettingsItem, Name) == FAR3_PIN(8, 16));
static_assert(offsetof(FarSettingsItem, Type) == FAR3_PIN(12, 24));
static_assert(offsetof(FarSettingsItem, Number) == FAR3_PIN(16, 32));
static_assert(offsetof(FarSettingsItem, String) == FAR3_PIN(16, 32));
static_assert(offsetof(FarSettingsItem, Data.Size) == FAR3_PIN(16, 32));
static_assert(offsetof(FarSettingsItem, Data.Data) == FAR3_PIN(20, 40));

#undef FAR3_PIN

// The constants whose values the host relies on.
static_assert(KEY_EVENT == 1 && MOUSE_EVENT == 2 && FARMACRO_KEY_EVENT == 32769);
static_assert(VK_BACK == 8);

// ---- The module's entry points, as the host calls them -----------------------

using GetGlobalInfoWFunction = void(FAR3API*)(GlobalInfo*);
using SetStartupInfoWFunction = void(FAR3API*)(const PluginStartupInfo*);
using GetPluginInfoWFunction = void(FAR3API*)(PluginInfo*);
using ConfigureWFunction = std::intptr_t(FAR3API*)(const ConfigureInfo*);
using ProcessEditorInputWFunction = std::intptr_t(FAR3API*)(const ProcessEditorInputInfo*);
using OpenWFunction = HANDLE(FAR3API*)(const OpenInfo*);

}  // namespace far3

DENTARO3_EXPORT void FAR3API GetGlobalInfoW(far3::GlobalInfo* Info) noexcept;
DENTARO3_EXPORT void FAR3API SetStartupInfoW(const far3::PluginStartupInfo* Info) noexcept;
DENTARO3_EXPORT void FAR3API GetPluginInfoW(far3::PluginInfo* Info) noexcept;
DENTARO3_EXPORT std::intptr_t FAR3API ConfigureW(const far3::ConfigureInfo* Info) noexcept;
DENTARO3_EXPORT std::intptr_t FAR3API ProcessEditorInputW(
    const far3::ProcessEditorInputInfo* Info) noexcept;
DENTARO3_EXPORT far3::HANDLE FAR3API OpenW(const far3::OpenInfo* Info) noexcept;
