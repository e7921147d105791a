#!/usr/bin/env bash
# Start-up time of the built program: `orvo --help` and a command's help, which build the whole
# command tree but send no request. Target: under 5 ms.
# Usage: bench/startup.sh [path/to/orvo]   (default: build/orvo)
set -euo pipefail

orvo="${1:-build/orvo}"
if [[ ! -x "$orvo" ]]; then
  echo "no executable at $orvo (build it first, or pass its path)" >&2
  exit 1
fi

if command -v hyperfine >/dev/null; then
  exec hyperfine --shell=none --warmup 20 --min-runs 200 \
    "$orvo --help" "$orvo ads campaign list --help"
fi

# Without hyperfine: the mean of a plain loop.
runs=200
start=$(date +%s%N)
for ((i = 0; i < runs; i++)); do "$orvo" --help >/dev/null; done
end=$(date +%s%N)
echo "$orvo --help: $(( (end - start) / runs / 1000 )) us per run (mean of $runs)"
