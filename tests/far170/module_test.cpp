// SetStartupInfo and GetPluginInfo: what the module takes from the host's
// record and what it announces.
#include <cstring>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "tests/language_texts.h"
#include "tests/far170/module_fixture.h"

namespace {

// StructSize is the record's real size: 44 on 32-bit Windows, larger where
// pointers are 8 bytes, so that a host reads the fields filled past byte 44.
TEST_F(ModuleTest, GetPluginInfoWritesItsFourFieldsOnly) {
  Start();
  PluginInfo info;
  std::memset(&info, 0xA5, sizeof info);
  info.StructSize = 12345;
  info.Flags = 0xFFFF;
  PluginInfo before = info;

  module_->GetPluginInfo(&info);

  EXPECT_EQ(info.StructSize, static_cast<int>(sizeof(PluginInfo)));
  EXPECT_GT(info.StructSize,
            static_cast<int>(offsetof(PluginInfo, PluginConfigStringsNumber)));
  EXPECT_EQ(info.Flags, PF_DISABLEPANELS);
  ASSERT_EQ(info.PluginConfigStringsNumber, 1);
  EXPECT_EQ(info.PluginConfigStrings[0], language_texts::kEnglish[0]);
  // Every other byte as the host put it.
  before.StructSize = info.StructSize;
  before.Flags = info.Flags;
  before.PluginConfigStrings = info.PluginConfigStrings;
  before.PluginConfigStringsNumber = info.PluginConfigStringsNumber;
  EXPECT_EQ(std::memcmp(&info, &before, sizeof info), 0);
}

TEST_F(ModuleTest, TheMenuListStaysInPlaceAndFollowsTheHostsText) {
  Start();
  PluginInfo first{};
  module_->GetPluginInfo(&first);
  const char* const* list = first.PluginConfigStrings;

  host_.SetMessages({"Renamed"});
  PluginInfo second{};
  module_->GetPluginInfo(&second);
  EXPECT_EQ(second.PluginConfigStrings, list);
  EXPECT_STREQ(list[0], "Renamed");

  host_.SetNullMessage(0);  // without the host's text, the module's name
  PluginInfo third{};
  module_->GetPluginInfo(&third);
  EXPECT_EQ(third.PluginConfigStrings, list);
  EXPECT_EQ(third.PluginConfigStringsNumber, 1);
  EXPECT_STREQ(list[0], "Dentaro");
  EXPECT_EQ(host_.Problems(), std::vector<std::string>{});
}

// ---- The settings key path ------------------------------------------------

TEST_F(ModuleTest, TheSettingsKeyLiesBelowTheRootKey) {
  Start();
  ASSERT_TRUE(StoredCopySpaces().has_value());
  EXPECT_FALSE(testing_registry::Read(RootKey(), "CopySpaces").has_value());
}

TEST_F(ModuleTest, WithoutARootKeyNothingIsStored) {
  for (const char* rootKey : {static_cast<const char*>(nullptr), ""}) {
    SCOPED_TRACE(rootKey == nullptr ? "null RootKey" : "empty RootKey");
    StartWithRootKey(rootKey);
    // "\Dentaro" names no key: nothing lands in HKEY_CURRENT_USER's own
    // "Dentaro", and the setting stays off.
    EXPECT_FALSE(testing_registry::Read("Dentaro", "CopySpaces").has_value());
  }
}

TEST_F(ModuleTest, ASecondStartUpUsesTheNewRootKeyOnly) {
  StartWithCopySpaces(true);
  const std::string otherRoot = RootKey() + " Other";
  StartWithRootKey(otherRoot.c_str());

  const auto stored = testing_registry::Read(otherRoot + "\\Dentaro", "CopySpaces");
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->bytes.substr(0, 1), "0");
  EXPECT_FALSE(testing_registry::Read(SettingsKey() + "\\" + otherRoot, "CopySpaces"));

  // The missing value was stored as "0" but the flag kept its value: a blank
  // line still takes the indentation.
  Edit({"  a", "    "}, 1, 4);
  EXPECT_EQ(PressBackSpace(), 1);
  EXPECT_EQ(editor_.Line(1), "  ");
}

// ---- A startup record shorter than the module's ---------------------------

// Memory whose end is followed by a page that cannot be read, so a read past
// a record placed at that end faults.
class GuardedMemory {
 public:
  GuardedMemory() {
#ifdef _WIN32
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    page_ = system.dwPageSize;
    base_ = static_cast<char*>(
        VirtualAlloc(nullptr, 2 * page_, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    DWORD old;
    VirtualProtect(base_ + page_, page_, PAGE_NOACCESS, &old);
#else
    page_ = sysconf(_SC_PAGESIZE);
    base_ = static_cast<char*>(mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE,
                                    MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    mprotect(base_ + page_, page_, PROT_NONE);
#endif
  }
  ~GuardedMemory() {
#ifdef _WIN32
    VirtualFree(base_, 0, MEM_RELEASE);
#else
    munmap(base_, 2 * page_);
#endif
  }
  // `size` bytes that end where the unreadable page begins.
  char* End(std::size_t size) { return base_ + page_ - size; }

 private:
  std::size_t page_;
  char* base_;
};

struct ShortRecordCase {
  const char* name;
  int size;
  bool reachesGetMsg;  // and Message, before it
};

// Every record that ends before EditorControl, the last service used.
const ShortRecordCase kShortRecords[] = {
    {"only its size", sizeof(int), false},
    {"up to ModuleNumber", offsetof(PluginStartupInfo, RootKey), false},
    // A size that ends inside a pointer: the part of it is never used.
    {"into RootKey", offsetof(PluginStartupInfo, RootKey) + 2, false},
    {"into Dialog", offsetof(PluginStartupInfo, Dialog) + 3, false},
    {"up to Dialog", offsetof(PluginStartupInfo, Message), false},
    {"up to GetMsg", offsetof(PluginStartupInfo, Control), true},
    {"all but EditorControl", offsetof(PluginStartupInfo, EditorControl), true},
};

// A record too short to reach every service used is not used: every key is
// the editor's and the dialog is never shown. Where it reaches the message
// services, the user is told why at the first BackSpace and whenever the
// dialog is asked for, as in every binding.
TEST_F(ModuleTest, AShortRecordIsReadNoFurtherThanItsSize) {
  GuardedMemory memory;
  for (const ShortRecordCase& c : kShortRecords) {
    SCOPED_TRACE(c.name);
    PluginStartupInfo full = host_.StartupInfo(RootKey().c_str(), module_->Path());
    full.StructSize = c.size;
    char* record = memory.End(c.size);
    std::memcpy(record, &full, c.size);
    host_.ClearMessageCalls();
    module_->SetStartupInfo(reinterpret_cast<const PluginStartupInfo*>(record));

    PluginInfo info{};
    module_->GetPluginInfo(&info);
    EXPECT_STREQ(info.PluginConfigStrings[0],
                 c.reachesGetMsg ? language_texts::kEnglish[0].c_str() : "Dentaro");

    // No service is called through a null pointer.
    Edit({"a", "  b"}, 1, 2);
    EXPECT_EQ(PressBackSpace(), 0);
    EXPECT_EQ(PressBackSpace(), 0);
    EXPECT_EQ(editor_.Line(1), "  b");
    EXPECT_EQ(host_.CallLog(), std::vector<std::string>{});
    const std::size_t dialogs = host_.DialogCalls().size();
    EXPECT_EQ(module_->Configure(0), 0);
    EXPECT_EQ(host_.DialogCalls().size(), dialogs);
    const std::vector<std::string> told{language_texts::kEnglish[0],
                                        language_texts::kEnglish[8],
                                        language_texts::kEnglish[2]};
    const std::size_t tellings = c.reachesGetMsg ? 2 : 0;  // one press, one dialog
    ASSERT_EQ(host_.MessageCalls().size(), tellings);
    for (const auto& call : host_.MessageCalls()) EXPECT_EQ(call.items, told);
  }
  // A whole record is used again.
  host_.ClearMessageCalls();
  Start();
  Edit({"a", "  b"}, 1, 2);
  EXPECT_EQ(PressBackSpace(), 1);
  EXPECT_EQ(host_.MessageCalls().size(), 0u);
}

// ---- Loading and unloading ------------------------------------------------

// Bytes the process has allocated and not freed.
std::size_t AllocatedBytes() {
#ifdef _WIN32
  std::size_t busy = 0;
  HANDLE heaps[64];
  const DWORD count = GetProcessHeaps(64, heaps);
  for (DWORD i = 0; i < count && i < 64; ++i) {
    PROCESS_HEAP_ENTRY entry{};
    HeapLock(heaps[i]);
    while (HeapWalk(heaps[i], &entry))
      if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) busy += entry.cbData;
    HeapUnlock(heaps[i]);
  }
  return busy;
#else
  return mallinfo2().uordblks;
#endif
}

// One full life of the module: loaded, started, asked, unloaded.
void LoadStartAndUnload(standin_far170::Host& host, const std::string& rootKey) {
  standin_far170::LoadedModule module;
  ASSERT_TRUE(module.IsLoaded());
  const PluginStartupInfo info = host.StartupInfo(rootKey.c_str());
  module.SetStartupInfo(&info);
  PluginInfo plugin{};
  module.GetPluginInfo(&plugin);
}

TEST_F(ModuleTest, ManyLoadsAndUnloadsLeaveNoMemoryBehind) {
  module_.reset();  // else each load below only counts up the loaded one
  for (int i = 0; i < 50; ++i) LoadStartAndUnload(host_, RootKey());
  const std::size_t before = AllocatedBytes();
  for (int i = 0; i < 1000; ++i) LoadStartAndUnload(host_, RootKey());
  const std::size_t after = AllocatedBytes();
  // A key path left behind at each unload would be some 40 KB by now.
  EXPECT_LT(after, before + 8 * 1024) << "before " << before << ", after " << after;
}

}  // namespace
