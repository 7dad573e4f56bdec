// The module-wide state: the only data that outlives a call of the host.
#pragma once

#include <cstdint>

#include "common/text_buffer.h"
#include "host/far.h"

namespace dentaro {

// The host's startup record as it was handed to SetStartupInfo. Services a
// short record did not reach stay null and are never called.
extern PluginStartupInfo HostInfo;

// The settings key below HKEY_CURRENT_USER: the host's RootKey followed by
// "\Dentaro". Empty until SetStartupInfo has built it (or could not).
extern ByteBuffer SettingsKeyPath;

// The one setting, a truth value: 0 off, any other value on.
extern std::int32_t CopySpaces;

// The configuration menu list handed to the host; it reads it after
// GetPluginInfo has returned, so it lives as long as the module.
extern const char* ConfigMenuStrings[1];

// Message numbers of the module's texts in its language files.
enum MessageNumber : int {
  MsgTitle = 0,
  MsgCopySpaces = 1,
  MsgOk = 2,
  MsgCancel = 3,
};

// The host's text for a message number; null when the host gives none.
const char* GetMessageText(int messageNumber);

}  // namespace dentaro
