#!/usr/bin/env bash
# The presentation tests that need a real display (software GL on a virtual
# X server of their own).   software_gl.sh TEST_PRESENT WORK_DIR
set -euo pipefail
work="$2"
rm -rf "$work" && mkdir -p "$work"
. "$(dirname "$0")/../kit/xvfb.sh"
unset SDL_VIDEODRIVER
ALIFTAXI_TEST_DISPLAY=1 "$1" --gtest_filter='software_gl.*'
