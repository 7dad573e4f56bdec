# Watching a program in a tmux pane, for the real-host harnesses: keys go in
# with send-keys, and every step waits, up to a deadline, for what the screen
# should show; nothing here knows which program runs in the pane.
# Sourced. The caller sets screen_session (the tmux target) and may set
# screen_timeout (seconds, 10 by default).
#
#   screen_start SESSION COLSxROWS COMMAND   run COMMAND detached in a new session
#   screen_keys KEY...                       tmux send-keys to screen_session
#   screen_capture                           the screen's text
#   screen_row N                             the screen's row N, from 1
#   screen_wait [--absent] TEXT              until TEXT shows (or no longer shows)
#   screen_stop                              end the session

screen_timeout=${screen_timeout:-10}

screen_start() {
  local geometry=$2
  screen_session=$1
  tmux new-session -d -s "$screen_session" -x "${geometry%x*}" -y "${geometry#*x}" "$3"
}

screen_keys() { tmux send-keys -t "$screen_session" "$@"; }

screen_capture() { tmux capture-pane -p -t "$screen_session"; }

screen_row() { screen_capture | sed -n "$1p"; }

# Microseconds since the epoch (bash 5's EPOCHREALTIME).
screen_now() { local now=${EPOCHREALTIME/[.,]/}; echo "$((10#$now))"; }

# Polls the screen every 50 ms; fails, showing the screen, at the deadline.
screen_wait() {
  local absent=false
  if [ "$1" = --absent ]; then absent=true; shift; fi
  local deadline=$(($(screen_now) + screen_timeout * 1000000)) shown
  while :; do
    shown=$(screen_capture 2>/dev/null) || shown=
    if [[ $shown == *"$1"* ]]; then $absent || return 0; else $absent && return 0; fi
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

screen_stop() { tmux kill-session -t "$screen_session" 2>/dev/null || true; }
