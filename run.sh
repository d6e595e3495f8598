#!/usr/bin/env bash
# Builds vorn and runs it with the given arguments; with none it prints the root help.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release --target vorn >/dev/null
exec build/release/vorn "$@"
