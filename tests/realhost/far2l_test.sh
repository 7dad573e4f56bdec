#!/usr/bin/env bash
# The far2l module in the real far2l, end to end: far2l runs under tmux with
# a fresh profile for each case and the built plugin folder as its personal
# plugins folder; keys go in through tmux, the screen is waited on, and the
# file far2l saves is compared byte for byte.
# far2l comes from scripts/far2l.sh ($DENTARO_FAR2L, or the cache built from
# ../shared/far2l); without one the test is skipped (exit 77).
# Usage: far2l_test.sh PLUGIN_FOLDER [CASE...]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
plugin_folder=$(cd "${1:?usage: far2l_test.sh PLUGIN_FOLDER [CASE...]}" && pwd) || exit 1
shift
. "$here/lib-screen.sh"

if ! far2l=$("$here/../../scripts/far2l.sh"); then
  echo "SKIP: no far2l to run the plugin in (set DENTARO_FAR2L to a far2l binary)" >&2
  exit 77
fi
command -v tmux >/dev/null || { echo "SKIP: tmux is missing" >&2; exit 77; }

work=$(mktemp -d "${TMPDIR:-/tmp}/far2l-realhost-XXXXXX")
sessions=()
cleanup() {
  for s in "${sessions[@]}"; do screen_stop "$s"; done
  rm -rf "$work"
}
trap cleanup EXIT
# A test stopped from outside (a timeout) still ends its sessions.
trap 'exit 143' TERM INT
# far2l's panels show the folder it starts in: this one.
cd "$work"

# The plugin as a user installs it: its folder holds the module and its
# text files, nothing else.
plugins=$work/plugins
mkdir -p "$plugins/Dentaro/plug"
cp "$plugin_folder"/dentaro.far-plug-wide "$plugin_folder"/*.lng "$plugin_folder"/*.hlf \
   "$plugins/Dentaro/plug/" || exit 1

# ---- Helpers ------------------------------------------------------------------

session=""   # the case's tmux session
profile=""   # the case's far2l profile (-u)

# A fresh profile for case $1, with far2l's first-start questions answered.
new_profile() {
  profile=$work/$1/profile
  mkdir -p "$profile/.config/settings"
  printf '[Upgrade]\nUpgradedOn=0x0\n' >"$profile/.config/settings/config.ini"
}

# Stores the setting as the dialog does, before far2l starts.
store_copy_spaces() {
  mkdir -p "$profile/.config/plugins"
  printf '[Dentaro]\nCopySpaces=%s\n' "$1" >"$profile/.config/plugins/dentaro.ini"
}

# Starts far2l in the current profile: far2l ARGS...
start_far2l() {
  session=f2l-rh-$$-$((${#sessions[@]} + 1))
  sessions+=("$session")
  screen_start "$session" env LANG=C.UTF-8 "$far2l" --tty --nodetect --mortal -u "$profile" \
    "-set:System.PersonalPluginsPath=$plugins" "$@"
}

# Opens FILE at LINE and character POS (both from 1) and waits for the
# status line to show column COL.
edit_at() {
  local file=$1 line=$2 pos=$3 col=$4
  start_far2l "-e$line:$pos" "$file"
  screen_wait "$session" "Line +$line/[0-9]+ +Col $col( |$)" 10 ||
    screen_fail "the editor did not open at line $line, column $col"
}

# Waits for the status line's column.
col_is() {
  screen_wait "$session" "Col $1( |$)" || screen_fail "the column is not $1"
}

# F2, then waits until the status line no longer marks the file changed.
save() {
  screen_keys "$session" F2
  screen_wait_gone "$session" '^[^ ].* \* +T[0-9]+ ' || screen_fail "F2 did not save"
}

# The file holds exactly the bytes printf makes of FORMAT.
bytes_are() {
  local file=$1 expected
  expected=$(printf "$2" | od -An -c)
  local actual
  actual=$(od -An -c <"$file")
  [ "$actual" = "$expected" ] && return 0
  echo "FAIL: $file holds" >&2
  od -c "$file" >&2
  echo "expected" >&2
  printf "$2" | od -c >&2
  return 1
}

# A key as far2l's win32-input-mode sequences state it: virtual key 8,
# scan code 14, character 8, pressed and then released, with the control
# state $1 (8 left Ctrl, 2 left Alt). A terminal's own Ctrl+BackSpace is
# often indistinguishable from BackSpace; this says exactly which key it is.
backspace_with() {
  screen_keys "$session" -l $'\e'"[8;14;8;1;$1;1_"$'\e'"[8;14;8;0;$1;1_"
}

# Starts far2l in the panels (far2l ARGS...), opens the plugins'
# configuration menu (Alt+Shift+F9) and waits for the entry $entry.
open_config_menu() {
  start_far2l "$@"
  # The key bar, in any language: 1Help 2UserMn 3View ...
  screen_wait "$session" '^1[^ ]+ +2[^ ]+ +3' 10 || screen_fail "the panels did not show" ||
    return 1
  screen_keys "$session" M-S-F9
  screen_wait "$session" "$entry" || screen_fail "no menu entry $entry"
}

readme='if (ready) {\n        while (busy)\n                wait();\n'

# ---- Cases ----------------------------------------------------------------------

case_readme_example() {
  new_profile readme
  printf "$readme                return;\n" >"$work/readme.c"
  edit_at "$work/readme.c" 4 17 17 || return 1
  screen_keys "$session" BSpace
  col_is 9 && save || return 1
  bytes_are "$work/readme.c" "$readme        return;\n" || return 1
  screen_keys "$session" BSpace
  col_is 1 && save || return 1
  bytes_are "$work/readme.c" "${readme}return;\n"
}

case_one_undo_takes_back_one_outdent() {
  new_profile undo
  printf "$readme                return;\n" >"$work/undo.c"
  edit_at "$work/undo.c" 4 17 17 || return 1
  screen_keys "$session" BSpace
  col_is 9 || return 1
  screen_keys "$session" BSpace
  col_is 1 || return 1
  screen_keys "$session" C-z
  col_is 9 && save || return 1
  bytes_are "$work/undo.c" "$readme        return;\n"
}

# Two outdents of one column each: without the undo pair around each, far2l
# merges the two line changes into one undo step.
case_one_column_outdents_are_undone_one_at_a_time() {
  new_profile one-column
  printf 'a\n b\n  c\n' >"$work/one-column.c"
  edit_at "$work/one-column.c" 3 3 3 || return 1
  screen_keys "$session" BSpace
  col_is 2 || return 1
  screen_keys "$session" BSpace
  col_is 1 || return 1
  screen_keys "$session" C-z
  col_is 2 && save || return 1
  bytes_are "$work/one-column.c" 'a\n b\n c\n'
}

case_tabs_are_copied_byte_for_byte() {
  new_profile tabs
  printf ' \tif (x) {\n\t\t\tfoo();\n' >"$work/tabs.c"
  edit_at "$work/tabs.c" 2 4 25 || return 1
  screen_keys "$session" BSpace
  col_is 9 && save || return 1
  bytes_are "$work/tabs.c" ' \tif (x) {\n \tfoo();\n'
}

case_blank_line_is_emptied_with_the_setting_off() {
  new_profile blank-off
  printf '    text\n        \nend\n' >"$work/blank-off.c"
  edit_at "$work/blank-off.c" 2 9 9 || return 1
  screen_keys "$session" BSpace
  col_is 5 && save || return 1
  bytes_are "$work/blank-off.c" '    text\n\nend\n'
}

case_blank_line_takes_the_indentation_with_the_setting_on() {
  new_profile blank-on
  store_copy_spaces 1
  printf '\t  text\n\t\t\t\n' >"$work/blank-on.c"
  edit_at "$work/blank-on.c" 2 4 25 || return 1
  screen_keys "$session" BSpace
  col_is 11 && save || return 1
  bytes_are "$work/blank-on.c" '\t  text\n\t  \n'
}

case_inside_the_text_backspace_deletes() {
  new_profile inside
  printf 'x\n    yz\n' >"$work/inside.c"
  edit_at "$work/inside.c" 2 6 6 || return 1
  screen_keys "$session" BSpace
  col_is 5 && save || return 1
  bytes_are "$work/inside.c" 'x\n    z\n'
}

case_a_last_line_without_an_end_keeps_none() {
  new_profile last
  printf 'a\n    b' >"$work/last.c"
  edit_at "$work/last.c" 2 5 5 || return 1
  screen_keys "$session" BSpace
  col_is 1 && save || return 1
  bytes_are "$work/last.c" 'a\nb'
}

# The file's last line ends otherwise than the outdented one: a null line
# end would have given the outdented line that one.
case_crlf_lines_keep_their_end() {
  new_profile crlf
  printf '  a\r\n        b\r\nc\n' >"$work/crlf.c"
  edit_at "$work/crlf.c" 2 9 9 || return 1
  screen_keys "$session" BSpace
  col_is 3 && save || return 1
  bytes_are "$work/crlf.c" '  a\r\n  b\r\nc\n'
}

case_lf_lines_keep_their_end_before_a_crlf_one() {
  new_profile lf
  printf '  a\n        b\nc\r\n' >"$work/lf.c"
  edit_at "$work/lf.c" 2 9 9 || return 1
  screen_keys "$session" BSpace
  col_is 3 && save || return 1
  bytes_are "$work/lf.c" '  a\n  b\nc\r\n'
}

case_own_edit_and_outdent_are_two_undo_steps() {
  new_profile own-edit
  printf 'top\n    y\n' >"$work/own.c"
  edit_at "$work/own.c" 1 4 4 || return 1
  screen_keys "$session" '!'
  col_is 5 || return 1
  screen_keys "$session" Down
  screen_wait "$session" "Line +2/[0-9]+ +Col 5( |$)" || screen_fail "not on line 2" || return 1
  screen_keys "$session" BSpace
  col_is 1 || return 1
  screen_keys "$session" C-z
  col_is 5 && save || return 1
  bytes_are "$work/own.c" 'top!\n    y\n'
}

# Locked, far2l refuses the line but would still take the cursor move: the
# cursor must stay, so Left then lands one column before it.
case_locked_editor_is_left_alone() {
  new_profile locked
  printf 'x\n        y\n' >"$work/locked.c"
  edit_at "$work/locked.c" 2 9 9 || return 1
  screen_keys "$session" C-l BSpace Left
  col_is 8 || return 1
  screen_text "$session" | grep -qE '^        y *$' || screen_fail "the line changed" || return 1
  bytes_are "$work/locked.c" 'x\n        y\n'
}

# Cyrillic, full-width characters and an emoji: saved byte for byte, and
# the status line counts far2l's cells (two for each full-width character
# and for the emoji).
case_utf8_text_is_kept_byte_for_byte() {
  new_profile utf8
  printf 'привет {\n    漢字 {\n            テスト😀;\n' >"$work/utf8.c"
  edit_at "$work/utf8.c" 3 13 13 || return 1
  screen_keys "$session" BSpace
  col_is 5 || return 1
  screen_keys "$session" End
  col_is 14 || return 1
  screen_keys "$session" Home Right Right Right Right
  col_is 5 || return 1
  screen_keys "$session" BSpace
  col_is 1 && save || return 1
  bytes_are "$work/utf8.c" 'привет {\n    漢字 {\nテスト😀;\n'
}

case_ctrl_backspace_is_the_editors() {
  new_profile ctrl
  printf '  x\n\t\tfoo bar\n' >"$work/ctrl.c"
  edit_at "$work/ctrl.c" 2 3 17 || return 1
  backspace_with 8
  col_is 1 && save || return 1
  bytes_are "$work/ctrl.c" '  x\nfoo bar\n'
}

# Alt+BackSpace is far2l's undo: it takes back the typed q instead of
# outdenting the line that q now leads.
case_alt_backspace_is_the_editors() {
  new_profile alt
  printf '  x\n\t\tfoo\n' >"$work/alt.c"
  edit_at "$work/alt.c" 2 3 17 || return 1
  screen_keys "$session" q
  col_is 18 || return 1
  screen_keys "$session" Left
  col_is 17 || return 1
  backspace_with 2
  screen_wait "$session" '^ {16}foo *$' || screen_fail "Alt+BackSpace did not undo" || return 1
  ! screen_text "$session" | grep -q 'qfoo' || screen_fail "the line was outdented"
}

case_dialog_stores_the_setting_for_the_next_start() {
  new_profile dialog
  entry='Dentaro outdent'
  open_config_menu || return 1
  screen_keys "$session" Enter
  screen_wait "$session" '\[ \] Fill blank lines with indentation' || screen_fail "no dialog" || return 1
  screen_keys "$session" Space
  screen_wait "$session" '\[x\] Fill blank lines with indentation' || screen_fail "no check" || return 1
  screen_keys "$session" Enter
  screen_wait_gone "$session" 'Fill blank lines' || screen_fail "the dialog stayed" || return 1
  grep -qx 'CopySpaces=1' "$profile/.config/plugins/dentaro.ini" ||
    screen_fail "the setting was not stored" || return 1
  screen_stop "$session"
  printf '    text\n        \n' >"$work/dialog.c"
  edit_at "$work/dialog.c" 2 9 9 || return 1
  screen_keys "$session" BSpace
  col_is 5 && save || return 1
  bytes_are "$work/dialog.c" '    text\n    \n'
}

case_help_shows_the_config_topic() {
  new_profile help
  entry='Dentaro outdent'
  open_config_menu || return 1
  screen_keys "$session" S-F1
  screen_wait "$session" 'Decides what a line of blanks receives' ||
    screen_fail "Shift+F1 on the menu entry showed no help" || return 1
  screen_keys "$session" Escape
  screen_wait_gone "$session" 'Decides what' || screen_fail "the help stayed" || return 1
  screen_keys "$session" Enter
  screen_wait "$session" 'Fill blank lines with indentation' || screen_fail "no dialog" || return 1
  screen_keys "$session" F1
  screen_wait "$session" 'Decides what a line of blanks receives' ||
    screen_fail "F1 in the dialog showed no help"
}

case_russian_texts() {
  new_profile russian
  entry='Отступы Dentaro'
  open_config_menu -set:Language.Main=Russian -set:Language.Help=Russian || return 1
  screen_keys "$session" Enter
  screen_wait "$session" 'Заполнять пустые строки отступом' || screen_fail "no dialog" || return 1
  screen_wait "$session" 'Принять.*Отмена' || screen_fail "no buttons" || return 1
  screen_keys "$session" F1
  screen_wait "$session" 'Определяет, что получает строка' || screen_fail "no Russian help"
}

# ---- Running them -------------------------------------------------------------

cases=("$@")
if [ ${#cases[@]} -eq 0 ]; then
  mapfile -t cases < <(declare -F | awk '{print $3}' | grep '^case_' | sed 's/^case_//')
fi
echo "far2l: $far2l"
failed=0
for name in "${cases[@]}"; do
  start=$(date +%s%N)
  if "case_$name"; then
    result=ok
  else
    result=FAILED
    failed=$((failed + 1))
  fi
  for s in "${sessions[@]}"; do screen_stop "$s"; done
  sessions=()
  printf '%-60s %s (%d ms)\n' "$name" "$result" $((($(date +%s%N) - start) / 1000000))
done
[ "$failed" -eq 0 ] || { echo "$failed of ${#cases[@]} cases failed" >&2; exit 1; }
echo "all ${#cases[@]} cases passed"
