/*
 * Translates between three views of a key: the escape sequence a terminal sends, the editor's Key,
 * and the console record the module is offered. SequenceName splits a sequence into introducer,
 * numbers and final byte, then joins a modifier prefix to a name from one of the small lookup
 * functions. ConsoleEvent serves the host side and finds the virtual key and control state of a
 * typed byte through CapOf. KeyLabel gives the text to show for a Key. No call leaves state behind
 * for the next, and a sequence that cannot be read gives an empty string rather than an error.
 */
#include "try/keys.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "standin/far170/host.h"

namespace dentaro_try {
namespace {

// Virtual key codes and control key states of the console.
constexpr WORD kVkBack = 0x08, kVkTab = 0x09, kVkReturn = 0x0D, kVkEscape = 0x1B,
               kVkSpace = 0x20, kVkPrior = 0x21, kVkNext = 0x22, kVkEnd = 0x23,
               kVkHome = 0x24, kVkLeft = 0x25, kVkUp = 0x26, kVkRight = 0x27,
               kVkDown = 0x28, kVkDelete = 0x2E, kVkF1 = 0x70;
// Bits of one control key state, or-ed together: Ctrl+Home carries 0x0100 | 0x0008 = 0x0108.
constexpr DWORD kLeftAlt = 0x0002, kLeftCtrl = 0x0008, kShift = 0x0010, kEnhanced = 0x0100;

struct KeyCap {
  // Zero when no key types the byte; ConsoleEvent still sends the byte as the character.
  WORD virtualKey;
  DWORD state;
};

// The key of a US layout that types `byte`, and whether Shift is held.
KeyCap CapOf(unsigned char byte) {
  // A letter's virtual key code is its capital's ASCII code, so 'x' and 'X' both give 'X' and
  // differ in Shift alone.
  if (byte >= 'a' && byte <= 'z') return {static_cast<WORD>(byte - 'a' + 'A'), 0};
  if (byte >= 'A' && byte <= 'Z') return {byte, kShift};
  if (byte >= '0' && byte <= '9') return {byte, 0};
  if (byte == ' ') return {kVkSpace, 0};
  // Ctrl with a letter arrives as the letter's place in the alphabet: 11 gives 'A' + 10, the 'K'
  // key.
  if (byte >= 1 && byte <= 26) return {static_cast<WORD>('A' + byte - 1), kLeftCtrl};
  // Zero has to be settled before the strchr below, which would match the string's closing zero
  // and give '0' + 10, no digit at all.
  if (byte == 0) return {kVkSpace, kLeftCtrl};
  // Punctuation: the unshifted and the shifted character of each key.
  static const struct {
    char plain, shifted;
    WORD virtualKey;
  } kPunctuation[] = {
      {';', ':', 0xBA}, {'=', '+', 0xBB}, {',', '<', 0xBC}, {'-', '_', 0xBD},
      {'.', '>', 0xBE}, {'/', '?', 0xBF}, {'`', '~', 0xC0}, {'[', '{', 0xDB},
      {'\\', '|', 0xDC}, {']', '}', 0xDD}, {'\'', '"', 0xDE},
  };
  for (const auto& key : kPunctuation) {
    if (byte == static_cast<unsigned char>(key.plain)) return {key.virtualKey, 0};
    if (byte == static_cast<unsigned char>(key.shifted)) return {key.virtualKey, kShift};
  }
  static const char kShiftedDigits[] = ")!@#$%^&*(";  // over 0 to 9
  // The place in the string is the digit: '%' stands at index 5 and gives the '5' key with Shift.
  if (const char* digit = std::strchr(kShiftedDigits, byte); digit != nullptr)
    return {static_cast<WORD>('0' + (digit - kShiftedDigits)), kShift};
  return {0, 0};  // a byte no key of the layout types
}

// The modifiers of an xterm modifier parameter (1 + Shift 1, Alt 2, Ctrl 4,
// Meta 8), as a name's prefix in the host's order.
std::string ModifiersOf(int parameter) {
  // The parameter is one more than the bits: 1 means no modifier, and 6 leaves bits 4 and 1,
  // "Ctrl+Shift+".
  const int bits = parameter - 1;
  std::string prefix;
  if (bits & 4) prefix += "Ctrl+";
  if (bits & 2 || bits & 8) prefix += "Alt+";
  if (bits & 1) prefix += "Shift+";
  return prefix;
}

// The key of "Esc [ number ~" (rxvt's finals too), or "".
std::string TildeKey(int number) {
  switch (number) {
    case 1: case 7: return "Home";
    case 2: return "Ins";
    case 3: return "Del";
    case 4: case 8: return "End";
    case 5: return "PgUp";
    case 6: return "PgDn";
    default: break;
  }
  // The numbering skips 16 and 22, so the name comes from the place in the table: 17 stands at
  // index 5 and is F6.
  static const int kFunctions[] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24};
  for (int n = 0; n < 12; ++n)
    if (kFunctions[n] == number) return "F" + std::to_string(n + 1);
  return "";
}

// The key of a final letter ("Esc [ 1 ; 5 A", "Esc O P"), or "".
std::string LetterKey(char letter) {
  switch (letter) {
    case 'A': return "Up";
    case 'B': return "Down";
    case 'C': return "Right";
    case 'D': return "Left";
    case 'E': return "Clear";
    case 'F': return "End";
    case 'H': return "Home";
    case 'P': return "F1";
    case 'Q': return "F2";
    case 'R': return "F3";
    case 'S': return "F4";
    default: return "";
  }
}

// The key of a character code of the CSI u protocol, or "".
std::string CharacterKey(int code) {
  switch (code) {
    case 9: return "Tab";
    case 13: return "Enter";
    case 27: return "Esc";
    case 127: return "BackSpace";
    case ' ': return "Space";
    default: break;
  }
  // Letters are named by their capital, so code 97 gives "A" whether or not the prefix has Shift.
  if (code > ' ' && code < 127) return std::string(1, static_cast<char>(std::toupper(code)));
  return "";
}

}  // namespace

std::string SequenceName(std::string_view sequence) {
  // Esc, an introducer and a final byte are the least that can be named; the test also keeps
  // size() - 3 below from wrapping round.
  if (sequence.size() < 3 || sequence[0] != '\033') return "";
  const char introducer = sequence[1];
  const char final = sequence.back();
  std::string_view body = sequence.substr(2, sequence.size() - 3);
  if (introducer == 'O') {
    // SS3: a letter, with xterm's modifier before it at times.
    const int modifier = body.size() == 1 && body[0] >= '2' && body[0] <= '9' ? body[0] - '0' : 1;
    // "Esc O 5 P" is "Ctrl+F1". A body of "1", or of several characters, leaves the modifier at 1
    // and is refused here.
    if (!body.empty() && modifier == 1) return "";
    const std::string key = LetterKey(final);
    return key.empty() ? "" : ModifiersOf(modifier) + key;
  }
  if (introducer != '[') return "";
  // The numbers between '[' and the final byte, split at ';'.
  std::vector<int> numbers;
  // The <= lets the loop see the empty field after a last ';', so "5;" is refused. A wholly empty
  // body passes once and adds no number.
  for (std::size_t start = 0; start <= body.size();) {
    const std::size_t end = std::min(body.find(';', start), body.size());
    const std::string_view digits = body.substr(start, end - start);
    // No more than six digits, so that std::stoi below cannot overflow and throw.
    if (digits.empty() || digits.size() > 6 ||
        digits.find_first_not_of("0123456789") != std::string_view::npos) {
      if (!body.empty()) return "";
    } else {
      numbers.push_back(std::stoi(std::string(digits)));
    }
    start = end + 1;
  }
  // Numbers left out count as 1, so "Esc [ A" reads as "Esc [ 1 ; 1 A".
  const int first = numbers.empty() ? 1 : numbers[0];
  const int modifier = numbers.size() >= 2 ? numbers[1] : 1;
  // Sixteen is all four modifier bits, 15, plus 1.
  if (numbers.size() > 3 || modifier < 1 || modifier > 16) return "";
  std::string key;
  std::string prefix = ModifiersOf(modifier);
  switch (final) {
    case '~':
      // xterm's modifyOtherKeys: Esc [ 27 ; modifier ; code ~
      if (first == 27 && numbers.size() == 3) key = CharacterKey(numbers[2]);
      else if (numbers.size() <= 2) key = TildeKey(first);
      break;
    case '^': case '$': case '@':
      // rxvt: the final byte is the modifier.
      if (numbers.size() == 1) {
        key = TildeKey(first);
        // Replaces the prefix made from the parameter, which a lone number does not have: "Esc [ 3
        // ^" becomes "Ctrl+Del".
        prefix = final == '^' ? "Ctrl+" : final == '$' ? "Shift+" : "Ctrl+Shift+";
      }
      break;
    case 'u':
      if (numbers.size() <= 2) key = CharacterKey(first);
      break;
    default:
      // "Esc [ 1 ; 2 P" is "Shift+F1"; with another first number the key stays unnamed.
      if (first == 1 && numbers.size() <= 2) key = LetterKey(final);
      break;
  }
  return key.empty() ? "" : prefix + key;
}

// The names refused here are the ones for which ConsoleEvent has just an empty event, so a new
// KeyName has to be settled in both.
bool IsConsoleKey(const Key& key) {
  // A paste is text, not keys: it goes to the document as it stands.
  return key.name != KeyName::Resize && key.name != KeyName::Closed &&
         key.name != KeyName::Ignored && key.name != KeyName::Unknown &&
         key.name != KeyName::Paste;
}

std::string KeyLabel(const Key& key) {
  switch (key.name) {
    case KeyName::Byte:
      if (key.byte >= 1 && key.byte <= 26) return std::string("Ctrl+") + char('A' + key.byte - 1);
      if (key.byte == 0) return "Ctrl+Space";
      // What is left below 32 is 27 to 31: 27 gives '@' + 27, "Ctrl+[".
      if (key.byte < 32) return "Ctrl+" + std::string(1, char('@' + key.byte));
      return std::string(1, static_cast<char>(key.byte));
    case KeyName::Function:
      return std::string(key.shift ? "Shift+" : "") + (key.alt ? "Alt+" : "") + "F" +
             std::to_string(key.number);
    case KeyName::Unknown: return key.text;
    case KeyName::Enter: return "Enter";
    case KeyName::Tab: return "Tab";
    case KeyName::ShiftTab: return "Shift+Tab";
    case KeyName::Escape: return "Esc";
    case KeyName::AltBackSpace: return "Alt+BackSpace";
    default: return "This key";
  }
}

INPUT_RECORD ConsoleEvent(const Key& key, bool down) {
  // Press and release differ in `down` alone, so a release carries the same codes as its press.
  auto event = [down](char character, WORD virtualKey, DWORD state = 0) {
    return standin_far170::KeyEvent(character, down, virtualKey, state);
  };
  switch (key.name) {
    case KeyName::Byte: {
      const KeyCap cap = CapOf(key.byte);
      return event(static_cast<char>(key.byte), cap.virtualKey, cap.state);
    }
    case KeyName::Enter: return event('\r', kVkReturn);
    case KeyName::Tab: return event('\t', kVkTab);
    case KeyName::ShiftTab: return event('\t', kVkTab, kShift);
    case KeyName::BackSpace: return event('\b', kVkBack);
    case KeyName::AltBackSpace: return event('\b', kVkBack, kLeftAlt);
    case KeyName::Escape: return event('\x1b', kVkEscape);
    // Keys that type nothing have character 0. The enhanced bit tells the separate cursor keys
    // from those of the numeric keypad, which share their virtual keys.
    case KeyName::Delete: return event(0, kVkDelete, kEnhanced);
    case KeyName::Left: return event(0, kVkLeft, kEnhanced);
    case KeyName::Right: return event(0, kVkRight, kEnhanced);
    case KeyName::Up: return event(0, kVkUp, kEnhanced);
    case KeyName::Down: return event(0, kVkDown, kEnhanced);
    case KeyName::Home: return event(0, kVkHome, kEnhanced);
    case KeyName::End: return event(0, kVkEnd, kEnhanced);
    case KeyName::PageUp: return event(0, kVkPrior, kEnhanced);
    case KeyName::PageDown: return event(0, kVkNext, kEnhanced);
    case KeyName::CtrlHome: return event(0, kVkHome, kEnhanced | kLeftCtrl);
    case KeyName::CtrlEnd: return event(0, kVkEnd, kEnhanced | kLeftCtrl);
    case KeyName::CtrlLeft: return event(0, kVkLeft, kEnhanced | kLeftCtrl);
    case KeyName::CtrlRight: return event(0, kVkRight, kEnhanced | kLeftCtrl);
    case KeyName::Redo: return event('\x1a', 'Z', kLeftCtrl | kShift);
    case KeyName::Function:
      // The codes run on from F1, so F9 is 0x70 + 8 = 0x78; the number must be at least 1.
      return event(0, static_cast<WORD>(kVkF1 + key.number - 1),
                   (key.shift ? kShift : 0) | (key.alt ? kLeftAlt : 0));
    case KeyName::Paste:
    case KeyName::Resize:
    case KeyName::Closed:
    case KeyName::Ignored:
    case KeyName::Unknown:
      break;
  }
  return event(0, 0);
}

}  // namespace dentaro_try
