#!/usr/bin/env bash
# Packs a folder, lists the bundle, extracts every file back and compares it with its source; refusals must fail
# without leaving a file behind. Usage: check-bundle.sh <bundle program> <folder>
set -euo pipefail
bundle=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir "$work/again"
"$bundle" pack "$source" "$work/a.bundle"
"$bundle" pack "$source" "$work/again/a.bundle"
cmp "$work/a.bundle" "$work/again/a.bundle"
"$bundle" list "$work/a.bundle" > "$work/list.txt"
(cd "$source" && find . -type f | sort) | while read -r file; do
  item="//${file#./}"
  grep -q "^$item " "$work/list.txt" || { echo "missing from the list: $item"; exit 1; }
  "$bundle" extract "$work/a.bundle" "$item" "$work/out"
  cmp "$source/$file" "$work/out"
done

refuse() {
  if "$bundle" "$@" 2>/dev/null; then echo "accepted: $*"; exit 1; fi
}
refuse pack "$work/no-such-folder" "$work/c.bundle"
refuse list "$work/list.txt"
refuse extract "$work/a.bundle" "//no/such/item" "$work/d"
for left in c.bundle c.bundle.part d d.part; do
  [[ ! -e "$work/$left" ]] || { echo "left behind: $left"; exit 1; }
done
echo "bundle packer: pack, list and extract agree with $source"
