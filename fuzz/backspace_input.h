// What fuzz-backspace's subjects share: the set-up and the events an input
// describes, and the checks more than one subject is held to. Each subject
// makes its own host's records from them, by its host's rules.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"

namespace fuzz_backspace {

// ---- The set-up an input asks for --------------------------------------------

struct Setup {
  bool storedOn;
  bool viaDialog;
  int dialogSelected, dialogResult;
  bool scramble;
  int refusalKind;  // 0 none, 1 GETINFO, 2 GETSTRING, 3 REALTOTAB
  int refusalAfter;
  bool crLf;        // far2l: every line ends in CR LF
  bool locked;      // far2l: the editor refuses changes
};

// ---- Events -----------------------------------------------------------------

// One event as the input describes it; each subject makes its host's record
// of it, by its host's rules.
struct EventSpec {
  enum Kind {
    kPress,           // a BackSpace press as the host sends it
    kRelease,         // its release
    kPressWithFields, // a BackSpace press, its other fields from the input
    kAnother,         // another key (or BackSpace by chance)
    kPressBoth,       // a BackSpace press with both key and character 8
    kIdle,            // a key event with every field 0 (far2l's idle record)
    kRaw,             // a raw record
  } kind = kPress;
  std::uint16_t otherField = 0;  // kPressWithFields: the field that does not
                                 // mark BackSpace (1.70 and 3: the virtual
                                 // key; far2l: the character)
  std::uint32_t controlKeys = 0;
  std::uint16_t repeatCount = 1;
  std::uint8_t character = 0;    // kAnother
  bool keyDown = false;          // kAnother
  std::uint16_t virtualKey = 0;  // kAnother
  std::string raw;               // kRaw: the record's first bytes
  bool rawKeyEvent = false;      // kRaw: made a key event
  bool rawBackSpace = false;     // kRaw: given the host's BackSpace mark
};

// The largest record any subject takes raw (far2l's).
// Each subject's file asserts that its record fits.
constexpr std::size_t kRawBytes = 32;

// Kind byte: with bit 128, a raw record follows (kRawBytes bytes, each
// subject taking as many as its record holds; bit 1 then makes it a key
// event, bit 2 gives it the host's BackSpace mark: the 1.70 and interface-3
// character 8, far2l's virtual key 8); otherwise bit 64 first moves the
// cursor (two bytes: line, position) and bits 0-2 pick the kind:
//   0 a BackSpace press, 1 its release, 2 a press with its other fields
//   (a word for the field that does not mark BackSpace, a dword of control
//   keys, a word of repeat count), 3, 6 and 7 another key (a character byte,
//   a byte whose bit 0 is the key down, a word of virtual key, a dword of
//   control keys), 4 a press with both key and character 8, 5 the idle
//   record.
template <class Subject>
inline EventSpec ReadEvent(fuzz::Input& in, Subject& subject) {
  const std::uint8_t kind = in.Byte();
  EventSpec event;
  if (kind & 0x80) {
    event.kind = EventSpec::kRaw;
    event.raw = in.Bytes(kRawBytes);
    event.rawKeyEvent = kind & 1;
    event.rawBackSpace = kind & 2;
    return event;
  }
  if (kind & 0x40) {
    const auto& editor = subject.Model();
    const int line = in.Byte() % editor.LineCount();
    subject.SetCursor(line, in.Byte() % (editor.Line(line).size() + 9));
  }
  switch (kind & 7) {
    case 0: event.kind = EventSpec::kPress; break;
    case 1: event.kind = EventSpec::kRelease; break;
    case 2:
      event.kind = EventSpec::kPressWithFields;
      event.otherField = in.Word();
      event.controlKeys = in.Dword();
      event.repeatCount = in.Word();
      break;
    case 4: event.kind = EventSpec::kPressBoth; break;
    case 5: event.kind = EventSpec::kIdle; break;
    default:
      event.kind = EventSpec::kAnother;
      event.character = in.Byte();
      event.keyDown = in.Byte() & 1;
      event.virtualKey = in.Word();
      event.controlKeys = in.Dword();
      break;
  }
  return event;
}

// ---- Checks on the call log -------------------------------------------------

inline int IndexOf(const std::vector<std::string>& calls, const std::string& prefix) {
  for (std::size_t i = 0; i < calls.size(); ++i)
    if (calls[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
  return -1;
}

// The line set and the cursor move are one undo step.
inline void CheckUndoPair(const std::vector<std::string>& calls) {
  const int begin = IndexOf(calls, "UNDO BEGIN");
  const int set = IndexOf(calls, "SETSTRING ");
  const int move = IndexOf(calls, "SETPOSITION ");
  const int end = IndexOf(calls, "UNDO END");
  if (begin >= 0 && begin < set && set < move && move < end) return;
  for (const std::string& call : calls) std::fprintf(stderr, "  %s\n", call.c_str());
  fuzz::Fail("the line set and the cursor move are one undo step");
}

}  // namespace fuzz_backspace
