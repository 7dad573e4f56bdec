#!/usr/bin/env bash
# Writes the seed inputs of the fuzz targets into fuzz/corpus/<target>/; the
# layouts are described at the top of each fuzz_*.cpp. Run again after a
# layout changes.
set -euo pipefail
cd "$(dirname "$0")"

seed() {  # seed TARGET NAME BYTES (printf escapes)
  mkdir -p "$1"
  printf "$3" > "$1/$2"
}
u16() { printf '\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)); }
u32() { printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) \
               $(($1 >> 16 & 255)) $(($1 >> 24 & 255)); }
text() { printf '%s' "$(u16 ${#1})$1"; }  # a length and the bytes (no escapes)

# ---- fuzz-backspace: set-up, refusals, tab size, cursor, dialog, events,
# document (each module gets it; far2l reads bytes of 128 or more as units
# beyond ASCII)
t=fuzz-backspace
# Two presses on `return`, tab size 8, CopySpaces off.
seed $t lead "\x00\x00\x0a$(u16 3)\x10\x01$(u32 0)$(u32 0)\x00if (ready) {\n        while (busy)\n                wait();\n                return;"
# A line of blanks with CopySpaces stored on.
seed $t blank-copy "\x01\x00\x0a$(u16 1)\x08\x00$(u32 0)$(u32 0)\x00    text\n        "
# CopySpaces set on through the dialog, tab size 4, tabs below spaces.
seed $t dialog "\x06\x00\x06$(u16 1)\x02\x00$(u32 1)\x00  a\n\t\tb"
# GETSTRING refused after one answer; a release, another key, a raw record.
# The raw record: a key event, down, repeated once, key 8, character 8.
raw="\x01\x00\x00\x00\x01\x00\x00\x00\x01\x00\x08\x00\x00\x00\x08\x00\x00\x00\x00\x00"
seed $t refused "\x20\x01\x0a$(u16 2)\x04\x03$(u32 0)$(u32 0)\x1f\x01\x03a\x01$(u16 0)$(u32 0)\x83${raw}x\n   \n    y"
# Zero bytes, the byte 160 and a cursor beyond the end; old texts scrambled.
seed $t bytes "\x08\x00\x0a$(u16 2)\x0c\x02$(u32 0)$(u32 0)\x00\xa0 x\n\t\x00\n  \t  "
# A line of blanks with CopySpaces set on through the dialog; far2l's lines
# end in CR LF.
seed $t blank-dialog-crlf "\x46\x00\x0a$(u16 1)\x08\x00$(u32 1)\x00    text\n        \nend"
# Bytes of 128 or more above: far2l's full-width text and an emoji; a
# release, the idle record, a press with key and character 8, Ctrl+BackSpace.
seed $t wide "\x00\x00\x0a$(u16 2)\x04\x03$(u32 0)$(u32 0)\x0c\x01\x05\x04\x02$(u16 0)$(u32 8)$(u16 1)\x82\x83\n  \x84 x\n    \x85y"
# far2l's editor locked; then GETSTRING refused after one answer, the press
# on a lead below a line of blanks.
seed $t locked "\x80\x00\x0a$(u16 1)\x04\x00$(u32 0)$(u32 0)\x00x\n    y"
seed $t refused-below-blanks "\x20\x01\x0a$(u16 2)\x04\x00$(u32 0)$(u32 0)\x00x\n   \n    y"

# ---- fuzz-settings: stored value, flag before, dialog answer, messages
t=fuzz-settings
messages="$(text 'Dentaro outdent')$(text 'Fill blank lines with indentation')$(text OK)$(text Cancel)"
seed $t one-accepted "\x03$(u32 0)$(u16 1)1$(u32 3)$(u32 1)\x40$messages"
seed $t long-binary "\x01$(u32 -1)$(u32 3)$(u16 65)1$(printf '\\x00%.0s' {1..64})$(u32 4)$(u32 0)\x4f$messages"
seed $t no-value-scribbled "\x04$(u32 5)$(u32 -1)$(u32 0)\x32$(text 'Title')$(u16 5)a\x00bcd$(text '')"
seed $t one-nul-long-text "\x03$(u32 0)$(u16 2)1\x00$(u32 3)$(u32 0)\x10$(u16 600)$(printf 'x%.0s' {1..600})"

# ---- fuzz-registry: calls, each an operation byte (call, handle) and its
# arguments; a name text is a length byte and the bytes (odd lengths are
# taken as they are, even ones mapped to a small alphabet)
t=fuzz-registry
# Open a key, store CopySpaces, read it back in another spelling, ask its size.
seed $t save-and-read "\x00\x0fPlugins\\\\Dentaro\x0a\x0bCopySpaces_$(u32 1)\x011\x0c\x0bCOPYSPACES_\x0e\x0bcopyspaces_\x00\x0e\x0bcopyspaces_\x03"
# Paths the registry refuses: leading, doubled and trailing backslashes, a
# control character, no path at all; then the default value of the root.
seed $t bad-paths "\x00\x03\\\\ab\x00\x05a\\\\\\\\bc\x00\x03ab\\\\\x00\x03a\x01b\x00\xff\x02\xff$(u32 3)\x02\x00\xff\x04\xff"
# A handle closed and used again, HKEY_CURRENT_USER closed and still open.
seed $t closed-handle "\x00\x01a\x0f\x01x\x0a\x01v$(u32 4)\x00\x07\x01x\x04\x01v"
