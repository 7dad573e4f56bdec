/* Types exact key records into the console of a running program: the
 * real-host tests' way to give FAR Manager 3 under Wine keys that a terminal
 * cannot send as they are (Ctrl+BackSpace, Alt+BackSpace, Shift+BackSpace).
 *
 *   console_keys [--with TEXT] PROGRAM KEY...
 *
 * PROGRAM  a process id, or the name of a program's file (e.g. Far.exe): the
 *          first process of that name found, with --with the first whose
 *          command line holds TEXT (e.g. its profile folder; read from the
 *          process's parameters, so only from a process of the tool's own
 *          bitness)
 * KEY      BSpace, C-BSpace, M-BSpace or S-BSpace: each a press and a release
 *          of virtual key 8 (VK_BACK), scan code 14, with the character and
 *          control state a Windows console gives that key, and for the
 *          last three, around them, the press and release of the Ctrl, Alt
 *          or Shift key itself, as a keyboard makes them; or
 *          VK,SCAN,CHAR,STATE (decimal or 0x hex) for any other key
 *
 * It attaches to PROGRAM's console and writes all the records into its
 * input in one WriteConsoleInputW call before it returns, so that a key the
 * console gets another way afterwards is read after them. It must run under
 * the Wine prefix (the wineserver) of PROGRAM. Exit status 0 when every
 * record was written, 1 when not, 2 on a bad command line. */
#include <windows.h>
#include <winternl.h>
#include <tlhelp32.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

enum { kMaxKeys = 64, kMaxRecordsPerKey = 4 };

typedef struct {
  const char *name;
  WCHAR character;
  DWORD state;
  WORD modifierKey, modifierScan;  /* the key held with BackSpace; 0: none */
} NamedKey;

static const NamedKey kKeys[] = {
    {"BSpace", 8, 0, 0, 0},
    {"C-BSpace", 127, LEFT_CTRL_PRESSED, VK_CONTROL, 0x1d},
    {"M-BSpace", 8, LEFT_ALT_PRESSED, VK_MENU, 0x38},
    {"S-BSpace", 8, SHIFT_PRESSED, VK_SHIFT, 0x2a},
};

static KEY_EVENT_RECORD KeyRecord(WORD vk, WORD scan, WCHAR character, DWORD state, BOOL down) {
  KEY_EVENT_RECORD key;
  memset(&key, 0, sizeof key);
  key.bKeyDown = down;
  key.wRepeatCount = 1;
  key.wVirtualKeyCode = vk;
  key.wVirtualScanCode = scan;
  key.uChar.UnicodeChar = character;
  key.dwControlKeyState = state;
  return key;
}

/* Fills the records of KEY into RECORDS (room for kMaxRecordsPerKey) and
 * returns how many; 0 when KEY is neither a name of kKeys nor four
 * numbers. */
static DWORD ParseKey(const char *key, INPUT_RECORD *records) {
  long vk = VK_BACK, scan = 14, character = -1, state = 0;
  WORD modifierKey = 0, modifierScan = 0;
  DWORD count = 0, i;
  for (i = 0; i < sizeof kKeys / sizeof kKeys[0]; ++i) {
    if (strcmp(key, kKeys[i].name) == 0) {
      character = kKeys[i].character;
      state = kKeys[i].state;
      modifierKey = kKeys[i].modifierKey;
      modifierScan = kKeys[i].modifierScan;
    }
  }
  if (character < 0) {
    char rest;
    if (sscanf(key, "%li,%li,%li,%li%c", &vk, &scan, &character, &state, &rest) != 4) return 0;
  }
  if (modifierKey != 0)
    records[count++].Event.KeyEvent = KeyRecord(modifierKey, modifierScan, 0, (DWORD)state, TRUE);
  records[count++].Event.KeyEvent =
      KeyRecord((WORD)vk, (WORD)scan, (WCHAR)character, (DWORD)state, TRUE);
  records[count++].Event.KeyEvent =
      KeyRecord((WORD)vk, (WORD)scan, (WCHAR)character, (DWORD)state, FALSE);
  /* Released, the modifier no longer shows in the state. */
  if (modifierKey != 0)
    records[count++].Event.KeyEvent = KeyRecord(modifierKey, modifierScan, 0, 0, FALSE);
  for (i = 0; i < count; ++i) records[i].EventType = KEY_EVENT;
  return count;
}

/* Whether the command line of process ID holds TEXT. */
static BOOL CommandLineHolds(DWORD id, const WCHAR *text) {
  PROCESS_BASIC_INFORMATION basic;
  PEB peb;
  RTL_USER_PROCESS_PARAMETERS parameters;
  /* A command line's length is 16-bit, in bytes: at most 32767 characters. */
  static WCHAR line[32768];
  BOOL holds = FALSE;
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, id);
  if (process == NULL) return FALSE;
  if (NtQueryInformationProcess(process, ProcessBasicInformation, &basic, sizeof basic, NULL) == 0 &&
      ReadProcessMemory(process, basic.PebBaseAddress, &peb, sizeof peb, NULL) &&
      ReadProcessMemory(process, peb.ProcessParameters, &parameters, sizeof parameters, NULL) &&
      ReadProcessMemory(process, parameters.CommandLine.Buffer, line,
                        parameters.CommandLine.Length, NULL)) {
    line[parameters.CommandLine.Length / sizeof(WCHAR)] = 0;
    holds = wcsstr(line, text) != NULL;
  }
  CloseHandle(process);
  return holds;
}

/* The id of the first process whose file is NAME (in any case) and whose
 * command line holds TEXT (any, when TEXT is null); 0 if none. */
static DWORD FindProcess(const char *name, const char *text) {
  WCHAR wideName[MAX_PATH], wideText[4096];
  PROCESSENTRY32W entry;
  DWORD id = 0;
  HANDLE all;
  if (!MultiByteToWideChar(CP_UTF8, 0, name, -1, wideName, MAX_PATH) ||
      (text != NULL && !MultiByteToWideChar(CP_UTF8, 0, text, -1, wideText, 4096)))
    return 0;
  all = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (all == INVALID_HANDLE_VALUE) return 0;
  memset(&entry, 0, sizeof entry);
  entry.dwSize = sizeof entry;
  if (Process32FirstW(all, &entry)) {
    do {
      if (_wcsicmp(entry.szExeFile, wideName) == 0 &&
          (text == NULL || CommandLineHolds(entry.th32ProcessID, wideText)))
        id = entry.th32ProcessID;
    } while (id == 0 && Process32NextW(all, &entry));
  }
  CloseHandle(all);
  return id;
}

/* Writes COUNT records into the input of the console of process ID. */
static BOOL WriteToConsoleOf(DWORD id, const INPUT_RECORD *records, DWORD count) {
  DWORD written = 0;
  HANDLE input;
  BOOL ok;
  /* A process has one console at a time: ours, if Wine gave us one, is left first. */
  FreeConsole();
  if (!AttachConsole(id)) {
    fprintf(stderr, "console_keys: cannot attach to the console of process %lu (error %lu)\n",
            (unsigned long)id, (unsigned long)GetLastError());
    return FALSE;
  }
  /* CONIN$ is the attached console's input, whatever our standard input is. */
  input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      NULL, OPEN_EXISTING, 0, NULL);
  ok = input != INVALID_HANDLE_VALUE && WriteConsoleInputW(input, records, count, &written) &&
       written == count;
  if (!ok)
    fprintf(stderr, "console_keys: wrote %lu of %lu records (error %lu)\n", (unsigned long)written,
            (unsigned long)count, (unsigned long)GetLastError());
  if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
  FreeConsole();
  return ok;
}

int main(int argc, char **argv) {
  INPUT_RECORD records[kMaxRecordsPerKey * kMaxKeys];
  const char *text = NULL, *program;
  DWORD count = 0, id;
  char *end;
  int first = 1, i;
  if (argc > 2 && strcmp(argv[1], "--with") == 0) {
    text = argv[2];
    first = 3;
  }
  if (argc - first < 2 || argc - first - 1 > kMaxKeys) {
    fprintf(stderr, "usage: console_keys [--with TEXT] PID|PROGRAM.exe KEY...\n"
                    "KEY: BSpace C-BSpace M-BSpace S-BSpace VK,SCAN,CHAR,STATE (at most %d)\n",
            kMaxKeys);
    return 2;
  }
  program = argv[first];
  for (i = first + 1; i < argc; ++i) {
    const DWORD written = ParseKey(argv[i], records + count);
    if (written == 0) {
      fprintf(stderr, "console_keys: no key %s\n", argv[i]);
      return 2;
    }
    count += written;
  }
  id = strtoul(program, &end, 10);
  if (*end != 0) id = FindProcess(program, text);
  if (id == 0) {
    fprintf(stderr, "console_keys: no process %s%s%s\n", program, text ? " with " : "",
            text ? text : "");
    return 1;
  }
  return WriteToConsoleOf(id, records, count) ? 0 : 1;
}
