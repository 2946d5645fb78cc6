#!/usr/bin/env bash
# Installs what is needed, builds with the address and undefined-behaviour sanitizers, starts a
# PostgreSQL server of the tests' own and runs every test twice: with each test's books in a
# database file (the server tests against the server), and with every test's books on the server
# (where its books can be either; see tests/CMakeLists.txt).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh"
build="$root/build-test"
# Line tables only (-g1): a sanitizer report still names files and lines, and the many test programs
# compile and link faster than with full debug information. The libraries compile in batches of
# sources (a build from scratch; see cmake/BuildSpeed.cmake).
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1 \
    -DKESTREL_SANITIZE=ON -DKESTREL_UNITY_BUILD=ON
cmake --build "$build"
# The tests' books, temporary folders and the test server's files are kept in memory where the
# machine offers room for them (a run uses about 600 MB at the most; 4 GB free asked): nothing of
# a test outlives the run, and the tests wait for no disk flushes.
scratch=""
if [ -d /dev/shm ] && [ -w /dev/shm ] &&
    [ "$(df -Pk /dev/shm | awk 'NR == 2 { print $4 }')" -ge $((4 * 1024 * 1024)) ]; then
    scratch=$(mktemp -d /dev/shm/kestrel-tests.XXXXXX)
    chmod 755 "$scratch"
    export TMPDIR="$scratch"
fi
server=$(bash "$root/scripts/pg-server.sh" start)
server_dir=$(echo "$server" | head -n 1)
trap 'bash "$root/scripts/pg-server.sh" stop "$server_dir"; [ -z "$scratch" ] || rm -rf "$scratch"' EXIT
export KESTREL_PG_TEST=$(echo "$server" | tail -n 1)
cd "$build"
# Every test runs twice in one CTest queue: with its books in a database file, and (label "server")
# with them on the server; the package's test installs the package, which does not depend on where
# the books are, and runs once. More tests run at a time than there are cores: the tests wait for
# the server, for timers and for the disk, and the longest start first (their times from the tests'
# COST or from the run before).
ctest --output-on-failure -j "$(( $(nproc) * 2 ))"
