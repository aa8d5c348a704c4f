#!/usr/bin/env bash
# Runs a benchmark once in its short mode (HALCYRIX_BENCH_SHORT=1), with a
# private runtime folder and session bus as a desktop session has, so that
# a benchmark that breaks fails the tests. Its figures are not judged.
#   run_short.sh BENCHMARK [ARGS]
set -euo pipefail
. "$(dirname "$0")/../tests/e2e/session_lib.sh"
session_begin
session_start_bus
HALCYRIX_BENCH_SHORT=1 "$@"
