#!/usr/bin/env bash
# The calculator link over the virtual cable against the protocol's limit at
# 1 ms a wire change, and the millisecond timer's lateness and drift.
# Usage: link.bench.sh <build folder>   (see run.sh for the environment)
set -euo pipefail
"$1/bench/link_bench" ${BENCH_TINY:+--tiny}
