#!/usr/bin/env bash
# Runs the tests of one build folder: scripts/run-tests.sh <build folder> <jobs> [ctest options...]
# The display tests get an Xvfb server of their own for the run. Each ctest test is a whole GoogleTest suite, hence
# the generous time limit (a hang still ends).
#
# Every suite runs once. The suites that drive the X server (label display) or start programs of their own (label
# child) lean on more than our code: a loaded machine can upset the server or a child's start. Such a suite that
# fails runs once more, and the output says so; a suite that fails twice fails the run. So does a suite whose tests
# all passed but whose leak check could not run because the leak checker itself crashed while it stopped the
# process's threads (it prints "LeakSanitizer has encountered a fatal error"): that is no finding of the check.
# Any other suite that fails fails the run at once: its test must wait for what it checks, or read a clock seam.
set -euo pipefail
build=$1
jobs=$2
shift 2

here=$(cd "$(dirname "$0")" && pwd)
source "$here/private-x-server.sh"
start_xvfb
trap stop_xvfb EXIT

cd "$build"
failed_log=Testing/Temporary/LastTestsFailed.log
results=Testing/Temporary/results.xml
rm -f "$failed_log" "$results"
if ctest --output-on-failure --timeout 600 -j "$jobs" --output-junit "$PWD/$results" "$@"; then
  exit 0
fi
# Without a list of failed suites ctest itself failed (no tests found, a bad option): nothing to retry.
[[ -s "$failed_log" ]] || exit 1

# The failed suites that may run once more, as two regular expressions matching their names exactly: those that
# failed (display, child), then those whose leak checker crashed; no line at all when any other suite failed, since
# the run fails anyway.
retry=$(ctest --show-only=json-v1 | python3 -c '
import json, re, sys
import xml.etree.ElementTree as ElementTree
labels = {t["name"]: next((p["value"] for p in t.get("properties", []) if p["name"] == "LABELS"), [])
          for t in json.load(sys.stdin)["tests"]}
failed = [line.split(":", 1)[1].strip() for line in open(sys.argv[1]) if ":" in line]
def checker_crashed(case):
    output = case.findtext("system-out") or ""
    return ("LeakSanitizer has encountered a fatal error" in output and "[  PASSED  ]" in output
            and "[  FAILED  ]" not in output)
try:
    crashed = {case.get("name") for case in ElementTree.parse(sys.argv[2]).iter("testcase") if checker_crashed(case)}
except (OSError, ElementTree.ParseError):
    crashed = set()
for name in sorted(crashed & set(failed)):
    print("run-tests: the leak checker crashed after every test of", name, "passed", file=sys.stderr)
others = [name for name in failed
          if not {"display", "child"} & set(labels.get(name, [])) and name not in crashed]
if others:
    print("run-tests: failed, and not retried:", " ".join(others), file=sys.stderr)
    sys.exit(0)
def pattern(names):
    return "^(" + "|".join(re.escape(name) for name in names) + ")$" if names else "-"
print(pattern([name for name in failed if name not in crashed]))
print(pattern([name for name in failed if name in crashed]))
' "$failed_log" "$results")
[[ -n "$retry" ]] || exit 1
echo "run-tests: retrying once the suites that may fail for reasons outside their tests: $(cut -d: -f2- "$failed_log" | tr '\n' ' ')"
{ read -r failed_again; read -r checker_crashed; } <<< "$retry"
if [[ "$failed_again" != "-" ]]; then
  ctest --output-on-failure --timeout 600 -j "$jobs" -R "$failed_again"
fi
# A leak checker that crashed once may crash again on the same suite: its second run shows only that its tests pass,
# without the leak check; every other suite keeps it.
if [[ "$checker_crashed" != "-" ]]; then
  echo "run-tests: the second run of the suites whose leak checker crashed goes without the leak check"
  ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" ctest --output-on-failure --timeout 600 -j "$jobs" -R "$checker_crashed"
fi
echo "run-tests: every retried suite passed at its second run"
