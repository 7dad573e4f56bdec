// The four Windows registry functions the 1.70 module calls, in their
// byte-string forms: the system's own on Windows; on Linux, declared here
// with the same names, signatures and result codes, and provided by the
// stand-in registry library (standin/registry/), which keeps keys and values
// in an SQLite database. Beyond the system's codes the stand-in gives
// ERROR_ACCESS_DENIED for a path that is not a regular file (a folder, a pipe,
// a device, a link to nothing) and ERROR_BADDB for a file that is not its
// database; neither is ever written.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else

#include <cstdint>

#define STANDIN_REGISTRY_API extern "C" __attribute__((visibility("default")))

using HKEY = struct StandinRegistryKey*;
using LONG = std::int32_t;
using BYTE = std::uint8_t;
using DWORD = std::uint32_t;

// The only root key there is.
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000001u)))

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;

constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_ACCESS_DENIED = 5;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_OUTOFMEMORY = 14;
constexpr LONG ERROR_INVALID_PARAMETER = 87;
constexpr LONG ERROR_BAD_PATHNAME = 161;
constexpr LONG ERROR_MORE_DATA = 234;
constexpr LONG ERROR_BADDB = 1009;
constexpr LONG ERROR_KEY_DELETED = 1018;

// None of these functions throws: they are called from code built without
// exceptions, so every failure comes back as a result code.

// Opens the key SubKey below Key, creating it and any missing keys on its
// path; an empty SubKey opens Key itself. *Result receives a new handle, to be
// closed with RegCloseKey; on failure *Result is left as it was.
STANDIN_REGISTRY_API LONG RegCreateKeyA(HKEY Key, const char* SubKey,
                                        HKEY* Result) noexcept;
// Reads the value ValueName (null: the default value) of Key: its type into
// *Type, its bytes into Data and their number into *DataSize.
STANDIN_REGISTRY_API LONG RegQueryValueExA(HKEY Key, const char* ValueName,
                                           DWORD* Reserved, DWORD* Type,
                                           BYTE* Data, DWORD* DataSize) noexcept;
// Stores exactly DataSize bytes of Data with Type as the value ValueName of Key.
STANDIN_REGISTRY_API LONG RegSetValueExA(HKEY Key, const char* ValueName,
                                         DWORD Reserved, DWORD Type,
                                         const BYTE* Data, DWORD DataSize) noexcept;
STANDIN_REGISTRY_API LONG RegCloseKey(HKEY Key) noexcept;

#endif  // _WIN32
