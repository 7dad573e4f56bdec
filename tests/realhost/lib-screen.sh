# Screen helpers for end-to-end tests of a full-screen program under tmux,
# whatever the program: start it in a session of its own, send keys, and
# wait until the screen shows (or stops showing) a pattern. Never a fixed
# sleep: every wait polls the screen until it holds or a timeout passes.
#
# Source this file; it defines:
#   screen_start SESSION COMMAND...   a detached 120x40 session running COMMAND
#                                     in the current folder
#   screen_keys SESSION KEY...        tmux send-keys KEY... (tmux key names)
#   screen_text SESSION               the visible screen, as plain text
#   screen_wait SESSION REGEX [SECS]  until a screen line matches the
#                                     extended regex (grep -E); 1 on timeout
#   screen_wait_gone SESSION REGEX [SECS]  until no screen line matches it
#   screen_stop SESSION               ends the session (and what runs in it)
#   screen_fail MESSAGE               prints MESSAGE and the last screen waited
#                                     on, returns 1
# SCREEN_TIMEOUT (seconds, default 5) is the default wait.

SCREEN_TIMEOUT=${SCREEN_TIMEOUT:-5}
SCREEN_LAST=""

screen_start() {
  local session=$1
  shift
  tmux new-session -d -s "$session" -x 120 -y 40 -c "$PWD" "$@"
  SCREEN_LAST=$session
}

screen_keys() {
  local session=$1
  shift
  tmux send-keys -t "$session" "$@"
}

screen_text() {
  tmux capture-pane -p -t "$1" 2>/dev/null
}

# Polls every 20 ms: until `grep -E` finds REGEX ($3 = 0) or stops finding
# it ($3 = 1).
_screen_poll() {
  local session=$1 regex=$2 gone=$3 seconds=${4:-$SCREEN_TIMEOUT}
  local deadline=$(($(date +%s%N) + seconds * 1000000000))
  SCREEN_LAST=$session
  while :; do
    if screen_text "$session" | grep -qE -- "$regex"; then
      [ "$gone" = 0 ] && return 0
    else
      [ "$gone" = 1 ] && return 0
    fi
    [ "$(date +%s%N)" -lt "$deadline" ] || return 1
    sleep 0.02
  done
}

screen_wait() { _screen_poll "$1" "$2" 0 "${3:-}"; }
screen_wait_gone() { _screen_poll "$1" "$2" 1 "${3:-}"; }

screen_stop() {
  tmux kill-session -t "$1" 2>/dev/null || true
}

screen_fail() {
  echo "FAIL: $*" >&2
  if [ -n "$SCREEN_LAST" ]; then
    echo "---- screen of $SCREEN_LAST ----" >&2
    screen_text "$SCREEN_LAST" | sed -e 's/[[:space:]]*$//' | grep -v '^$' >&2 || true
    echo "----" >&2
  fi
  return 1
}
