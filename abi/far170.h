// The host's plugin interface 1.70 with 8-bit texts: the records, services and
// constants this module uses, declared from their published layouts.
//
// On 32-bit Windows every size and offset below is the one a real host relies
// on, and the static_asserts at the end pin them. The Linux build declares the
// same records with the same field order (pointers are 8 bytes there, so only
// the pointer-free records keep their Windows sizes).
#pragma once

#include <cstddef>
#include <cstdint>

#ifdef _WIN32
#include <windows.h>
#define FARAPI WINAPI
#else
#define FARAPI
#endif

// Marks the four functions the host looks up by name; nothing else is exported.
#ifdef _WIN32
#define DENTARO_EXPORT extern "C"  // the names themselves come from dentaro.def
#else
#define DENTARO_EXPORT extern "C" __attribute__((visibility("default")))
#endif

#ifndef _WIN32
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using BOOL = std::int32_t;
using WCHAR = std::uint16_t;
using CHAR = char;

// The console's key event, laid out as Windows lays it out.
struct KEY_EVENT_RECORD {
  BOOL bKeyDown;
  WORD wRepeatCount;
  WORD wVirtualKeyCode;
  WORD wVirtualScanCode;
  union {
    WCHAR UnicodeChar;
    CHAR AsciiChar;
  } uChar;
  DWORD dwControlKeyState;
};

// One console input event. Only the key event is spelled out; the other event
// kinds share its 16 bytes.
struct INPUT_RECORD {
  WORD EventType;
  union {
    KEY_EVENT_RECORD KeyEvent;
    BYTE Raw[16];
  } Event;
};

constexpr WORD KEY_EVENT = 0x0001;
constexpr WORD MOUSE_EVENT = 0x0002;
constexpr WORD WINDOW_BUFFER_SIZE_EVENT = 0x0004;
constexpr WORD MENU_EVENT = 0x0008;
constexpr WORD FOCUS_EVENT = 0x0010;
#endif

// ---- Services the host offers through PluginStartupInfo -------------------

struct FarDialogItem;

using FARAPIGETMSG = const char*(FARAPI*)(int PluginNumber, int MsgId);
using FARAPIDIALOG = int(FARAPI*)(int PluginNumber, int X1, int Y1, int X2,
                                  int Y2, const char* HelpTopic,
                                  FarDialogItem* Item, int ItemsNumber);
using FARAPIEDITORCONTROL = int(FARAPI*)(int Command, void* Param);
// Items[0] is the title, then the lines; the last ButtonsNumber items are
// buttons. Returns the index of the chosen button, -1 when cancelled.
using FARAPIMESSAGE = int(FARAPI*)(int PluginNumber, DWORD Flags, const char* HelpTopic,
                                   const char* const* Items, int ItemsNumber,
                                   int ButtonsNumber);

// The host's startup record. Services this module does not call only hold
// their places.
struct PluginStartupInfo {
  int StructSize;
  char ModuleName[260];
  int ModuleNumber;
  const char* RootKey;
  void* Menu;
  FARAPIDIALOG Dialog;
  FARAPIMESSAGE Message;
  FARAPIGETMSG GetMsg;
  void* Control;
  void* SaveScreen;
  void* RestoreScreen;
  void* GetDirList;
  void* GetPluginDirList;
  void* FreeDirList;
  void* Viewer;
  void* Editor;
  void* CmpName;
  void* CharTable;
  void* Text;
  FARAPIEDITORCONTROL EditorControl;
  void* FSF;
  void* ShowHelp;
  void* AdvControl;
  void* InputBox;
  void* DialogEx;
  void* SendDlgMessage;
  void* DefDlgProc;
  DWORD Reserved;
  void* ViewerControl;
};

// What the module offers, filled by GetPluginInfo.
struct PluginInfo {
  int StructSize;
  DWORD Flags;
  const char* const* DiskMenuStrings;
  int* DiskMenuNumbers;
  int DiskMenuStringsNumber;
  const char* const* PluginMenuStrings;
  int PluginMenuStringsNumber;
  const char* const* PluginConfigStrings;
  int PluginConfigStringsNumber;
  const char* CommandPrefix;
  DWORD Reserved;
};

constexpr DWORD PF_DISABLEPANELS = 0x0002;

// Message flags: a warning's colours.
constexpr DWORD FMSG_WARNING = 0x0001;

// ---- Dialogs --------------------------------------------------------------

struct FarDialogItem {
  int Type;
  int X1, Y1, X2, Y2;
  int Focus;
  union {
    int Selected;
    const char* History;  // the host's other uses of this place
  };
  DWORD Flags;
  int DefaultButton;
  char Data[512];
};

constexpr int DI_TEXT = 0;
constexpr int DI_DOUBLEBOX = 3;
constexpr int DI_BUTTON = 7;
constexpr int DI_CHECKBOX = 8;
constexpr DWORD DIF_SEPARATOR = 0x10000;

// ---- Editor commands and their records ------------------------------------

constexpr int ECTL_GETSTRING = 0;
constexpr int ECTL_SETSTRING = 1;
constexpr int ECTL_GETINFO = 6;
constexpr int ECTL_SETPOSITION = 7;
constexpr int ECTL_REDRAW = 9;
constexpr int ECTL_TABTOREAL = 12;
constexpr int ECTL_REALTOTAB = 13;

// EditorInfo.CurState: the editor is locked (Ctrl+L) and refuses changes.
constexpr DWORD ECSTATE_LOCKED = 0x00000004;

// EditorInfo.Options: the cursor may stand beyond a line's end.
constexpr DWORD EOPT_CURSORBEYONDEOL = 0x00000040;
// EditorInfo.Options: Del and BackSpace delete a selected block.
constexpr DWORD EOPT_DELREMOVESBLOCKS = 0x4;
// EditorInfo.BlockType: no block, a stream block, a column block.
constexpr int BTYPE_NONE = 0;
constexpr int BTYPE_STREAM = 1;
constexpr int BTYPE_COLUMN = 2;

struct EditorInfo {
  int EditorID;
  const char* FileName;
  int WindowSizeX;
  int WindowSizeY;
  int TotalLines;
  int CurLine;
  int CurPos;
  int CurTabPos;
  int TopScreenLine;
  int LeftPos;
  int Overtype;
  int BlockType;
  int BlockStartLine;
  int AnsiMode;
  int TableNum;
  DWORD Options;
  int TabSize;
  int BookMarkCount;
  DWORD CurState;
  DWORD Reserved[6];
};

struct EditorGetString {
  int StringNumber;
  const char* StringText;
  const char* StringEOL;
  int StringLength;
  int SelStart;
  int SelEnd;
};

struct EditorSetString {
  int StringNumber;
  const char* StringText;
  const char* StringEOL;
  int StringLength;
};

struct EditorSetPosition {
  int CurLine;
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

// ---- Layout pins ----------------------------------------------------------

static_assert(sizeof(int) == 4 && sizeof(DWORD) == 4 && sizeof(BOOL) == 4);
static_assert(sizeof(WORD) == 2);

static_assert(sizeof(INPUT_RECORD) == 20);
static_assert(offsetof(INPUT_RECORD, Event) == 4);
static_assert(offsetof(KEY_EVENT_RECORD, bKeyDown) == 0);
static_assert(offsetof(KEY_EVENT_RECORD, wRepeatCount) == 4);
static_assert(offsetof(KEY_EVENT_RECORD, wVirtualKeyCode) == 6);
static_assert(offsetof(KEY_EVENT_RECORD, wVirtualScanCode) == 8);
static_assert(offsetof(KEY_EVENT_RECORD, uChar) == 10);
static_assert(offsetof(KEY_EVENT_RECORD, dwControlKeyState) == 12);

static_assert(sizeof(EditorSetPosition) == 24);
static_assert(sizeof(EditorConvertPos) == 12);
static_assert(offsetof(EditorConvertPos, DestPos) == 8);

#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(void*) == 4);

static_assert(sizeof(PluginStartupInfo) == 372);
static_assert(offsetof(PluginStartupInfo, ModuleName) == 4);
static_assert(offsetof(PluginStartupInfo, ModuleNumber) == 264);
static_assert(offsetof(PluginStartupInfo, RootKey) == 268);
static_assert(offsetof(PluginStartupInfo, Menu) == 272);
static_assert(offsetof(PluginStartupInfo, Dialog) == 276);
static_assert(offsetof(PluginStartupInfo, Message) == 280);
static_assert(offsetof(PluginStartupInfo, GetMsg) == 284);
static_assert(offsetof(PluginStartupInfo, Control) == 288);
static_assert(offsetof(PluginStartupInfo, SaveScreen) == 292);
static_assert(offsetof(PluginStartupInfo, RestoreScreen) == 296);
static_assert(offsetof(PluginStartupInfo, GetDirList) == 300);
static_assert(offsetof(PluginStartupInfo, GetPluginDirList) == 304);
static_assert(offsetof(PluginStartupInfo, FreeDirList) == 308);
static_assert(offsetof(PluginStartupInfo, Viewer) == 312);
static_assert(offsetof(PluginStartupInfo, Editor) == 316);
static_assert(offsetof(PluginStartupInfo, CmpName) == 320);
static_assert(offsetof(PluginStartupInfo, CharTable) == 324);
static_assert(offsetof(PluginStartupInfo, Text) == 328);
static_assert(offsetof(PluginStartupInfo, EditorControl) == 332);
static_assert(offsetof(PluginStartupInfo, FSF) == 336);
static_assert(offsetof(PluginStartupInfo, ShowHelp) == 340);
static_assert(offsetof(PluginStartupInfo, AdvControl) == 344);
static_assert(offsetof(PluginStartupInfo, InputBox) == 348);
static_assert(offsetof(PluginStartupInfo, DialogEx) == 352);
static_assert(offsetof(PluginStartupInfo, SendDlgMessage) == 356);
static_assert(offsetof(PluginStartupInfo, DefDlgProc) == 360);
static_assert(offsetof(PluginStartupInfo, Reserved) == 364);
static_assert(offsetof(PluginStartupInfo, ViewerControl) == 368);

static_assert(sizeof(PluginInfo) == 44);
static_assert(offsetof(PluginInfo, Flags) == 4);
static_assert(offsetof(PluginInfo, DiskMenuStrings) == 8);
static_assert(offsetof(PluginInfo, DiskMenuNumbers) == 12);
static_assert(offsetof(PluginInfo, DiskMenuStringsNumber) == 16);
static_assert(offsetof(PluginInfo, PluginMenuStrings) == 20);
static_assert(offsetof(PluginInfo, PluginMenuStringsNumber) == 24);
static_assert(offsetof(PluginInfo, PluginConfigStrings) == 28);
static_assert(offsetof(PluginInfo, PluginConfigStringsNumber) == 32);
static_assert(offsetof(PluginInfo, CommandPrefix) == 36);
static_assert(offsetof(PluginInfo, Reserved) == 40);

static_assert(sizeof(FarDialogItem) == 548);
static_assert(offsetof(FarDialogItem, X1) == 4);
static_assert(offsetof(FarDialogItem, Y1) == 8);
static_assert(offsetof(FarDialogItem, X2) == 12);
static_assert(offsetof(FarDialogItem, Y2) == 16);
static_assert(offsetof(FarDialogItem, Focus) == 20);
static_assert(offsetof(FarDialogItem, Selected) == 24);
static_assert(offsetof(FarDialogItem, Flags) == 28);
static_assert(offsetof(FarDialogItem, DefaultButton) == 32);
static_assert(offsetof(FarDialogItem, Data) == 36);

static_assert(sizeof(EditorInfo) == 100);
static_assert(offsetof(EditorInfo, CurLine) == 20);
static_assert(offsetof(EditorInfo, CurPos) == 24);
static_assert(offsetof(EditorInfo, CurTabPos) == 28);
static_assert(offsetof(EditorInfo, TabSize) == 64);

static_assert(sizeof(EditorGetString) == 24);
static_assert(offsetof(EditorGetString, StringText) == 4);
static_assert(offsetof(EditorGetString, StringEOL) == 8);
static_assert(offsetof(EditorGetString, StringLength) == 12);
static_assert(offsetof(EditorGetString, SelStart) == 16);
static_assert(offsetof(EditorGetString, SelEnd) == 20);

static_assert(sizeof(EditorSetString) == 16);
static_assert(offsetof(EditorSetString, StringText) == 4);
static_assert(offsetof(EditorSetString, StringEOL) == 8);
static_assert(offsetof(EditorSetString, StringLength) == 12);
#endif

// The module's four entry points, as the host calls them.
DENTARO_EXPORT void FARAPI SetStartupInfo(const PluginStartupInfo* Info) noexcept;
DENTARO_EXPORT void FARAPI GetPluginInfo(PluginInfo* Info) noexcept;
DENTARO_EXPORT int FARAPI Configure(int ItemNumber) noexcept;
DENTARO_EXPORT int FARAPI ProcessEditorInput(const INPUT_RECORD* Rec) noexcept;

// The entry points' types, for a host that looks them up by name.
using SetStartupInfoFunction = void(FARAPI*)(const PluginStartupInfo*);
using GetPluginInfoFunction = void(FARAPI*)(PluginInfo*);
using ConfigureFunction = int(FARAPI*)(int);
using ProcessEditorInputFunction = int(FARAPI*)(const INPUT_RECORD*);
