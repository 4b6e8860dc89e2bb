#!/usr/bin/env bash
# Builds the libFuzzer targets (the fuzz preset, clang) and runs each for a bounded time on a
# small seed corpus made from the shared fixture files. Exits non-zero when a target reports a
# finding (crash, sanitizer report, uncaught exception, timeout); the inputs that caused it are
# kept in FUZZ_FINDINGS.
#
#   FUZZ_SECONDS   seconds per target (default 30)
#   FUZZ_TARGETS   targets to run (default "fuzz_table fuzz_memo fuzz_mem fuzz_cdx")
#   FUZZ_FINDINGS  folder for crashing inputs (default build/fuzz/findings)
#   FUZZ_FIXTURES  folder of fixture files (default ../shared/fixtures beside the checkout)
#   FUZZ_CORPUS    folder to keep the corpus in between runs (default: a temporary folder)
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
seconds=${FUZZ_SECONDS:-30}
targets=${FUZZ_TARGETS:-"fuzz_table fuzz_memo fuzz_mem fuzz_cdx"}
findings=${FUZZ_FINDINGS:-$repo/build/fuzz/findings}

fixtures=${FUZZ_FIXTURES:-}
if [[ -z $fixtures ]]; then
  for candidate in "$repo/../shared/fixtures" /work/shared/fixtures; do
    if [[ -d $candidate ]]; then
      fixtures=$(cd "$candidate" && pwd)
      break
    fi
  done
fi
[[ -n $fixtures && -d $fixtures ]] || { echo "fuzz.sh: no fixture folder found" >&2; exit 2; }

cd "$repo"
cmake --preset fuzz >/dev/null
# shellcheck disable=SC2086
cmake --build --preset fuzz --target $targets

if [[ -n ${FUZZ_CORPUS:-} ]]; then
  work=$FUZZ_CORPUS  # kept, and grown, across runs
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/roadwork-fuzz-corpus.XXXXXX")
  trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work/fuzz_table" "$work/fuzz_memo" "$work/fuzz_mem" "$work/fuzz_cdx" "$findings"

le16() { od -An -tu2 -j "$2" -N2 "$1" | tr -d ' '; }

# Table seeds: the .dbf followed by its .fpt (fuzz_table splits them again). A large table is cut
# to its first rows, with the header count patched to match.
n=0
while IFS= read -r -d '' dbf; do
  n=$((n + 1))
  seed="$work/fuzz_table/seed$n"
  if (( $(stat -c %s "$dbf") > 32768 )); then
    hl=$(le16 "$dbf" 8)
    rl=$(le16 "$dbf" 10)
    head -c $((hl + 8 * rl)) "$dbf" >"$seed"
    printf '\x08\x00\x00\x00' | dd of="$seed" bs=1 seek=4 conv=notrunc status=none
  else
    cp "$dbf" "$seed"
  fi
  base=${dbf%.*}
  for memo in "$base.fpt" "$base.FPT"; do
    if [[ -f $memo ]]; then
      head -c 16384 "$memo" >>"$seed"
      head -c 16384 "$memo" >"$work/fuzz_memo/seed$n"
      break
    fi
  done
done < <(find "$fixtures" -type f -iname '*.dbf' -print0)

# Index seeds: a table whole, followed by its .cdx (fuzz_cdx splits them again); small ones only.
n=0
while IFS= read -r -d '' cdx; do
  base=${cdx%.*}
  for dbf in "$base.dbf" "$base.DBF"; do
    if [[ -f $dbf ]] && (( $(stat -c %s "$dbf") + $(stat -c %s "$cdx") <= 65536 )); then
      n=$((n + 1))
      cat "$dbf" "$cdx" >"$work/fuzz_cdx/seed$n"
      break
    fi
  done
done < <(find "$fixtures" -type f -iname '*.cdx' -print0)

# Memory-variable seeds, written here byte by byte: a 32-byte header (name, type at 11, length
# or width and decimals at 16 and 17), the value, 0x1A at the end.
hdr() {  # name type b16 b17
  local name=$1 pad
  printf '%s' "$name"
  pad=$((11 - ${#name}))
  head -c "$pad" /dev/zero
  printf "\\x$2\\0\\0\\0\\0\\x$3\\x$4"
  head -c 14 /dev/zero
}
{
  hdr CFI 43 05 00; printf 'DATA\0'
  hdr CFPCTFB 4e 0c 02; printf '\x33\x33\x33\x33\x33\x33\xc3\x3f'   # 0.15
  hdr CFSYSDATE 44 00 00; printf '\x00\x00\x00\x00\xb0\xc4\x42\x41' # a day number
  hdr CFNODATE 44 00 00; head -c 8 /dev/zero
  hdr CFMAXK 4c 00 00; printf '\x01'
  printf '\x1a'
} >"$work/fuzz_mem/scalars"
{
  hdr LIST 41 00 00; printf '\x02\x00\x00\x00'
  hdr LIST 43 02 00; printf 'a\0'
  hdr LIST 4e 0a 00; printf '\x00\x00\x00\x00\x00\x00\xf0\x3f'
  hdr GRID 41 00 00; printf '\x01\x00\x02\x00'
  hdr GRID 4c 00 00; printf '\x00'
  hdr GRID 54 00 00; printf '\x00\x00\x00\x00\x00\x00\xf0\x3f'
  hdr NAME c3 03 00; printf 'xy\0'
  printf '\x1a'
} >"$work/fuzz_mem/arrays"

export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
status=0
for target in $targets; do
  bin="$repo/build/fuzz/fuzz/$target"
  echo "== $target: $seconds s, $(find "$work/$target" -type f | wc -l) seeds"
  if ! "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$findings/$target-" "$work/$target" 2>"$work/$target.log"; then
    echo "!! $target reported a finding; inputs in $findings" >&2
    grep -E -A40 'ERROR|runtime error|terminate|deadly|Test unit written' "$work/$target.log" \
      | head -80 >&2 || true
    status=1
  else
    grep -E '^stat::number_of_executed_units|^#[0-9]+.*DONE' "$work/$target.log" | tail -2 || true
  fi
done
exit $status
