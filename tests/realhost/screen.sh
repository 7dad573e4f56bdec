# Watching a program in a tmux pane, for the real-host tests: keys go in
# with send-keys, and every step waits, up to a deadline, for what the screen
# should show; never a fixed sleep. Nothing here knows which program runs in
# the pane.
# Sourced. The caller sets screen_session (the tmux target; screen_start
# sets it) and may set screen_timeout (seconds, 10 by default).
#
#   screen_start SESSION COLSxROWS COMMAND [ARG...]
#                                run COMMAND detached in a new session, in the
#                                current folder; it becomes screen_session
#   screen_keys KEY...           tmux send-keys to screen_session
#   screen_play KEYS             KEYS separated by ";": tmux key names, or
#                                "?TEXT" (wait until TEXT shows) and "!TEXT"
#                                (until it is gone); blanks around each trimmed
#   screen_capture               the screen's text
#   screen_row N                 the screen's row N, from 1
#   screen_wait [--absent] [--regex] PATTERN
#                                until PATTERN shows (or no longer shows): a
#                                text anywhere on the screen, or with --regex
#                                an extended regular expression that a row
#                                matches (grep -E); at the deadline it says
#                                so, shows the screen on stderr and fails
#   screen_stop [SESSION]        end the session (screen_session by default)
#   screen_now                   microseconds since the epoch

screen_timeout=${screen_timeout:-10}

screen_start() {
  local geometry=$2
  screen_session=$1
  shift 2
  tmux new-session -d -s "$screen_session" -x "${geometry%x*}" -y "${geometry#*x}" -c "$PWD" "$@"
}

screen_keys() { tmux send-keys -t "$screen_session" "$@"; }

# Each token trimmed; a host may put its own player for a key in
# screen_key_player (a function given the key's name), screen_keys by default.
screen_play() {
  local keys token
  mapfile -d ';' -t keys < <(printf %s "$1")
  for token in "${keys[@]}"; do
    token=${token#"${token%%[![:space:]]*}"}
    token=${token%"${token##*[![:space:]]}"}
    case $token in
      '') ;;
      \?*) screen_wait "${token#\?}" || return 1 ;;
      !*) screen_wait --absent "${token#!}" || return 1 ;;
      *) "${screen_key_player:-screen_keys}" "$token" ;;
    esac
  done
}

screen_capture() { tmux capture-pane -p -t "$screen_session"; }

screen_row() { screen_capture | sed -n "$1p"; }

# Microseconds since the epoch (bash 5's EPOCHREALTIME).
screen_now() { local now=${EPOCHREALTIME/[.,]/}; echo "$((10#$now))"; }

# Whether the screen text $2 shows PATTERN $1 (a regex when $3 is true).
screen_shows() {
  if $3; then grep -qE -- "$1" <<<"$2"; else [[ $2 == *"$1"* ]]; fi
}

# Polls the screen every 50 ms; fails, showing the screen, at the deadline.
screen_wait() {
  local absent=false regex=false
  while :; do
    case $1 in
      --absent) absent=true; shift ;;
      --regex) regex=true; shift ;;
      *) break ;;
    esac
  done
  local deadline=$(($(screen_now) + screen_timeout * 1000000)) shown
  while :; do
    shown=$(screen_capture 2>/dev/null) || shown=
    if screen_shows "$1" "$shown" $regex; then $absent || return 0; else $absent && return 0; fi
    if (($(screen_now) > deadline)); then
      if $absent; then echo "\"$1\" stays on the screen for ${screen_timeout} s" >&2
      else echo "\"$1\" does not show within ${screen_timeout} s" >&2; fi
      echo "---- the screen:" >&2
      printf '%s\n' "$shown" >&2
      return 1
    fi
    sleep 0.05
  done
}

screen_stop() { tmux kill-session -t "${1:-$screen_session}" 2>/dev/null || true; }
