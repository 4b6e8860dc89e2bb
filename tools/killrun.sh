#!/bin/sh
# The long form of the kill test: a writer appending rows and moving keys through shared and
# exclusive handles is killed at random moments KILLS times (default 1000), and after every
# kill the table must open with every tag holding exactly its rows (the engine's check and
# python3-dbfread). Builds the engine's tests when needed. Exits non-zero on a failure.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
[ -f build/default/build.ninja ] || cmake --preset default >/dev/null
cmake --build --preset default --target test_xbase
ROADWORK_KILLS=${1:-${KILLS:-1000}} exec build/default/tests/test_xbase --gtest_filter='CdxKill.*'
