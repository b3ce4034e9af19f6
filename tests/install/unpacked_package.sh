#!/usr/bin/env bash
# The Debian package: built by CPack, its dependencies computed from the
# libraries the program links, and its program runs where the package was
# unpacked, without installing it.
#   unpacked_package.sh BUILD_DIR WORK_DIR VERSION
set -euo pipefail
build=$1 work=$2 version=$3
arch=$(dpkg --print-architecture)
rm -rf "$work"
mkdir -p "$work/root" "$work/elsewhere"
fail() { echo "package: $*" >&2; exit 1; }
(cd "$build" && cpack -G DEB -B "$work" >"$work/cpack.log" 2>&1) \
  || fail "cpack failed: $(tail -5 "$work/cpack.log")"
deb="$work/aliftaxi_${version}_${arch}.deb"
[ -f "$deb" ] || fail "no $deb; made: $(ls "$work")"

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libstdc++6 libsdl2-2.0-0 libsdl2-image-2.0-0 libsdl2-ttf-2.0-0 \
           libsdl2-mixer-2.0-0 libbox2d2 libsqlite3-0; do
  [[ ", $depends," == *", $lib "* || ", $depends," == *", $lib,"* ]] \
    || fail "Depends lacks $lib: $depends"
done

dpkg-deb -x "$deb" "$work/root"
cd "$work/elsewhere"
game="$work/root/usr/games/aliftaxi"
out=$(env -u ALIFTAXI_ASSETS "$game" --version) || fail "--version failed"
[ "$out" = "aliftaxi $version" ] || fail "--version says \"$out\""
out=$(env -u ALIFTAXI_ASSETS "$game" --check 2>&1) || fail "--check failed: $out"
[ "$(tail -1 <<<"$out")" = "check: every scene and template is sound" ] || fail "--check: $out"
