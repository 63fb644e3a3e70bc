#!/usr/bin/env bash
# Makes the pictures of the user's guide (guide/kepek/*.png) again, from the program's own
# windows on demonstration data, without a screen. Run it after a window changed, then
# rebuild: the guide and its pictures are built into the program.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cmake --build "$root/build" --target app_tests
mkdir -p "$root/guide/kepek"
SZAMLA_SHOT_DIR="$root/guide/kepek" QT_QPA_PLATFORM=offscreen \
  "$root/build/tests/app/app_tests" --gtest_also_run_disabled_tests \
  --gtest_filter='GuideScreenshots.DISABLED_AllPicturesOfTheGuide'
ls -l "$root/guide/kepek"
