#!/usr/bin/env bash
# The ranking service's Debian package: its control fields and contents, the
# sandboxing of its systemd unit, and, unpacked anywhere, its rankd and the
# game it replays with both run: the game verifies a real recorded run.
#   rankd_package.sh SOURCE_DIR BUILD_DIR WORK_DIR VERSION
set -euo pipefail
src=$1 build=$2 work=$3 version=$4
arch=$(dpkg --print-architecture)
fail() { echo "rankd package: $*" >&2; exit 1; }
rm -rf "$work"
mkdir -p "$work/root"
"$src/scripts/package-rankd" "$build" "$work" >"$work/package.log" 2>&1 || fail "$(tail -5 "$work/package.log")"
deb="$work/aliftaxi-rankd_${version}_${arch}.deb"
[ -f "$deb" ] || fail "no $deb; made: $(ls "$work")"

depends=$(dpkg-deb -f "$deb" Depends)
for p in redis-server bubblewrap libhiredis libsodium libc6; do
  [[ "$depends" == *"$p"* ]] || fail "Depends lacks $p: $depends"
done
[ "$(dpkg-deb -f "$deb" Package)" = aliftaxi-rankd ] || fail "wrong Package field"
contents=$(dpkg-deb -c "$deb")
for f in ./usr/bin/rankd ./usr/lib/aliftaxi-rankd/aliftaxi ./usr/lib/aliftaxi-rankd/assets/scenes/boot.json \
         ./lib/systemd/system/aliftaxi-rankd.service ./etc/aliftaxi-rankd/rankd.conf; do
  grep -q " $f\$" <<<"$contents" || fail "the package lacks $f"
done
dpkg-deb -e "$deb" "$work/control"
grep -qx /etc/aliftaxi-rankd/rankd.conf "$work/control/conffiles" || fail "rankd.conf is not a conffile"

dpkg-deb -x "$deb" "$work/root"
unit="$work/root/lib/systemd/system/aliftaxi-rankd.service"
for line in DynamicUser=yes ProtectSystem=strict ProtectHome=yes PrivateTmp=yes NoNewPrivileges=yes \
            StateDirectory=aliftaxi-rankd "ExecStart=/usr/bin/rankd --config /etc/aliftaxi-rankd/rankd.conf"; do
  grep -qx "$line" "$unit" || fail "the unit lacks $line"
done
# Every key of the default config is a setting rankd knows.
help=$("$work/root/usr/bin/rankd" --help) || fail "rankd --help failed"
while IFS= read -r line; do
  [[ -z "$line" || "$line" == \#* ]] && continue
  key=$(sed 's/ *=.*//' <<<"$line")
  grep -q -- "--$key " <<<"$help" || fail "rankd.conf sets $key, which rankd --help does not list"
done <"$work/root/etc/aliftaxi-rankd/rankd.conf"

game="$work/root/usr/lib/aliftaxi-rankd/aliftaxi"
out=$(cd "$work" && env -u ALIFTAXI_ASSETS "$game" --verify "$src/tests/replay/fixtures/shooter_over.rec" --board 0) \
  || fail "the packaged game's --verify failed"
want=$(head -1 "$src/tests/replay/fixtures/shooter_over.state")
grep -qx "$want" <<<"$out" || fail "the packaged game replays to another state: $out"
grep -qx "value 46" <<<"$out" || fail "the packaged game reports another value: $out"
echo "rankd package: $deb is sound"
