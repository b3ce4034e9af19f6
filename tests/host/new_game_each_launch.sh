#!/usr/bin/env bash
# A new game every launch: two window runs without --seed start from different
# seeds (each writes its seed to the log file, its terminal staying quiet),
# --seed N keeps N, and the console
# without --seed keeps 1 and answers it to `seed`.
# usage: new_game_each_launch.sh GAME WORKDIR
set -euo pipefail
game=$1 work=$2
rm -rf "$work" && mkdir -p "$work"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ALIFTAXI_FIRST_FRAME=quit

seed_of_launch() {  # the seed a window launch logged (the log file keeps every launch's)
  "$game" --data-dir "$work/data" "$@" >"$work/out.txt" 2>"$work/err.txt" || {
    echo "the launch $* failed:" >&2; cat "$work/err.txt" >&2; exit 1; }
  sed -n 's/.*aliftaxi: seed \([0-9]*\)$/\1/p' "$work/data/aliftaxi.log" | tail -n 1
}
first=$(seed_of_launch)
second=$(seed_of_launch)
[ -n "$first" ] && [ -n "$second" ] || { echo "a launch logged no seed" >&2; cat "$work/err.txt" >&2; exit 1; }
[ "$first" != "$second" ] || { echo "two launches both started from seed $first" >&2; exit 1; }
! grep -q "seed" "$work/err.txt" || { echo "the seed was printed on the terminal" >&2; exit 1; }
given=$(seed_of_launch --seed 12345)
[ "$given" = 12345 ] || { echo "--seed 12345 started from $given" >&2; exit 1; }

answers=$(printf 'seed\nseed 99\nseed\n' | "$game" --console --data-dir "$work/console" 2>/dev/null)
[ "$answers" = $'1\nok\n1' ] || { echo "console answered: $answers" >&2; exit 1; }
answers=$(printf 'seed\n' | "$game" --console --seed 7 --data-dir "$work/console" 2>/dev/null)
[ "$answers" = 7 ] || { echo "console --seed 7 answered: $answers" >&2; exit 1; }
echo "launches started from $first and $second"
