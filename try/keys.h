// The keys the try-out editor reads from the terminal, and the console key
// events the host would build for them.
#pragma once

#include "host/far.h"

namespace dentaro_try {

enum class KeyName {
  Byte,  // a typed byte: `byte`; a control byte for Ctrl with a letter
  Enter, Tab, ShiftTab, BackSpace, Delete, Escape,
  Left, Right, Up, Down, Home, End, PageUp, PageDown, CtrlHome, CtrlEnd,
  Function,  // F`number`
  Resize,    // the terminal changed its size
  Closed,    // the terminal went away, or the program was told to stop
  Ignored,   // a key that means nothing here
};

struct Key {
  KeyName name;
  unsigned char byte = 0;  // for Byte
  int number = 0;          // for Function

  bool Is(KeyName other) const { return name == other; }
  bool IsFunction(int n) const { return name == KeyName::Function && number == n; }
};

// Whether the host would deliver a key event for this key at all.
bool IsConsoleKey(const Key& key);

// The console key event for a press (`down`) or a release of `key`: the
// character, the virtual key code of a US keyboard layout and the control key
// state, as the host hands them to ProcessEditorInput.
INPUT_RECORD ConsoleEvent(const Key& key, bool down);

}  // namespace dentaro_try
