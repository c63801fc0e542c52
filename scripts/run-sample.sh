#!/usr/bin/env bash
# The program's main job: the product, Lumivane, on the bundled sample specimen (the CT series made at build time
# by scripts/make-sample-series.py, in its RLE copy), signed in to the project's own local account service.
#
#   scripts/run-sample.sh [<build folder> [<folder of scans>]]
#
# The run starts scripts/local-service.py on 127.0.0.1 (a fresh CA and server certificate in <build>/run/service,
# the demo account's password in a file of mode 0600 there) and points the product at it through its settings:
# the service's base URL and the CA file it trusts beside the system's. Certificate checks stay on.
#   - Headless (no $DISPLAY, or LUMIVANE_HEADLESS=1): the product runs under its own Xvfb with "-qatest", the demo
#     account and an automation file whose "Load" entry is the specimen folder; once it reports
#     "[PASS] Opening scan data." and the specimen is drawn, a picture of its main window is taken from the X
#     server into <build>/sample/main-screen.png, and the product and the service are ended by their process ids.
#   - With $DISPLAY: the product opens on that display, signed in, with the specimen folder as its local
#     database's root folder; it stays until it is closed, then the service ends.
# LUMIVANE_RUN_FOLDER (default <build>/run) holds the service's files and the product's output, LUMIVANE_PICTURE
# (default <build>/sample/main-screen.png) is the headless run's picture.
set -euo pipefail
build=${1:-build/release}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$build" && pwd)
specimens=${2:-$build/sample/ct-rle}
if [[ ! -d "$specimens" ]]; then
  echo "There is no folder of scans $specimens." >&2
  exit 2
fi
specimens=$(cd "$specimens" && pwd)

out="$build/sample/Lumivane.bundle"
mkdir -p "$(dirname "$out")"
"$build/tools/bundle/bundle" pack "$root/data/sample-bundle" "$out" > /dev/null

product="$build/Lumivane/Lumivane"

headless=0
if [[ -z "${DISPLAY:-}" || "${LUMIVANE_HEADLESS:-}" == 1 ]]; then
  headless=1
fi

run=${LUMIVANE_RUN_FOLDER:-$build/run}
picture_file=${LUMIVANE_PICTURE:-$build/sample/main-screen.png}
service="$run/service"
mkdir -p "$run"
chmod 700 "$run"
rm -f "$run"/product.out "$run"/product.err "$run"/shot-*.xwd
settings="$build/tools/productsettings/productsettings"

service_pid=""
product_pid=""
xvfb_pid=""
# shellcheck source=private-x-server.sh
source "$root/scripts/private-x-server.sh"
end_pid() {
  local pid=$1
  [[ -n "$pid" ]] || return 0
  if kill -0 "$pid" 2> /dev/null; then
    kill "$pid" 2> /dev/null || true
    wait "$pid" 2> /dev/null || true
  fi
}
cleanup() {
  end_pid "$product_pid"
  end_pid "$service_pid"
  stop_xvfb
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Waits up to $2 seconds for a line matching $3 in file $1 while process $4 lives; prints the line.
wait_for_line() {
  local file=$1 seconds=$2 pattern=$3 pid=$4 line tries
  for ((tries = 0; tries < seconds * 10; tries++)); do
    line=$(grep -a -m1 -E "$pattern" "$file" 2> /dev/null || true)
    if [[ -n "$line" ]]; then
      printf '%s\n' "$line"
      return 0
    fi
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.1
  done
  line=$(grep -a -m1 -E "$pattern" "$file" 2> /dev/null || true)
  [[ -n "$line" ]] && printf '%s\n' "$line" && return 0
  return 1
}

python3 "$root/scripts/local-service.py" "$service" > "$run/service.out" 2> "$run/service.err" &
service_pid=$!
if ! ready=$(wait_for_line "$run/service.out" 30 '^READY ' "$service_pid"); then
  echo "The local service did not start:" >&2
  cat "$run/service.err" >&2
  exit 1
fi
read -r _ base _ user _ <<< "$ready"
ca="$service/ca.pem"
password_file="$service/demo-password"
"$settings" "$(dirname "$product")" set "String_Kelvora::ServiceBaseUrl=$base" \
  "String_Kelvora::ServiceDomain=127.0.0.1" \
  "String_HttpSession::TrustedCAFile=$ca"
echo "Local account service: $base (CA $ca), demo account $user, password in $password_file"

if ((headless == 0)); then
  echo "Starting $product on $DISPLAY with the scans of $specimens; close its window to end the run."
  env -u LUMIVANE_HEADLESS "$product" -qatest -u "$user" -p "file:$password_file" -o "$specimens" &
  product_pid=$!
  status=0
  wait "$product_pid" || status=$?
  product_pid=""
  exit "$status"
fi

start_xvfb
if [[ -z "$xvfb_pid" ]]; then
  echo "Xvfb could not be started (scripts/install-deps.sh installs it):" \
    "there is no display to run the product on." >&2
  exit 1
fi

# The automation opens the first specimen of the entry's folder; the entry itself need not be a specimen. sed reads
# the whole list: head would leave after one line, and sort, still writing a large folder's list, would end the
# script with SIGPIPE (pipefail) before the product started.
first=$(find "$specimens" -maxdepth 1 -type f | LC_ALL=C sort | sed -n 1p)
printf 'Load: %s\n' "${first:-$specimens/specimen}" > "$run/automation.txt"

started=$(date +%s%N)
env -u LUMIVANE_HEADLESS "$product" -qatest -u "$user" -p "file:$password_file" -automate "$run/automation.txt" \
  > "$run/product.out" 2> "$run/product.err" &
product_pid=$!

# The sign-in, the folder scan and the wait for the open command come first: the product gives up after 120 s, and a
# loaded machine adds a slow start-up to that.
if ! report=$(wait_for_line "$run/product.out" 300 '^\[(PASS|FAIL)\]' "$product_pid"); then
  status=0
  kill -0 "$product_pid" 2> /dev/null || { wait "$product_pid" || status=$?; product_pid=""; }
  echo "The product reported nothing (exit code $status); its output is in $run/product.out and product.err." >&2
  exit 1
fi
report=${report%$'\r'}
passed_at=$(date +%s%N)
echo "$report"
if [[ "$report" == "[FAIL]"* ]]; then
  status=0
  wait "$product_pid" || status=$?
  product_pid=""
  grep -a '^\[MSG\] ' "$run/product.out" | tr -d '\r' || true
  echo "The product could not open a specimen in $specimens (exit code $status)." >&2
  exit 2
fi

title=$("$settings" title)
window=$(xwininfo -root -children 2> /dev/null | grep -F "\"$title\"" | head -n 1 | awk '{print $1}' || true)
# The pictures are of the screen, cut to the main window's place on it when it has one: a picture of the window
# alone would show a box in front of it (a message, a progress box) as a black rectangle.
geometry=""
window_geometry() {
  [[ -n "$window" ]] || return 0
  xwininfo -id "$window" 2> /dev/null | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
    /Width:/ {w = $2} /Height:/ {h = $2} END {if (w > 0 && h > 0) printf "%dx%d+%d+%d", w, h, x, y}'
}
# Fails once the main window is gone, also when it went while the picture was taken (which then shows none).
shoot() {
  geometry=$(window_geometry)
  [[ -z "$window" || -n "$geometry" ]] || return 1
  xwd -silent -root -out "$1" 2> /dev/null || return 1
  [[ -z "$window" || "$(window_geometry)" == "$geometry" ]]
}
# The convert options that cut a picture of the screen to the main window at the given place (none: the screen).
window_cut() { [[ -n "$1" ]] && echo "-crop $1 +repage"; }

# The product ends its QA run by itself a second after the main 3-D view has drawn the loaded specimen; its last
# picture before it ends is the one kept. The specimen counts as drawn from the first of the pictures that end the
# run alike; the frame-rate line at the foot of the 3-D view changes with every frame, so the pictures are
# compared above it. The open and the load get a minute.
# shellcheck disable=SC2046 # the cut is several options
fingerprint() { convert "xwd:$1" $(window_cut "$geometry") -crop 100%x88%+0+0 +repage rgb:- 2> /dev/null | md5sum; }
# The pass line comes once the specimen has opened, so the window may show it from the first picture on: every
# picture the main window gives counts.
shot="$run/shot-now.xwd"
drawn="$run/shot-drawn.xwd"
before_print=""
drawn_print=""
drawn_at=""
drawn_geometry=""
stable=0
deadline=$(($(date +%s) + 60))
while (($(date +%s) < deadline)); do
  taken=$(date +%s%N)
  shoot "$shot" || break
  kill -0 "$product_pid" 2> /dev/null || break
  print=$(fingerprint "$shot")
  if [[ "$print" != "$before_print" ]]; then
    if [[ -n "$drawn_at" && "$print" == "$drawn_print" ]]; then
      stable=1
    else
      drawn_at=$taken
      drawn_print=$print
      stable=0
    fi
    cp "$shot" "$drawn"
    drawn_geometry=$geometry
  fi
  sleep 0.1
done
# A load that failed ends the run with the product's failure line and exit code 2, after what it said of the files.
failed=$(grep -a -m1 '^\[FAIL\]' "$run/product.out" 2> /dev/null | tr -d '\r' || true)
if [[ -n "$failed" ]]; then
  rm -f "$run"/shot-*.xwd
  status=0
  wait "$product_pid" || status=$?
  product_pid=""
  grep -a '^\[MSG\] ' "$run/product.out" | tr -d '\r' || true
  echo "$failed"
  echo "The specimen in $specimens could not be opened (exit code $status); see the messages above." >&2
  exit 2
fi
if [[ -z "$drawn_at" ]]; then
  # The product is there but does not show the specimen yet: the sample is still shown, by the library's viewer.
  rm -f "$run"/shot-*.xwd
  end_pid "$product_pid"
  product_pid=""
  echo "The product did not draw the specimen: no picture of its window came within a minute of the pass line" \
    "(its output is in $run/product.out and product.err). The sample is shown with tools/showscan instead." >&2
  env -u DISPLAY LUMIVANE_HEADLESS=1 "$build/tools/showscan/showscan" "$specimens" "$build/sample"
  exit $?
fi
((stable)) || echo "The product's window had not settled when the picture was taken." >&2
# shellcheck disable=SC2046
convert "xwd:$drawn" $(window_cut "$drawn_geometry") "png:$picture_file"
rm -f "$run"/shot-*.xwd

status=0
if kill -0 "$product_pid" 2> /dev/null; then
  end_pid "$product_pid"
else
  wait "$product_pid" || status=$?
  ((status == 0)) || echo "The product ended with exit code $status; see $run/product.err." >&2
fi
product_pid=""
# What the product said of the specimen as it opened it: slices that did not read whole, for one.
grep -a '^\[MSG\] ' "$run/product.out" | tr -d '\r' || true

/usr/bin/python3 - "$specimens" "$picture_file" "$(((drawn_at - started) / 1000000))" << 'EOF'
import os
import sys

folder, picture, milliseconds = sys.argv[1], sys.argv[2], int(sys.argv[3])
shown = "the first specimen of " + folder
try:
    import pydicom
    slices = []
    for name in sorted(os.listdir(folder)):
        try:
            slices.append((name, pydicom.dcmread(os.path.join(folder, name), stop_before_pixels=True)))
        except Exception:
            pass
    if slices:
        name, first = slices[0]
        columns, rows = first.get("Columns"), first.get("Rows")
        if columns is None or rows is None:
            shown = "the first specimen of %s, whose first file %s gives no %s" % (
                folder, name, "Columns" if columns is None else "Rows")
        else:
            # An enhanced image gives its first frame's pixel spacing in its functional groups, as the product reads it.
            spacing = first.get("PixelSpacing")
            for groups in ("SharedFunctionalGroupsSequence", "PerFrameFunctionalGroupsSequence"):
                for measures in (first.get(groups) or [{}])[0].get("PixelMeasuresSequence") or []:
                    spacing = spacing or measures.get("PixelSpacing")
            spacing = [float(v) for v in spacing or [0, 0]]
            shown = "%s, %s: %d x %d x %d voxels of %.2f x %.2f mm" % (
                first.get("SeriesDescription", "series"), folder, columns, rows, len(slices), spacing[1], spacing[0])
except ImportError:
    pass
print("Shown: " + shown)
print("From start to the specimen drawn in the main screen: %.1f s" % (milliseconds / 1000.0))
print("Picture of the main window: " + picture)
EOF
# The pass line comes once the load is done; the library's viewer on the same series, for comparison, loads it and
# draws its volume and surface frames.
echo "From the pass line (the specimen loaded) to the specimen drawn:" \
  "$(((drawn_at - passed_at) / 1000000)) ms"
viewer_start=$(date +%s%N)
if env -u DISPLAY LUMIVANE_HEADLESS=1 "$build/tools/showscan/showscan" "$specimens" "$run/showscan" \
  > "$run/showscan.out" 2>&1; then
  echo "The library's viewer on the same series (load, volume and surface frames):" \
    "$((($(date +%s%N) - viewer_start) / 1000000)) ms"
fi
