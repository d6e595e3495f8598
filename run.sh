#!/usr/bin/env bash
# Builds vorn and runs it: with no arguments, the whole life of the shipped example contract in
# the rich terminal presentation; otherwise vorn with the given arguments.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release --target vorn >/dev/null
if [ $# -eq 0 ]; then
  set -- life examples/edge-inference.vorn
fi
exec build/release/vorn "$@"
