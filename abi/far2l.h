// far2l's wide plugin interface (its FAR Manager 2 Unicode interface, files
// named *.far-plug-wide), as far2l 2.6 to 2.8 on Linux lay it out: the
// records, services and constants this module and its tests use. Only the
// startup record differs between those releases: both of its layouts are
// declared.
//
// Text units are wchar_t of 4 bytes (UTF-32, one unit per code point) on
// every CPU. The plugin records are packed to 2 bytes, so pointers sit at
// 2-aligned offsets; the console records (KEY_EVENT_RECORD, INPUT_RECORD)
// keep their natural alignment. Pointers, INT_PTR and size_t take 8 bytes on
// 64-bit CPUs (x86_64, arm64 lay out every record alike) and 4 on 32-bit
// ones (armhf), so every record holding one is smaller there and its later
// fields move. Editor records carry no StructSize. Calls are the CPU's
// plain C calls. The static_asserts at the end pin every size and offset,
// for each pointer size.
#pragma once

#include <cstddef>
#include <cstdint>

// The module's entry points: C names, visible to dlsym.
#define DENTARO_FAR2L_EXPORT extern "C" __attribute__((visibility("default")))

namespace far2l {

using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using BOOL = std::int32_t;
using INT_PTR = std::intptr_t;
using LONG_PTR = std::intptr_t;
using DWORD_PTR = std::uintptr_t;
using HANDLE = void*;

// ---- Console input (natural alignment) --------------------------------------

constexpr WORD KEY_EVENT = 1;
// While a keyboard macro plays, its key events come with this type.
constexpr WORD FARMACRO_KEY_EVENT = 0x8001;
constexpr WORD VK_BACK = 8;

// dwControlKeyState bits.
constexpr DWORD RIGHT_ALT_PRESSED = 0x0001;
constexpr DWORD LEFT_ALT_PRESSED = 0x0002;
constexpr DWORD RIGHT_CTRL_PRESSED = 0x0004;
constexpr DWORD LEFT_CTRL_PRESSED = 0x0008;
constexpr DWORD SHIFT_PRESSED = 0x0010;

struct KEY_EVENT_RECORD {
  BOOL bKeyDown;
  WORD wRepeatCount;
  WORD wVirtualKeyCode;
  WORD wVirtualScanCode;
  union {
    wchar_t UnicodeChar;
    char AsciiChar;
  } uChar;
  DWORD dwControlKeyState;
};

struct INPUT_RECORD {
  WORD EventType;
  // The host's other events share this place: 20 bytes at most, some
  // holding pointers, so it is aligned as a pointer is (24 bytes at 8 on
  // 64-bit CPUs, 20 at 4 on 32-bit ones).
  union {
    KEY_EVENT_RECORD KeyEvent;
    alignas(void*) unsigned char Other[20];
  } Event;
};

// ---- The plugin records (packed to 2) ----------------------------------------

#pragma pack(push, 2)

// PluginInfo.Flags.
constexpr DWORD PF_DISABLEPANELS = 0x0002;
// An entry in the editor's plugin commands menu (F11).
constexpr DWORD PF_EDITOR = 0x0004;

// OpenPluginW's OpenFrom: the editor's plugin commands menu.
constexpr int OPEN_EDITOR = 5;

struct PluginInfo {
  int StructSize;
  DWORD Flags;
  const wchar_t* const* DiskMenuStrings;
  void* Reserved0;
  int DiskMenuStringsNumber;
  const wchar_t* const* PluginMenuStrings;
  int PluginMenuStringsNumber;
  const wchar_t* const* PluginConfigStrings;
  int PluginConfigStringsNumber;
  const wchar_t* CommandPrefix;
  DWORD SysID;
};

// ---- Dialogs and messages ---------------------------------------------------

// Message flags: a warning's colours.
constexpr DWORD FMSG_WARNING = 0x0001;

constexpr int DI_TEXT = 0;
constexpr int DI_DOUBLEBOX = 3;
constexpr int DI_BUTTON = 7;
constexpr int DI_CHECKBOX = 8;

constexpr DWORD DIF_CENTERGROUP = 0x00004000;
constexpr DWORD DIF_SEPARATOR = 0x00010000;

constexpr int DM_GETCHECK = 25;
constexpr int BSTATE_UNCHECKED = 0;
constexpr int BSTATE_CHECKED = 1;

struct FarDialogItem {
  int Type;
  int X1, Y1, X2, Y2;
  int Focus;
  union {
    DWORD_PTR Reserved;  // the whole place is the item's initial state
    int Selected;
    const wchar_t* History;
    const wchar_t* Mask;
    void* ListItems;
  } Param;
  DWORD Flags;
  int DefaultButton;
  const wchar_t* PtrData;
  std::size_t MaxLen;
};

// ---- Editor commands and their records -------------------------------------

constexpr int ECTL_GETSTRING = 0;
constexpr int ECTL_SETSTRING = 1;
constexpr int ECTL_GETINFO = 6;
constexpr int ECTL_SETPOSITION = 7;
constexpr int ECTL_REDRAW = 9;
constexpr int ECTL_TABTOREAL = 10;
constexpr int ECTL_REALTOTAB = 11;
constexpr int ECTL_UNDOREDO = 32;

constexpr int EUR_BEGIN = 0;
constexpr int EUR_END = 1;

// EditorInfo.CurState: a locked editor (Ctrl+L) refuses changes.
constexpr int ECSTATE_SAVED = 2;
constexpr int ECSTATE_LOCKED = 4;

// EditorInfo.Options: the cursor may stand beyond a line's end.
constexpr int EOPT_CURSORBEYONDEOL = 0x40;
// EditorInfo.Options: Del and BackSpace delete a selected block.
constexpr int EOPT_DELREMOVESBLOCKS = 0x4;
// EditorInfo.BlockType: no block, a stream block, a column block.
constexpr int BTYPE_NONE = 0;
constexpr int BTYPE_STREAM = 1;
constexpr int BTYPE_COLUMN = 2;

struct EditorInfo {
  int EditorID;
  int WindowSizeX;
  int WindowSizeY;
  int TotalLines;
  int CurLine;
  int CurPos;
  int CurTabPos;  // the cursor's screen cell, tabs and wide characters counted
  int TopScreenLine;
  int LeftPos;
  int Overtype;
  int BlockType;
  int BlockStartLine;
  int Options;
  int TabSize;
  int BookMarkCount;
  int CurState;
  int CodePage;
  int WindowX;
  int WindowY;
  DWORD Reserved[3];
};

struct EditorGetString {
  int StringNumber;  // -1: the cursor's line
  const wchar_t* StringText;
  const wchar_t* StringEOL;
  int StringLength;
  int SelStart;
  int SelEnd;
};

struct EditorSetString {
  int StringNumber;
  const wchar_t* StringText;
  // Appended to the line by the host; null takes the end of the file's last
  // line, which may differ from this line's.
  const wchar_t* StringEOL;
  int StringLength;
};

struct EditorSetPosition {
  int CurLine;  // every field: -1 keeps
  int CurPos;
  int CurTabPos;
  int TopScreenLine;
  int LeftPos;
  int Overtype;
};

struct EditorConvertPos {
  int StringNumber;
  int SrcPos;
  int DestPos;
};

struct EditorUndoRedo {
  int Command;
  DWORD_PTR Reserved[3];
};

// ---- Services the host offers through PluginStartupInfo ---------------------

using FARAPIGETMSG = const wchar_t* (*)(INT_PTR PluginNumber, int MsgId);
// Items[0] is the title, then the lines; the last ButtonsNumber items are
// buttons. Returns the index of the chosen button, -1 when cancelled.
using FARAPIMESSAGE = INT_PTR (*)(INT_PTR PluginNumber, DWORD Flags, const wchar_t* HelpTopic,
                                  const wchar_t* const* Items, int ItemsNumber,
                                  int ButtonsNumber);
using FARAPIEDITORCONTROL = int (*)(int Command, void* Param);
using FARWINDOWPROC = LONG_PTR (*)(HANDLE hDlg, int Msg, int Param1, LONG_PTR Param2);
using FARAPIDIALOGINIT = HANDLE (*)(INT_PTR PluginNumber, int X1, int Y1, int X2, int Y2,
                                    const wchar_t* HelpTopic, FarDialogItem* Item,
                                    unsigned ItemsNumber, DWORD Reserved, DWORD Flags,
                                    FARWINDOWPROC DlgProc, LONG_PTR Param);
using FARAPIDIALOGRUN = int (*)(HANDLE hDlg);
using FARAPIDIALOGFREE = void (*)(HANDLE hDlg);
using FARAPISENDDLGMESSAGE = FARWINDOWPROC;
using FARAPIDEFDLGPROC = FARWINDOWPROC;

// The host's startup record of far2l 2.7.0 and newer (276 bytes; 140 on
// 32-bit CPUs).
// Services this module does not call only hold their places.
struct PluginStartupInfo {
  int StructSize;
  const wchar_t* ModuleName;
  // Names the module to GetMsg and DialogInit: the host's own pointer, kept
  // whole.
  INT_PTR ModuleNumber;
  const wchar_t* RootKey;
  void* Menu;
  FARAPIMESSAGE Message;
  FARAPIGETMSG GetMsg;
  void* Control;
  void* SaveScreen;
  void* RestoreScreen;
  void* GetDirList;
  void* GetPluginDirList;
  void* FreeDirList;
  void* FreePluginDirList;
  void* Viewer;
  void* Editor;
  void* CmpName;
  void* Text;
  FARAPIEDITORCONTROL EditorControl;
  void* FSF;
  void* ShowHelp;
  void* AdvControl;
  void* AdvControlAsync;  // new in 2.7.0: every service after it moved 8 bytes
  void* InputBox;
  FARAPIDIALOGINIT DialogInit;
  FARAPIDIALOGRUN DialogRun;
  FARAPIDIALOGFREE DialogFree;
  FARAPISENDDLGMESSAGE SendDlgMessage;
  FARAPIDEFDLGPROC DefDlgProc;
  void* Reserved;
  void* ViewerControl;
  void* PluginsControl;
  void* FileFilterControl;
  void* RegExpControl;
  void* ColorDialog;
};

// The host's startup record of far2l 2.5.0 to 2.6.5 (260 bytes; 132 on
// 32-bit CPUs): the same
// services without AdvControlAsync and ColorDialog. far2l still reported interface 2.6
// when it inserted that service, so only StructSize tells the two apart.
struct PluginStartupInfo25 {
  int StructSize;
  const wchar_t* ModuleName;
  INT_PTR ModuleNumber;
  const wchar_t* RootKey;
  void* Menu;
  FARAPIMESSAGE Message;
  FARAPIGETMSG GetMsg;
  void* Control;
  void* SaveScreen;
  void* RestoreScreen;
  void* GetDirList;
  void* GetPluginDirList;
  void* FreeDirList;
  void* FreePluginDirList;
  void* Viewer;
  void* Editor;
  void* CmpName;
  void* Text;
  FARAPIEDITORCONTROL EditorControl;
  void* FSF;
  void* ShowHelp;
  void* AdvControl;
  void* InputBox;
  FARAPIDIALOGINIT DialogInit;
  FARAPIDIALOGRUN DialogRun;
  FARAPIDIALOGFREE DialogFree;
  FARAPISENDDLGMESSAGE SendDlgMessage;
  FARAPIDEFDLGPROC DefDlgProc;
  void* Reserved;
  void* ViewerControl;
  void* PluginsControl;
  void* FileFilterControl;
  void* RegExpControl;
};

#pragma pack(pop)

// The part of the startup record that every far2l release lays out alike
// (2.4 to 2.8 measured): everything before AdvControlAsync's place.
constexpr std::size_t kStartupInfoCommonSize = offsetof(PluginStartupInfo, AdvControlAsync);

// The oldest far2l the module is tested in, 2.6.0, as GetMinFarVersionW
// reports it: (major << 16) | minor. far2l refuses the module before that
// with its own message; 2.5.x lays its records out as 2.6 does, but no
// release of it has been run.
constexpr int kMinFarVersion = (2 << 16) | 6;

// ---- Layout pins ------------------------------------------------------------
// Measured with far2l's own header: x86_64 and arm64 (64-bit, the same
// figures) and armhf (32-bit, the first figure of each pair below).

static_assert(sizeof(void*) == sizeof(INT_PTR) && sizeof(void*) == sizeof(std::size_t) &&
                  (sizeof(void*) == 4 || sizeof(void*) == 8),
              "far2l's records are declared for 32-bit and 64-bit CPUs");
static_assert(sizeof(wchar_t) == 4 && sizeof(int) == 4 && sizeof(DWORD) == 4);

// A size or offset on a CPU with 4-byte pointers, or with 8-byte ones.
constexpr std::size_t ByPointerSize(std::size_t bits32, std::size_t bits64) {
  return sizeof(void*) == 8 ? bits64 : bits32;
}

static_assert(sizeof(KEY_EVENT_RECORD) == 20 && alignof(KEY_EVENT_RECORD) == 4);
static_assert(offsetof(KEY_EVENT_RECORD, bKeyDown) == 0);
static_assert(offsetof(KEY_EVENT_RECORD, wRepeatCount) == 4);
static_assert(offsetof(KEY_EVENT_RECORD, wVirtualKeyCode) == 6);
static_assert(offsetof(KEY_EVENT_RECORD, wVirtualScanCode) == 8);
static_assert(offsetof(KEY_EVENT_RECORD, uChar) == 12);
static_assert(offsetof(KEY_EVENT_RECORD, dwControlKeyState) == 16);
static_assert(sizeof(INPUT_RECORD) == ByPointerSize(24, 32));
static_assert(alignof(INPUT_RECORD) == ByPointerSize(4, 8));
static_assert(offsetof(INPUT_RECORD, Event) == ByPointerSize(4, 8));
static_assert(offsetof(INPUT_RECORD, Event.KeyEvent.wVirtualKeyCode) == ByPointerSize(10, 14));
static_assert(offsetof(INPUT_RECORD, Event.KeyEvent.uChar.UnicodeChar) == ByPointerSize(16, 20));
static_assert(offsetof(INPUT_RECORD, Event.KeyEvent.dwControlKeyState) == ByPointerSize(20, 24));

static_assert(sizeof(PluginStartupInfo) == ByPointerSize(140, 276));
static_assert(alignof(PluginStartupInfo) == 2);
static_assert(offsetof(PluginStartupInfo, ModuleName) == 4);
static_assert(offsetof(PluginStartupInfo, ModuleNumber) == ByPointerSize(8, 12));
static_assert(offsetof(PluginStartupInfo, RootKey) == ByPointerSize(12, 20));
static_assert(offsetof(PluginStartupInfo, Menu) == ByPointerSize(16, 28));
static_assert(offsetof(PluginStartupInfo, Message) == ByPointerSize(20, 36));
static_assert(offsetof(PluginStartupInfo, GetMsg) == ByPointerSize(24, 44));
static_assert(offsetof(PluginStartupInfo, Control) == ByPointerSize(28, 52));
static_assert(offsetof(PluginStartupInfo, Text) == ByPointerSize(68, 132));
static_assert(offsetof(PluginStartupInfo, EditorControl) == ByPointerSize(72, 140));
static_assert(offsetof(PluginStartupInfo, FSF) == ByPointerSize(76, 148));
static_assert(offsetof(PluginStartupInfo, ShowHelp) == ByPointerSize(80, 156));
static_assert(offsetof(PluginStartupInfo, AdvControl) == ByPointerSize(84, 164));
static_assert(offsetof(PluginStartupInfo, AdvControlAsync) == ByPointerSize(88, 172));
static_assert(offsetof(PluginStartupInfo, InputBox) == ByPointerSize(92, 180));
static_assert(offsetof(PluginStartupInfo, DialogInit) == ByPointerSize(96, 188));
static_assert(offsetof(PluginStartupInfo, DialogRun) == ByPointerSize(100, 196));
static_assert(offsetof(PluginStartupInfo, DialogFree) == ByPointerSize(104, 204));
static_assert(offsetof(PluginStartupInfo, SendDlgMessage) == ByPointerSize(108, 212));
static_assert(offsetof(PluginStartupInfo, DefDlgProc) == ByPointerSize(112, 220));
static_assert(offsetof(PluginStartupInfo, Reserved) == ByPointerSize(116, 228));
static_assert(offsetof(PluginStartupInfo, ViewerControl) == ByPointerSize(120, 236));
static_assert(offsetof(PluginStartupInfo, ColorDialog) == ByPointerSize(136, 268));
static_assert(kStartupInfoCommonSize == ByPointerSize(88, 172));

static_assert(sizeof(PluginStartupInfo25) == ByPointerSize(132, 260));
static_assert(alignof(PluginStartupInfo25) == 2);
static_assert(offsetof(PluginStartupInfo25, Message) == ByPointerSize(20, 36));
static_assert(offsetof(PluginStartupInfo25, GetMsg) == ByPointerSize(24, 44));
static_assert(offsetof(PluginStartupInfo25, EditorControl) == ByPointerSize(72, 140));
static_assert(offsetof(PluginStartupInfo25, AdvControl) == ByPointerSize(84, 164));
static_assert(offsetof(PluginStartupInfo25, InputBox) == ByPointerSize(88, 172));
static_assert(offsetof(PluginStartupInfo25, DialogInit) == ByPointerSize(92, 180));
static_assert(offsetof(PluginStartupInfo25, DialogRun) == ByPointerSize(96, 188));
static_assert(offsetof(PluginStartupInfo25, DialogFree) == ByPointerSize(100, 196));
static_assert(offsetof(PluginStartupInfo25, SendDlgMessage) == ByPointerSize(104, 204));
static_assert(offsetof(PluginStartupInfo25, DefDlgProc) == ByPointerSize(108, 212));
static_assert(offsetof(PluginStartupInfo25, RegExpControl) == ByPointerSize(128, 252));

static_assert(sizeof(PluginInfo) == ByPointerSize(44, 64));
static_assert(offsetof(PluginInfo, Flags) == 4);
static_assert(offsetof(PluginInfo, DiskMenuStrings) == 8);
static_assert(offsetof(PluginInfo, Reserved0) == ByPointerSize(12, 16));
static_assert(offsetof(PluginInfo, DiskMenuStringsNumber) == ByPointerSize(16, 24));
static_assert(offsetof(PluginInfo, PluginMenuStrings) == ByPointerSize(20, 28));
static_assert(offsetof(PluginInfo, PluginMenuStringsNumber) == ByPointerSize(24, 36));
static_assert(offsetof(PluginInfo, PluginConfigStrings) == ByPointerSize(28, 40));
static_assert(offsetof(PluginInfo, PluginConfigStringsNumber) == ByPointerSize(32, 48));
static_assert(offsetof(PluginInfo, CommandPrefix) == ByPointerSize(36, 52));
static_assert(offsetof(PluginInfo, SysID) == ByPointerSize(40, 60));

// No pointer in these: one layout on every CPU.
static_assert(sizeof(EditorInfo) == 88);
static_assert(offsetof(EditorInfo, TotalLines) == 12);
static_assert(offsetof(EditorInfo, CurLine) == 16);
static_assert(offsetof(EditorInfo, CurPos) == 20);
static_assert(offsetof(EditorInfo, CurTabPos) == 24);
static_assert(offsetof(EditorInfo, TopScreenLine) == 28);
static_assert(offsetof(EditorInfo, Options) == 48);
static_assert(offsetof(EditorInfo, TabSize) == 52);
static_assert(offsetof(EditorInfo, CurState) == 60);
static_assert(offsetof(EditorInfo, CodePage) == 64);
static_assert(offsetof(EditorInfo, WindowY) == 72);
static_assert(offsetof(EditorInfo, Reserved) == 76);
static_assert(sizeof(EditorSetPosition) == 24);
static_assert(offsetof(EditorSetPosition, CurTabPos) == 8);
static_assert(offsetof(EditorSetPosition, Overtype) == 20);
static_assert(sizeof(EditorConvertPos) == 12);
static_assert(offsetof(EditorConvertPos, DestPos) == 8);

static_assert(sizeof(EditorGetString) == ByPointerSize(24, 32));
static_assert(offsetof(EditorGetString, StringText) == 4);
static_assert(offsetof(EditorGetString, StringEOL) == ByPointerSize(8, 12));
static_assert(offsetof(EditorGetString, StringLength) == ByPointerSize(12, 20));
static_assert(offsetof(EditorGetString, SelStart) == ByPointerSize(16, 24));
static_assert(offsetof(EditorGetString, SelEnd) == ByPointerSize(20, 28));

static_assert(sizeof(EditorSetString) == ByPointerSize(16, 24));
static_assert(offsetof(EditorSetString, StringText) == 4);
static_assert(offsetof(EditorSetString, StringEOL) == ByPointerSize(8, 12));
static_assert(offsetof(EditorSetString, StringLength) == ByPointerSize(12, 20));

static_assert(sizeof(EditorUndoRedo) == ByPointerSize(16, 28));
static_assert(offsetof(EditorUndoRedo, Reserved) == 4);

static_assert(sizeof(FarDialogItem) == ByPointerSize(44, 56));
static_assert(offsetof(FarDialogItem, X1) == 4);
static_assert(offsetof(FarDialogItem, Y2) == 16);
static_assert(offsetof(FarDialogItem, Focus) == 20);
static_assert(offsetof(FarDialogItem, Param) == 24);
static_assert(offsetof(FarDialogItem, Flags) == ByPointerSize(28, 32));
static_assert(offsetof(FarDialogItem, DefaultButton) == ByPointerSize(32, 36));
static_assert(offsetof(FarDialogItem, PtrData) == ByPointerSize(36, 40));
static_assert(offsetof(FarDialogItem, MaxLen) == ByPointerSize(40, 48));

// ---- The module's entry points, as the host calls them -----------------------

using SetStartupInfoWFunction = void (*)(const PluginStartupInfo*);
using GetPluginInfoWFunction = void (*)(PluginInfo*);
using ConfigureWFunction = int (*)(int ItemNumber);
using ProcessEditorInputWFunction = int (*)(const INPUT_RECORD*);
using GetMinFarVersionWFunction = int (*)();
using OpenPluginWFunction = HANDLE (*)(int OpenFrom, INT_PTR Item);

}  // namespace far2l

DENTARO_FAR2L_EXPORT void SetStartupInfoW(const far2l::PluginStartupInfo* Info) noexcept;
DENTARO_FAR2L_EXPORT void GetPluginInfoW(far2l::PluginInfo* Info) noexcept;
DENTARO_FAR2L_EXPORT int ConfigureW(int ItemNumber) noexcept;
DENTARO_FAR2L_EXPORT int ProcessEditorInputW(const far2l::INPUT_RECORD* Rec) noexcept;
DENTARO_FAR2L_EXPORT int GetMinFarVersionW() noexcept;
// Returns INVALID_HANDLE_VALUE (-1) where no panel comes of it.
DENTARO_FAR2L_EXPORT far2l::HANDLE OpenPluginW(int OpenFrom, far2l::INT_PTR Item) noexcept;
