# The cases run in a real host, one table for every subject: the interface-3
# packages in the 64- and 32-bit FAR Manager 3, the 1.70 package in the
# 32-bit FAR 3's loader for 1.7x plugins (far3_e2e.sh), and the far2l
# package in far2l (far2l_test.sh). Sourced by runner.sh's drivers; what
# differs between hosts (how a host starts, where the setting is stored, how
# the driver knows that every key was handled) is the driver's.
#
# edit_case NAME CURSOR SETTING KEYS BEFORE AFTER COL [LEFT-OUT...]
#   The host opens a file holding BEFORE (printf %b escapes) in its editor,
#   the cursor at CURSOR (LINE:CHARACTER, from 1); KEYS go in; then the
#   status line must show Col COL and the file, saved with F2, must hold
#   AFTER.
# panel_case NAME OPTIONS SETTING KEYS CHECKS [LEFT-OUT...]
#   The host starts in its panels with the extra switches OPTIONS; KEYS go
#   in, then CHECKS are made.
#
# SETTING: off or on is written into the profile's store before the start
# ("-" leaves the store as it is). KEYS, separated by ";": tmux key names;
# "?TEXT" waits until TEXT shows on the screen, "!TEXT" until it is gone.
# A key "@NAME" runs the driver's host_action_NAME PROFILE at that point.
# CHECKS, separated by ";": "layout" (the dialog on the screen lays out as
# the host's own dialogs: a margin inside the frame, buttons centred),
# "stored=V" (after the host quits, the store holds CopySpaces V),
# "restart=CASE" (the edit case CASE then passes in a new start of the host
# on the same profile, its SETTING not written), "prepare=NAME" (the
# driver's host_prepare_NAME PROFILE runs before the host starts) and
# "verify=NAME" (its host_verify_NAME PROFILE after the host has quit). LEFT-OUT: "HOST: WHY"
# leaves the case out there, HOST one of far3 (FAR Manager 3, whichever
# package), far170 (the 1.70 package in FAR 3), far2l, and unprivileged
# (a driver not run as root).

readme='if (ready) {\n        while (busy)\n                wait();\n                return;\n'
readme_once='if (ready) {\n        while (busy)\n                wait();\n        return;\n'
readme_twice='if (ready) {\n        while (busy)\n                wait();\nreturn;\n'
beyond_ansi="far170: the host's loader for 1.7x plugins passes lines through the ANSI code page; characters outside it come back as ?"
no_undo_group="far170: a 1.7x plugin has no command to group its change for undo; the host merges it into the edit just before on the same line, the user's or its own"
fixed_layout="far170: the 1.70 dialog keeps the layout it has always had, buttons at fixed columns"
no_config_topic="far170: a 1.7x help file has no Config topic, so Shift+F1 on the menu entry shows the plugin's Contents"
oem_files="far170: its Russian .lng and .hlf are in code page 866, as 1.7x plugins' are; the host reads them in the OEM code page, which is 437 under Wine's C.UTF-8 locale here"

#          name                         cursor setting keys
edit_case  readme-one-backspace         4:17   -  'BSpace' \
  "$readme" "$readme_once" 9
edit_case  readme-two-backspaces        4:17   -  'BSpace; BSpace' \
  "$readme" "$readme_twice" 1
edit_case  undo-after-two-outdents      4:17   -  'BSpace; BSpace; C-z' \
  "$readme" "$readme_once" 9
edit_case  tabs-copied-byte-for-byte    2:4    -  'BSpace' \
  '\t  \tif (x) {\n\t\t\tbar();\n' '\t  \tif (x) {\n\t  \tbar();\n' 17
edit_case  blank-line-setting-off       2:13   off 'BSpace' \
  '  \tx\n            \n' '  \tx\n\n' 9
edit_case  blank-line-setting-on        2:13   on  'BSpace' \
  '  \tx\n            \n' '  \tx\n  \t\n' 9
edit_case  cursor-inside-text           1:11   -  'BSpace' \
  '        while (busy)\n' '        wile (busy)\n' 10
edit_case  cursor-inside-indentation    2:5    -  'BSpace' \
  '    x\n        y\n' '    x\n       y\n' 4
edit_case  last-line-without-line-end   2:9    -  'BSpace' \
  '    x\n        y' '    x\n    y' 5
# The last line ends otherwise than the outdented one: far2l gives a line
# set with a null end the end of the file's last line.
edit_case  crlf-line-ends-kept          2:9    -  'BSpace' \
  '    x\r\n        y\r\n    z\n' '    x\r\n    y\r\n    z\n' 5
edit_case  lf-line-ends-kept            2:9    -  'BSpace' \
  '    x\n        y\n    z\r\n' '    x\n    y\n    z\r\n' 5
# UTF-8 with its byte order mark, so that FAR 3 opens it as UTF-8; U+1F600
# is a surrogate pair in FAR 3's UTF-16 lines, one unit in far2l's UTF-32.
edit_case  character-outside-the-bmp    2:9    -  'BSpace' \
  '\xef\xbb\xbf    \xf0\x9f\x98\x80 x\n        \xf0\x9f\x98\x80 y\n' \
  '\xef\xbb\xbf    \xf0\x9f\x98\x80 x\n    \xf0\x9f\x98\x80 y\n' 5 "$beyond_ansi"
# The user deletes the "r" with Del, the cursor stays on the line's first
# character and BackSpace outdents: one Ctrl+Z takes back the outdent alone.
edit_case  own-edit-apart-from-outdent  4:17   -  'DC; BSpace; C-z' \
  "$readme" 'if (ready) {\n        while (busy)\n                wait();\n                eturn;\n' 17 \
  "$no_undo_group"
# Two outdents of one column: without the undo pair around each, far2l
# merges the two line changes into one undo step.
edit_case  one-column-outdents-undone-one-at-a-time 3:3 - 'BSpace; BSpace; C-z' \
  'a\n b\n  c\n' 'a\n b\n c\n' 2 "$no_undo_group"
edit_case  locked-editor-left-alone     4:17   -  'C-l; BSpace' \
  "$readme" "$readme" 17

#          name                             options setting keys; checks
panel_case settings-dialog-sets-copyspaces  ''      off \
  'M-S-F9; ?Dentaro outdent; Enter; ?[ ] Fill blank lines with indentation; Space;
   ?[x] Fill blank lines with indentation; Enter; !Fill blank lines with indentation' \
  'stored=1; restart=blank-line-setting-on'
panel_case settings-dialog-layout           ''      -   \
  'M-S-F9; ?Dentaro outdent; Enter; ?Fill blank lines with indentation' 'layout' \
  "$fixed_layout"
# The same check on one of the host's own dialogs (F7, Make folder), which
# shows what it asks for.
panel_case host-dialog-layout               ''      -   'F7; ?Make folder' 'layout'
panel_case settings-dialog-help-english     ''      -   \
  'M-S-F9; ?Dentaro outdent; Enter; ?Fill blank lines with indentation; F1;
   ?Help - Dentaro outdent; ?Decides what a line of blanks receives' ''
panel_case settings-dialog-help-russian \
  '-set:Language.Main=Russian -set:Language.Help=Russian' - \
  'M-S-F9; ?Отступы Dentaro; Enter; ?Заполнять пустые строки отступом;
   ?{ Принять } [ Отмена ]; F1; ?Помощь - Отступы Dentaro; ?Определяет, что получает строка' '' \
  "$oem_files"
panel_case menu-entry-shift-f1-help         ''      -   \
  'M-S-F9; ?Dentaro outdent; S-F1; ?Help - Dentaro outdent' ''
panel_case menu-entry-shift-f1-settings-topic ''    -   \
  'M-S-F9; ?Dentaro outdent; S-F1; ?Help - Dentaro outdent; ?Decides what a line of blanks receives' \
  '' "$no_config_topic"

# ---- BackSpace with Ctrl or Alt ------------------------------------------------
# These keys go in as the key records a Windows console makes: to far2l as
# its win32-input-mode sequences (far2l_test.sh), to FAR 3 through its
# console's input (far3_e2e.sh, console_keys.c). The editor's own meaning
# of each must stand.
modifiers_unread="far170: a 1.70 plugin's BackSpace is any key whose character is 8, modifiers not read"

#          name                          cursor setting keys
# Ctrl+BackSpace deletes the word before the cursor: here the tabs.
edit_case  ctrl-backspace-is-the-editors 2:3    -  'C-BSpace' \
  '  x\n\t\tfoo bar\n' '  x\nfoo bar\n' 1
# Alt+BackSpace is the editor's undo: it takes back the typed q instead of
# outdenting the line that q now leads. Where undo leaves the cursor differs
# between FAR 3 builds, so Home puts it at a column every host agrees on.
edit_case  alt-backspace-is-the-editors  2:3    -  'q; Left; M-BSpace; Home' \
  '  x\n\t\tfoo\n' '  x\n\t\tfoo\n' 1 "$modifiers_unread"
# Shift+BackSpace is BackSpace: it outdents.
edit_case  shift-backspace-outdents      4:17   -  'S-BSpace' \
  "$readme" "$readme_once" 9

# ---- BackSpace's other meanings ---------------------------------------------
selection_unread="far170: a 1.70 plugin's rule leaves selections out of account: it outdents"

#          name                          cursor setting keys
# A block selected backwards to the line's first character: BackSpace
# deletes the block, as the editor's own BackSpace does with persistent
# blocks off and on.
edit_case  backspace-deletes-a-selection 2:11   -  'S-Left; S-Left; BSpace' \
  '    x\n        ab\n' '    x\n        \n' 9 "$selection_unread"
edit_case  backspace-deletes-a-persistent-selection 2:11 - 'S-Left; S-Left; BSpace' \
  '    x\n        ab\n' '    x\n        \n' 9 "$selection_unread"
case_options backspace-deletes-a-persistent-selection persistent-blocks
# With "Del removes blocks" off the editor's BackSpace leaves the block and
# deletes a character: there BackSpace outdents as ever.
edit_case  backspace-outdents-where-the-block-stays 2:11 - 'S-Left; S-Left; BSpace' \
  '    x\n        ab\n' '    x\n    ab\n' 5
case_options backspace-outdents-where-the-block-stays del-keeps-blocks
# With the cursor kept within a line's text, a line of blanks is given the
# reference line's indentation, so that the next character typed stands at
# the reference column.
edit_case  blank-line-without-cursor-beyond-end 2:13 off 'BSpace; z' \
  '  \tx\n            \n' '  \tx\n  \tz\n' 10
case_options blank-line-without-cursor-beyond-end no-cursor-beyond-eol
# The setting from the editor's plugin menu (F11), stored and in force at
# once and after a restart.
edit_case  editor-menu-opens-the-settings 2:13 off \
  'F11; ?Dentaro outdent; Enter; ?[ ] Fill blank lines with indentation; Space;
   ?[x] Fill blank lines with indentation; Enter; !Fill blank lines with indentation; BSpace' \
  '  \tx\n            \n' '  \tx\n  \t\n' 9 \
  "far170: a 1.70 plugin has no entry in the editor's plugin menu"
case_checks editor-menu-opens-the-settings 'stored=1; restart=blank-line-setting-on'

# FAR Manager 3 commits its settings store when a plugin frees it, and ends
# ("Oops", exit 99, the editor's text lost) when that commit fails on a full
# disk. With the profile's disk full, accepting a changed setting tells the
# user instead, the store keeps its value, FAR runs on and the editor keeps
# what was typed (saved with F2 once the disk has room again).
small_disk="unprivileged: the profile's small disk is a tmpfs, which only root mounts"
edit_case  full-disk-settings-told 1:1 off \
  'x; y; z; ?Col 4; @fill-profile-disk; F11; ?Dentaro outdent; Enter;
   ?[ ] Fill blank lines with indentation; Space; ?[x] Fill blank lines with indentation; Enter;
   ?The setting could not be stored; ?writing it to its store failed.; ?PluginsData;
   ?The disk is full.; Enter; !The setting could not be stored; @free-profile-disk' \
  'text\n' 'xyztext\n' 4 \
  "far170: the 1.70 package keeps its setting in the registry, outside the profile" \
  "far2l: far2l has no settings store of its own" "$small_disk"
case_checks full-disk-settings-told \
  'prepare=small-profile-disk; stored=0; verify=small-profile-disk'
# Accepted unchanged, the setting is not written at all: nothing to tell.
edit_case  full-disk-settings-unchanged  1:1    off \
  'x; y; z; ?Col 4; @fill-profile-disk; F11; ?Dentaro outdent; Enter;
   ?[ ] Fill blank lines with indentation; Enter; !Fill blank lines with indentation;
   @free-profile-disk' \
  'text\n' 'xyztext\n' 4 \
  "far170: the 1.70 package keeps its setting in the registry, outside the profile" \
  "far2l: far2l has no settings store of its own" "$small_disk"
case_checks full-disk-settings-unchanged \
  'prepare=small-profile-disk; stored=0; verify=small-profile-disk'

# ---- far2l's own --------------------------------------------------------------

#          name                          cursor setting keys
# Cyrillic, full-width characters and an emoji, saved byte for byte; the
# status line counts far2l's cells, two for each full-width character and
# for the emoji. FAR 3 reads a file without a byte order mark in its ANSI
# code page: its UTF-8 row is character-outside-the-bmp.
edit_case  utf8-text-byte-for-byte       3:13   -  \
  'BSpace; ?Col 5; End; ?Col 14; Home; Right; Right; Right; Right; ?Col 5; BSpace' \
  'привет {\n    漢字 {\n            テスト😀;\n' 'привет {\n    漢字 {\nテスト😀;\n' 1 \
  "far3: a UTF-8 file without a byte order mark opens in the ANSI code page"

# The settings file's path, whole: a "~" that the help format took for a
# link's start would hide the rest of the line.
far2l_help_path="far3: FAR Manager 3 keeps the setting in its own settings store"
panel_case menu-entry-help-shows-the-settings-file-english '' - \
  'M-S-F9; ?Dentaro outdent; S-F1; ?Help - Dentaro outdent; ?~/.config/far2l/plugins/dentaro.ini)' \
  '' "$far2l_help_path"
panel_case menu-entry-help-shows-the-settings-file-russian \
  '-set:Language.Main=Russian -set:Language.Help=Russian' - \
  'M-S-F9; ?Отступы Dentaro; S-F1; ?Помощь - Отступы Dentaro; ?~/.config/far2l/plugins/dentaro.ini)' \
  '' "$far2l_help_path"

# The settings file as users keep it: a link into their dotfiles is written
# through, and stays a link; a file made read-only is never written, and the
# user is told, the new value holding until the host ends. F10 closes the
# dialog at once in every far2l release (2.6.0 takes 10 s over Escape).
far3_store="far3: FAR Manager 3 keeps the setting in its own settings store"
panel_case settings-file-through-a-link ''   off \
  'M-S-F9; ?Dentaro outdent; Enter; ?[ ] Fill blank lines with indentation; Space;
   ?[x] Fill blank lines with indentation; Enter; !Fill blank lines with indentation' \
  'prepare=linked-store; stored=1; verify=linked-store' "$far3_store"
panel_case settings-file-read-only       ''   off \
  'M-S-F9; ?Dentaro outdent; Enter; ?[ ] Fill blank lines with indentation; Space;
   ?[x] Fill blank lines with indentation; Enter; ?The setting could not be stored;
   ?.config/plugins/dentaro.ini; ?You have no permission to write there.; Enter;
   !The setting could not be stored; M-S-F9; ?Dentaro outdent; Enter;
   ?[x] Fill blank lines with indentation; F10; !Fill blank lines with indentation' \
  'prepare=read-only-store; stored=0; verify=read-only-store' "$far3_store"

# Files beside the settings file are the user's, whatever their names: a
# backup named like a temporary of it, and what looks like a save's
# leftover, are still there byte for byte after the dialog stores the
# setting. The hooks are the far2l profile's, so they live with the case.
host_prepare_backup-beside-store() {
  cp "$1/.config/plugins/dentaro.ini" "$1/.config/plugins/.dentaro.ini.backup"
  printf 'mine\n' >"$1/.config/plugins/.dentaro.ini.saving-Ab3xYz"
}
host_verify_backup-beside-store() {
  local plugins=$1/.config/plugins
  [ "$(cat "$plugins/.dentaro.ini.backup" 2>&1)" = $'[Dentaro]\nCopySpaces=0' ] &&
    [ "$(cat "$plugins/.dentaro.ini.saving-Ab3xYz" 2>&1)" = mine ] || {
    echo "the files beside the settings file changed: $(ls -A "$plugins")" >&2
    return 1
  }
}
panel_case settings-file-beside-a-backup ''   off \
  'M-S-F9; ?Dentaro outdent; Enter; ?[ ] Fill blank lines with indentation; Space;
   ?[x] Fill blank lines with indentation; Enter; !Fill blank lines with indentation' \
  'prepare=backup-beside-store; stored=1; verify=backup-beside-store' "$far3_store"
# The warning names the file and says why in the user's language.
panel_case settings-file-read-only-russian \
  '-set:Language.Main=Russian -set:Language.Help=Russian' off \
  'M-S-F9; ?Отступы Dentaro; Enter; ?[ ] Заполнять пустые строки отступом; Space;
   ?[x] Заполнять пустые строки отступом; Enter; ?Настройку не удалось сохранить;
   ?.config/plugins/dentaro.ini; ?У вас нет прав на запись туда.; Enter;
   !Настройку не удалось сохранить' \
  'prepare=read-only-store; stored=0; verify=read-only-store' "$far3_store"
panel_case settings-file-a-folder        ''   off \
  'M-S-F9; ?Dentaro outdent; Enter; ?[ ] Fill blank lines with indentation; Space;
   ?[x] Fill blank lines with indentation; Enter; ?The setting could not be stored;
   ?.config/plugins/dentaro.ini; ?A folder stands at that path.; Enter;
   !The setting could not be stored' \
  'prepare=folder-store; verify=folder-store' "$far3_store"
