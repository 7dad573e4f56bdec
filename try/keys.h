// The keys the try-out editor reads from the terminal, and the console key
// events the host would build for them.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "abi/far170.h"

namespace dentaro_try {

enum class KeyName {
  Byte,  // a typed byte: `byte`; a control byte for Ctrl with a letter
  Enter, Tab, ShiftTab, BackSpace, AltBackSpace, Delete, Escape,
  Left, Right, Up, Down, Home, End, PageUp, PageDown, CtrlHome, CtrlEnd,
  CtrlLeft, CtrlRight,
  Redo,      // Ctrl+Shift+Z, where the terminal tells it from Ctrl+Z
  Function,  // F`number`, with `shift` or `alt`
  Paste,     // a bracketed paste: its bytes in `text`
  Resize,    // the terminal changed its size
  Closed,    // the terminal went away, or the program was told to stop
  Ignored,   // nothing to act on (the end of a paste that never began)
  Unknown,   // a key or sequence that means nothing here: named in `text`
};

struct Key {
  Key(KeyName name = KeyName::Ignored, unsigned char byte = 0, int number = 0)
      : name(name), byte(byte), number(number) {}
  Key(KeyName name, std::string text) : name(name), text(std::move(text)) {}

  KeyName name;
  unsigned char byte = 0;  // for Byte
  int number = 0;          // for Function
  bool shift = false;      // for Function
  bool alt = false;        // for Function
  std::string text;        // for Paste and Unknown
  int unmapped = 0;        // for Paste: characters the code page lacks, each put in as '?'

  bool Is(KeyName other) const { return name == other; }
  // F`n` without Shift or Alt.
  bool IsFunction(int n) const {
    return name == KeyName::Function && number == n && !shift && !alt;
  }
};

// The key's name as the help and the status line give it, e.g. "Shift+F7",
// "Ctrl+K", "x".
std::string KeyLabel(const Key& key);

// The name of the key a terminal sends as the escape sequence `sequence`
// (from its Esc on), e.g. "Ins", "Ctrl+Del", "Alt+Shift+F9", in the forms
// of xterm, rxvt and the CSI u keyboard protocol; "" when it is none of
// those.
std::string SequenceName(std::string_view sequence);

// Whether the host would deliver a key event for this key at all.
bool IsConsoleKey(const Key& key);

// The console key event for a press (`down`) or a release of `key`: the
// character, the virtual key code of a US keyboard layout and the control key
// state, as the host hands them to ProcessEditorInput.
INPUT_RECORD ConsoleEvent(const Key& key, bool down);

}  // namespace dentaro_try
