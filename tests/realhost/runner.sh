# Runs the rows of cases.sh (and a driver's own rows, given the same way) in
# one real host, whatever the host: each case on a fresh profile, its file
# opened in the host's editor or the host started in its panels, keys played
# through screen.sh, then the status line, the saved file and the store read.
# Sourced by a driver (far3_e2e.sh, far2l_test.sh), after screen.sh and
# after it has defined, for its host:
#
#   work                      a folder for the cases' files
#   subject                   the subject's name in the report
#   left_out_here             the names of the LEFT-OUT markers that apply
#                             here (e.g. "far3 far170")
#   host_edit PROFILE FILE CURSOR [SWITCH...]   the host started on PROFILE
#                             with FILE in its editor, the cursor at CURSOR
#                             (LINE:CHARACTER, from 1), with the extra
#                             switches SWITCH...; returns once the editor shows
#   host_switches OPTION      prints the host's switches, one a line, that
#                             set one of the host options cases may name
#                             (case_options)
#   host_panels PROFILE OPTION...   the host started on PROFILE in its
#                             panels, with the extra switches OPTION...
#   host_barrier              returns once every key sent so far is handled
#   host_quit                 ends the host (also when a case fails)
#   store_write PROFILE VALUE CopySpaces (1 or 0) stored as the plugin keeps it
#   store_read PROFILE        prints the stored CopySpaces
#
# Then it calls run_cases [CASE...] (all by default); its status is 0 when
# every case run passed.

declare -A kind cursor setting keys before after col options checks left_out host_options
order=()
edit_case() {
  kind[$1]=edit cursor[$1]=$2 setting[$1]=$3 keys[$1]=$4 before[$1]=$5 after[$1]=$6 col[$1]=$7
  left_out_markers "$1" "${@:8}"
}
panel_case() {
  kind[$1]=panel options[$1]=$2 setting[$1]=$3 keys[$1]=$4 checks[$1]=$5
  left_out_markers "$1" "${@:6}"
}
# case_options NAME OPTION...: edit case NAME runs with these host options
# (no-cursor-beyond-eol: the editor keeps the cursor within a line's text;
# persistent-blocks: a block stays selected as the cursor moves;
# del-keeps-blocks: "Del removes blocks" off).
case_options() { host_options[$1]=${*:2}; }
# case_checks NAME CHECKS: edit case NAME makes the checks of a panel case
# too (prepare=NAME before the host starts, stored=V, restart=CASE and
# verify=NAME after it has quit).
case_checks() { checks[$1]=$2; }

left_out_markers() {
  local name=$1 marker
  shift
  left_out[$name]=
  for marker in "$@"; do left_out[$name]+="$marker"$'\n'; done
  order+=("$name")
}

# Why case $1 is left out here; nothing when it runs.
left_out_why() {
  local marker host
  while IFS= read -r marker; do
    [ -n "$marker" ] || continue
    for host in $left_out_here; do
      [[ $marker == "$host:"* ]] && { echo "${marker#*:}"; return; }
    done
  done <<<"${left_out[$1]}"
}

setting_value() { case $1 in on) echo 1 ;; off) echo 0 ;; esac; }

seconds_since() {
  local tenths=$((($(screen_now) - $1) / 100000))
  printf '%d.%d s' $((tenths / 10)) $((tenths % 10))
}

# Runs edit case NAME in DIR; with PROFILE given, on that profile and without
# writing the case's setting.
run_edit() {
  local name=$1 dir=$2 profile=${3:-$2/profile}
  local file=$dir/$name.c shown
  mkdir -p "$dir"
  printf %b "${before[$name]}" >"$file"
  printf %b "${after[$name]}" >"$dir/expected"
  if [ -z "${3:-}" ] && [ "${setting[$name]}" != - ]; then
    store_write "$profile" "$(setting_value "${setting[$name]}")"
  fi
  [ -n "${3:-}" ] || run_prepares "$name" "$profile"
  local option switches=()
  for option in ${host_options[$name]:-}; do
    mapfile -t -O ${#switches[@]} switches < <(host_switches "$option")
  done
  host_edit "$profile" "$file" "${cursor[$name]}" ${switches[@]+"${switches[@]}"}
  screen_play "${keys[$name]}"
  host_barrier
  shown=$(screen_row 1)
  screen_keys F2
  host_barrier
  host_quit
  local column=none problems=
  [[ $shown =~ Col\ +([0-9]+) ]] && column=${BASH_REMATCH[1]}
  [ "$column" = "${col[$name]}" ] ||
    problems="the status line shows Col $column, not Col ${col[$name]}: $shown"$'\n'
  if ! cmp -s "$dir/expected" "$file"; then
    problems+="the saved file differs"$'\n'"---- expected:"$'\n'"$(od -c "$dir/expected")"
    problems+=$'\n'"---- saved:"$'\n'"$(od -c "$file")"$'\n'
  fi
  [ -z "$problems" ] || { printf '%s' "$problems" >&2; return 1; }
  [ -n "${3:-}" ] || run_checks_after "$name" "$dir" "$profile"
}

# The prepare= checks of case NAME, on PROFILE, before the host starts.
run_prepares() {
  local check list
  mapfile -d ';' -t list < <(printf %s "${checks[$1]:-}")
  for check in "${list[@]}"; do
    check=${check// /}
    case $check in prepare=*) "host_prepare_${check#prepare=}" "$2" ;; esac
  done
}

# The stored= and restart= checks of case NAME, once the host has quit.
run_checks_after() {
  local name=$1 dir=$2 profile=$3 check list
  mapfile -d ';' -t list < <(printf %s "${checks[$name]:-}")
  for check in "${list[@]}"; do
    check=${check// /}
    case $check in
      stored=*)
        local stored
        stored=$(store_read "$profile") || stored=nothing
        [ "$stored" = "${check#stored=}" ] || {
          echo "the store holds CopySpaces \"$stored\", not ${check#stored=}" >&2
          return 1
        } ;;
      restart=*) run_edit "${check#restart=}" "$dir/${check#restart=}" "$profile" ;;
      verify=*) "host_verify_${check#verify=}" "$profile" ;;
    esac
  done
}

# The dialog on the screen, with a check box and buttons: the host's own
# dialogs keep a column of room between the frame and the items, and centre
# their buttons.
check_layout() {
  local shown box buttons
  shown=$(screen_capture)
  box=$(grep -E '\[[ x]\] ' <<<"$shown" | head -1)
  buttons=$(grep -F '{ ' <<<"$shown" | head -1)
  if ! [[ $box =~ ║(\ *)\[[\ x]\]\  ]]; then
    echo "no check box on the screen:"$'\n'"$shown" >&2
    return 1
  fi
  local margin=${#BASH_REMATCH[1]}
  if ! [[ $buttons =~ ║(\ *)\{\ [^║]*\ \](\ *)║ ]]; then
    echo "no buttons on the screen:"$'\n'"$shown" >&2
    return 1
  fi
  local left=${#BASH_REMATCH[1]} right=${#BASH_REMATCH[2]} problems=
  ((margin >= 1)) || problems+="the check box touches the frame: ${box}"$'\n'
  ((left >= 1 && left - right <= 1 && right - left <= 1)) ||
    problems+="the buttons are not centred ($left columns left of them, $right right): ${buttons}"$'\n'
  [ -z "$problems" ] || { printf '%s' "$problems" >&2; return 1; }
}

run_panel() {
  local name=$1 dir=$work/$1 check
  local profile=$dir/profile
  mkdir -p "$dir"
  if [ "${setting[$name]}" != - ]; then
    store_write "$profile" "$(setting_value "${setting[$name]}")"
  fi
  run_prepares "$name" "$profile"
  local list
  mapfile -d ';' -t list < <(printf %s "${checks[$name]}")
  # shellcheck disable=SC2086 # the options are words
  host_panels "$profile" ${options[$name]}
  screen_play "${keys[$name]}"
  for check in "${list[@]}"; do
    if [ "${check// /}" = layout ]; then check_layout; fi
  done
  # A dialog leaves the screen before the host is done with what its keys
  # set off, such as storing the setting: the host is quit only after that.
  [[ ${checks[$name]} != *stored=* ]] || host_barrier
  host_quit
  run_checks_after "$name" "$dir" "$profile"
}

run_cases() {
  local picked=" $* " started name why case_started status took entry
  local passed=() failed=() omitted=()
  started=$(screen_now)
  for name in "${order[@]}"; do
    [ "$picked" = "  " ] || [[ $picked == *" $name "* ]] || continue
    why=$(left_out_why "$name")
    if [ -n "$why" ]; then
      omitted+=("$name:$why")
      continue
    fi
    case_started=$(screen_now)
    set +e
    (
      set -e
      trap host_quit EXIT
      "run_${kind[$name]}" "$name" "$work/$name"
    ) 2>"$work/$name.log"
    status=$?
    set -e
    took=$(seconds_since "$case_started")
    if [ "$status" = 0 ]; then
      passed+=("$name")
      echo "PASS $name ($took)"
    else
      failed+=("$name")
      echo "FAIL $name ($took)"
      sed 's/^/    /' "$work/$name.log"
    fi
  done
  for entry in "${omitted[@]}"; do echo "LEFT OUT ${entry%%:*}:${entry#*:}"; done
  echo "$subject: ${#passed[@]} passed, ${#failed[@]} failed, ${#omitted[@]} left out," \
       "$(seconds_since "$started")"
  [ ${#failed[@]} = 0 ]
}
