#!/usr/bin/env bash
# Takes the pictures of the windows for a look by eye: runs the disabled *Screenshot* tests
# of every test program under Xvfb. The pictures go to the folder given (default shots/).
#   scripts/screenshots.sh [folder]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
folder="$(realpath -m "${1:-$root/shots}")"
mkdir -p "$folder"
export SZAMLA_SHOT_DIR="$folder" QT_QPA_PLATFORM=xcb
for program in "$root"/build/tests/*/*_tests "$root"/build/tests/*/*/*_tests; do
    [ -x "$program" ] || continue
    "$program" --gtest_list_tests --gtest_also_run_disabled_tests | grep -q "DISABLED_Screenshot" || continue
    echo "== $(basename "$program")"
    (cd "$folder" && xvfb-run -a -s "-screen 0 1280x1024x24" "$program" \
        --gtest_also_run_disabled_tests --gtest_filter='*DISABLED_Screenshot*')
done
echo "pictures in $folder"
