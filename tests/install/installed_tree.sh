#!/usr/bin/env bash
# cmake --install into a fresh prefix puts every file where desktops look
# for it, and the installed program, started from another folder, finds its
# scenes, art and fonts: it checks clean and draws the same screenshots as
# the build folder's program.
#   installed_tree.sh BUILD_DIR WORK_DIR APP_ID SCREENSHOT_SCRIPT
set -euo pipefail
build=$1 work=$2 app_id=$3 script=$4
rm -rf "$work"
mkdir -p "$work/elsewhere"
cmake --install "$build" --prefix "$work/prefix" >/dev/null
prefix=$work/prefix
fail() { echo "installed tree: $*" >&2; exit 1; }

for f in games/aliftaxi share/man/man6/aliftaxi.6.gz share/doc/aliftaxi/copyright \
         share/aliftaxi/scenes/title.json share/aliftaxi/templates/letters.json \
         share/aliftaxi/art/shell_taxi.svg share/aliftaxi/sounds/title.json \
         share/aliftaxi/fonts/latin.ttf share/aliftaxi/fonts/arabic.ttf \
         share/aliftaxi/fonts/japanese.ttf share/aliftaxi/fonts/names/japanese.ttf \
         share/aliftaxi/fonts/LICENSE-Noto.txt share/aliftaxi/fonts/LICENSE-IPAfont.txt \
         "share/applications/$app_id.desktop" "share/metainfo/$app_id.metainfo.xml" \
         "share/icons/hicolor/scalable/apps/$app_id.svg"; do
  [ -s "$prefix/$f" ] || fail "$f is missing"
done
for size in 16 24 32 48 64 128 256 512; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
  [ -s "$png" ] || fail "the ${size}x${size} icon is missing"
  file "$png" | grep -q "PNG image data, $size x $size" || fail "$png: $(file -b "$png")"
done

cd "$work/elsewhere"
run() { env -u ALIFTAXI_ASSETS "$prefix/games/aliftaxi" "$@"; }
run --check | tail -1 | grep -qx "check: every scene and template is sound" \
  || fail "--check from $PWD: $(run --check 2>&1 | tail -3)"
run --console --render --strict --data-dir data < "$script" >/dev/null \
  || fail "the screenshot script failed from $PWD"
for shot in title settings mainstage asakusa; do
  cmp -s "$shot.png" "$build/desktop/screenshots/$shot.png" \
    || fail "$shot.png drawn by the installed program differs from the build's"
done
