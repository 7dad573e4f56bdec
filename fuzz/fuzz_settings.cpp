// fuzz-settings: random stored values through start-up (SetStartupInfo reads
// the setting) and random dialog answers and message texts through
// Configure. The module's flag is observed the way the host sees it: as the
// check box's Selected when the dialog is seeded.
//
// Input layout (numbers little-endian; a short input reads as zeros):
//   0      bits: 1 a value is stored (else there is none), 2 its type is
//          REG_SZ (else the next four bytes), 4 the dialog scribbles over
//          every item's text before it closes
//   1-4    the flag before start-up, as accepted in the dialog
//   then   the value's type (unless bit 2), length (two bytes, mod 301) and
//          bytes
//   then   the dialog's closing item (four bytes), its check box (four),
//          a byte whose low four bits make messages null and whose high bits
//          give their count (mod 5), and per message a length (two bytes,
//          mod 1001) and bytes
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "abi/registry.h"
#include "standin/editor/editor.h"
#include "standin/far170/host.h"
#include "standin/far170/loaded_module.h"

namespace {

using fuzz::Check;

constexpr char kRootKey[] = "Software\\Dentaro Fuzz";
constexpr char kSettingsKey[] = "Software\\Dentaro Fuzz\\Dentaro";
constexpr std::size_t kReadLimit = 64;  // bytes the module reads of the value
constexpr int kItemCount = 5;
constexpr int kDataSize = sizeof(FarDialogItem{}.Data);

standin_far170::LoadedModule* module = nullptr;
std::string registryFile;

struct Stored {
  DWORD type;
  std::string bytes;
  bool operator==(const Stored&) const = default;
};

void Write(const Stored& value) {
  HKEY key = nullptr;
  Check(RegCreateKeyA(HKEY_CURRENT_USER, kSettingsKey, &key) == ERROR_SUCCESS,
        "the settings key opens");
  Check(RegSetValueExA(key, "CopySpaces", 0, value.type,
                       reinterpret_cast<const BYTE*>(value.bytes.data()),
                       static_cast<DWORD>(value.bytes.size())) == ERROR_SUCCESS,
        "the value is stored");
  RegCloseKey(key);
}

std::optional<Stored> Read() {
  HKEY key = nullptr;
  Check(RegCreateKeyA(HKEY_CURRENT_USER, kSettingsKey, &key) == ERROR_SUCCESS,
        "the settings key opens");
  Stored value{};
  DWORD size = 0;
  std::optional<Stored> found;
  if (RegQueryValueExA(key, "CopySpaces", nullptr, &value.type, nullptr, &size) ==
      ERROR_SUCCESS) {
    value.bytes.resize(size);
    Check(RegQueryValueExA(key, "CopySpaces", nullptr, &value.type,
                           reinterpret_cast<BYTE*>(value.bytes.data()),
                           &size) == ERROR_SUCCESS,
          "the value reads back");
    value.bytes.resize(size);
    found = value;
  }
  RegCloseKey(key);
  return found;
}

// The module's flag: the check box's Selected when the dialog opens. The
// dialog is cancelled, which changes nothing.
int Flag(standin_far170::Host& host) {
  int seeded = 0;
  host.SetDialogRunner([&](const standin_far170::DialogCall& call, FarDialogItem*) {
    seeded = call.items[1].Selected;
    return 4;
  });
  Check(module->Configure(0) == 0, "a cancelled dialog returns 0");
  return seeded;
}

// Closes the dialog with item 3 and the check box at `selected`.
void Accept(standin_far170::Host& host, int selected) {
  host.SetDialogRunner([=](const standin_far170::DialogCall&, FarDialogItem* items) {
    items[1].Selected = selected;
    return 3;
  });
  Check(module->Configure(0) == 1, "an accepted dialog returns 1");
}

// Whether stored bytes mean on: only the text "1", up to the first NUL.
bool OnText(const std::string& bytes) { return bytes.substr(0, bytes.find('\0')) == "1"; }

// What an item's text is to hold for a message: the host's text up to its
// first NUL, cut to leave room for the NUL after it; nothing for null.
std::string ItemText(const std::vector<std::string>& messages, std::uint8_t nulls,
                     int messageNumber) {
  if (messageNumber >= static_cast<int>(messages.size())) return "";
  if (nulls & (1 << messageNumber)) return "";
  const std::string& text = messages[messageNumber];
  return text.substr(0, std::min<std::size_t>(text.find('\0'), kDataSize - 1));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  registryFile = fuzz::UseOwnRegistryFile();
  module = new standin_far170::LoadedModule();
  if (!module->IsLoaded()) fuzz::Fail(module->Error().c_str());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  const std::uint8_t bits = in.Byte();
  const int prior = in.Int();
  std::optional<Stored> value;
  if (bits & 1) {
    const DWORD type = (bits & 2) ? REG_SZ : in.Dword();
    const std::size_t length = in.Word() % 301;
    value = Stored{type, in.Bytes(length)};
  }

  standin::Editor editor;
  standin_far170::Host host(editor);
  const PluginStartupInfo info = host.StartupInfo(kRootKey, module->Path());

  // ---- Start-up judges the stored bytes --------------------------------------
  module->SetStartupInfo(&info);
  Accept(host, prior);
  Check(Flag(host) == prior, "an accepted check box becomes the flag");
  if (value)
    Write(*value);
  else
    std::remove(registryFile.c_str());  // no key, no value
  module->SetStartupInfo(&info);

  const Stored zero{REG_SZ, "0"};
  if (!value || value->bytes.size() > kReadLimit) {
    // Missing or too long: replaced by "0", the flag as it was.
    Check(Flag(host) == prior, "an unreadable value leaves the flag");
    Check(Read() == zero, "an unreadable value is replaced by \"0\"");
  } else {
    Check(Flag(host) == (OnText(value->bytes) ? -1 : 0), "only the text \"1\" is on");
    Check(Read() == value, "a readable value is left as it is");
  }
  Check(host.Problems().empty(), "the host saw no misuse at start-up");

  // ---- The dialog ------------------------------------------------------------
  const int result = in.Int();
  const int selected = in.Int();
  const std::uint8_t nulls = in.Byte();
  std::vector<std::string> messages((nulls >> 4) % 5);
  for (std::string& message : messages) message = in.Bytes(in.Word() % 1001);
  host.SetMessages(messages);
  for (int n = 0; n < 4; ++n)
    if (nulls & (1 << n)) host.SetNullMessage(n);

  const int flagBefore = Flag(host);
  const std::optional<Stored> storedBefore = Read();
  const bool scribble = bits & 4;
  host.SetDialogRunner([=](const standin_far170::DialogCall&, FarDialogItem* items) {
    items[1].Selected = selected;
    if (scribble)
      for (int i = 0; i < kItemCount; ++i) std::memset(items[i].Data, 0xFF, kDataSize);
    return result;
  });
  const std::size_t dialogs = host.DialogCalls().size();
  const int returned = module->Configure(0);

  Check(host.DialogCalls().size() == dialogs + 1, "one dialog is shown");
  const std::vector<FarDialogItem>& items = host.DialogCalls().back().items;
  Check(items.size() == kItemCount, "the dialog has five items");
  static constexpr int kMessageOf[kItemCount] = {0, 1, -1, 2, 3};
  for (int i = 0; i < kItemCount; ++i) {
    const char* text = items[i].Data;
    const void* nul = std::memchr(text, '\0', kDataSize);
    Check(nul != nullptr, "every item's text ends in a NUL");
    const std::string shown(text, static_cast<const char*>(nul) - text);
    const std::string wanted = kMessageOf[i] < 0 ? "" : ItemText(messages, nulls, kMessageOf[i]);
    Check(shown == wanted, "an item holds its message, cut to 511 bytes");
  }
  Check(items[1].Selected == flagBefore, "the check box is seeded with the flag");
  Check(returned == (result == 3 ? 1 : 0), "Configure returns 1 exactly for item 3");
  if (result == 3) {
    Check(Flag(host) == selected, "an accepted check box becomes the flag");
    // Written only where the stored value, one the module reads, means
    // otherwise.
    const bool meansIt = storedBefore && storedBefore->bytes.size() <= kReadLimit &&
                         (OnText(storedBefore->bytes) == (selected != 0));
    Check(Read() == (meansIt ? storedBefore : Stored{REG_SZ, selected != 0 ? "1" : "0"}),
          "an accepted check box is stored as one byte where it changes the stored value");
  } else {
    Check(Flag(host) == flagBefore, "a dialog not accepted leaves the flag");
    Check(Read() == storedBefore, "a dialog not accepted stores nothing");
  }
  Check(host.Problems().empty(), "the host saw no misuse in the dialog");
  return 0;
}
