#!/usr/bin/env bash
# The package as a distribution would take it: lintian at --pedantic finds
# nothing, the program carries the hardening flags, and the licences travel
# with it. Uses the package package.unpacked_runs made; skips (77) with one
# line where lintian or hardening-check is missing.
#   lintian_clean.sh PACKAGE_WORK_DIR VERSION
set -euo pipefail
work=$1 version=$2
fail() { echo "lintian: $*" >&2; exit 1; }
for tool in lintian hardening-check; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed (scripts/setup.sh installs it)"; exit 77; }
done
deb="$work/aliftaxi_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no $deb; run package.unpacked_runs first"

# Every tag at every level. The only ones allowed are those the package
# overrides, each with its reason (desktop/lintian-overrides); an override
# that no longer matches anything is a tag too.
report=$(lintian --pedantic --display-info --display-experimental --no-tag-display-limit "$deb" 2>&1) \
  || true
tags=$(grep -E '^[EWIPX]: ' <<<"$report" || true)
[ -z "$tags" ] || fail "$(printf 'tags on %s:\n%s' "$(basename "$deb")" "$tags")"

[ -x "$work/root/usr/games/aliftaxi" ] || fail "no unpacked program in $work/root"
# Control-flow protection is compiled in, but Debian 12's C start files
# (Scrt1.o, crti.o, crtn.o) carry no CET marks, so no program linked there
# gets the property: that one check cannot pass on this system.
hardening=$(hardening-check --nocfprotection "$work/root/usr/games/aliftaxi" 2>&1) || fail "$hardening"

contents=$(dpkg-deb -c "$deb")
grep -q './usr/share/doc/aliftaxi/copyright$' <<<"$contents" || fail "the package has no copyright file"
grep -q '^License: Expat' "$work/root/usr/share/doc/aliftaxi/copyright" || fail "the copyright file names no MIT (Expat) licence"
