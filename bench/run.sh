#!/bin/sh
# Builds the benchmarks when needed and runs every one of them (build/default/bench/bench_*).
# Arguments go to each benchmark (bench_table: [rows [reads [repeats]]], or BENCH_ROWS,
# BENCH_READS, BENCH_REPEAT; the second argument is the seeks of bench_index, the counter
# increments of bench_session and the saves of bench_workorder, whose rows are estimate lines;
# bench_report takes the rows of its larger size and runs a tenth of them as well; bench_roadgrid
# takes the road sections of the site it makes, or uses the site BENCH_SITE names; bench_pickers
# takes its road sections).
# Each prints its ratios to SQLite with the peak memory of both sides (bench_roadgrid and
# bench_pickers their times only). Exits non-zero when a benchmark fails.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
[ -f build/default/build.ninja ] || cmake --preset default >/dev/null
cmake --build --preset default --target bench/all
status=0
found=0
for b in build/default/bench/bench_*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  found=1
  echo "== $(basename "$b")"
  "$b" "$@" || status=1
done
[ "$found" = 1 ] || { echo "run.sh: no benchmark binaries in build/default/bench" >&2; exit 1; }
exit $status
