# Sourced by the test scripts: starts Xvfb on a free display number and stops it again.
# Without Xvfb on the machine DISPLAY is left unset and the display tests report that they skip.
xvfb_pid=""

start_xvfb() {
  command -v Xvfb > /dev/null || return 0
  local number
  for number in $(seq 90 140); do
    [[ -e /tmp/.X${number}-lock || -e /tmp/.X11-unix/X${number} ]] && continue
    Xvfb ":$number" -screen 0 1920x1080x24 -nolisten tcp > /dev/null 2>&1 &
    xvfb_pid=$!
    local tries
    for tries in $(seq 1 50); do
      [[ -e /tmp/.X11-unix/X${number} ]] && break
      sleep 0.1
    done
    if kill -0 "$xvfb_pid" 2> /dev/null; then
      export DISPLAY=":$number"
      return 0
    fi
    xvfb_pid=""
  done
}

stop_xvfb() {
  if [[ -n "$xvfb_pid" ]]; then
    kill "$xvfb_pid" 2> /dev/null || true
    wait "$xvfb_pid" 2> /dev/null || true
  fi
}
