# Sourced by the test scripts: starts Xvfb on a free display number and stops it again.
# Without Xvfb on the machine DISPLAY is left unset and the display tests report that they skip.
xvfb_pid=""

start_xvfb() {
  command -v Xvfb > /dev/null || return 0
  local file number tries
  file=$(mktemp)
  # Xvfb picks a free display number itself and writes it once it is ready, so test runs side by side (several
  # worktrees landing at once) never share, or stop, one another's server.
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3> "$file" > /dev/null 2>&1 &
  xvfb_pid=$!
  for tries in $(seq 1 100); do
    [[ -s "$file" ]] && break
    kill -0 "$xvfb_pid" 2> /dev/null || break
    sleep 0.1
  done
  number=$(tr -dc '0-9' < "$file")
  rm -f "$file"
  if [[ -n "$number" ]] && kill -0 "$xvfb_pid" 2> /dev/null; then
    export DISPLAY=":$number"
    return 0
  fi
  kill "$xvfb_pid" 2> /dev/null || true
  xvfb_pid=""
}

stop_xvfb() {
  if [[ -n "$xvfb_pid" ]]; then
    kill "$xvfb_pid" 2> /dev/null || true
    wait "$xvfb_pid" 2> /dev/null || true
  fi
}
