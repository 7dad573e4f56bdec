/*
 * Keeps the one setting as a registry value and puts registry error codes into words. The
 * constructor opens or creates the key, Read and Write work on that handle, and the destructor
 * closes it. A failed open leaves the handle null and its code in openError_.
 */
#include "far170/settings.h"

#include "core/stored_setting.h"

#ifndef _WIN32
#include <cstdio>
#endif

namespace dentaro_far170 {
namespace {

constexpr char kValueName[] = "CopySpaces";

}  // namespace

SettingsKey::SettingsKey(const char* keyPath) {
  // An empty path means there is no key of ours; opening "" would reach
  // HKEY_CURRENT_USER itself.
  if (keyPath == nullptr || keyPath[0] == '\0') return;
  const LONG result = RegCreateKeyA(HKEY_CURRENT_USER, keyPath, &key_);
  if (result != 0) {
    key_ = nullptr;
    openError_ = static_cast<int>(result);
  }
}

SettingsKey::~SettingsKey() {
  if (key_ != nullptr) RegCloseKey(key_);
}

bool SettingsKey::Read(std::int32_t& flag) {
  // The type is not looked at: any value is judged by its bytes.
  BYTE data[64];
  DWORD size = sizeof data;
  DWORD type = 0;
  // A missing value, or one longer than the 64 bytes, fails the query and leaves `flag` as it was.
  if (RegQueryValueExA(key_, kValueName, nullptr, &type, data, &size) != 0) return false;
  if (size > sizeof data) size = sizeof data;
  // "1" with or without a NUL gives -1; "10" gives 0.
  flag = dentaro::StoredTextIsOn(data, size) ? -1 : 0;
  return true;
}

int SettingsKey::Write(bool on) {
  const BYTE byte = on ? '1' : '0';
  return static_cast<int>(RegSetValueExA(key_, kValueName, 0, REG_SZ, &byte, 1));
}

const char* RegistryErrorText(int error, char* text, int size) {
  if (error <= 0 || size <= 1) return nullptr;
#ifdef _WIN32
  wchar_t words[512];
  DWORD length = FormatMessageW(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK,
      nullptr, static_cast<DWORD>(error), 0, words, sizeof words / sizeof *words, nullptr);
  // The system's text can end in blanks or line breaks, which would show in a message.
  while (length > 0 && (words[length - 1] == L' ' || words[length - 1] == L'\r' ||
                        words[length - 1] == L'\n'))
    --length;
  if (length == 0) return nullptr;
  // Given an explicit length, the call adds no NUL, so one byte is held back for it; text that
  // does not fit yields null.
  const int written = WideCharToMultiByte(CP_OEMCP, 0, words, static_cast<int>(length), text,
                                          size - 1, nullptr, nullptr);
  if (written <= 0) return nullptr;
  text[written] = '\0';
#else
  // "Registry error N.", cut to fit.
  std::snprintf(text, static_cast<std::size_t>(size), "Registry error %d.", error);
#endif
  return text;
}

}  // namespace dentaro_far170
