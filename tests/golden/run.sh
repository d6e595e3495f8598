#!/usr/bin/env bash
# Runs every golden CLI case through the vorn binary and compares its output byte for byte.
#
# A case is a folder tests/golden/<case>/ holding:
#   args        one argument per line (an empty line is an empty argument); the token {dir}
#               stands for the case folder, relative to the repository root
#   stdout, stderr, exit
#               the expected standard output, standard error and exit code
#   stdout_to   optional: a path standard output is sent to instead (e.g. /dev/full); the
#               case then has no stdout file
#   anything else the case names, such as contract.vorn
# Every stream is compared byte for byte, so a missing or extra final line end fails.
#
# A case is named for what it shows:
#   <lens>_<presentation>_<contract>   one perspective's output, e.g. semantic_svg_gpu-fabric,
#       life_plain_edge-inference, workload-kv-cache_plain_gpu-fabric. <presentation> is the
#       one asked for (rich when no option names one; lenses other than life, semantic,
#       relationships, lifecycle and adaptation answer every presentation with their plain
#       text); <contract> is an example's file name
#       (edge-inference, gpu-fabric) or the case's own contract.vorn, named for what it holds.
#   <command>_<what>   an argument or error case of `vorn` (root) or `vorn life`, e.g.
#       root_help_long, life_lens_twice, life_contract_duplicate_key (a contract that must
#       fail compilation with one exact message).
#
# Usage: VORN_BIN=path/to/vorn tests/golden/run.sh [case ...]
# VORN_UPDATE_GOLDEN=1 rewrites the expected files from the program's output (the unit tests
# that compare whole outputs with files under tests/fixtures answer to the same variable); read
# every rewritten file line by line before keeping it.
set -uo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root" || exit 2
bin="${VORN_BIN:-build/release/vorn}"
case "$bin" in /*) ;; *) bin="$root/$bin" ;; esac
if [ ! -x "$bin" ]; then
  echo "golden: vorn binary not found at $bin (set VORN_BIN)" >&2
  exit 2
fi
update="${VORN_UPDATE_GOLDEN:-0}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

if [ $# -gt 0 ]; then
  cases=()
  for name in "$@"; do cases+=("tests/golden/$name"); done
else
  cases=()
  for dir in tests/golden/*/; do cases+=("${dir%/}"); done
fi

passed=0
failed=0
for dir in "${cases[@]}"; do
  name="${dir##*/}"
  if [ ! -f "$dir/args" ]; then
    echo "FAIL $name: no args file"
    failed=$((failed + 1))
    continue
  fi

  args=()
  while IFS= read -r line || [ -n "$line" ]; do
    args+=("${line//\{dir\}/$dir}")
  done <"$dir/args"

  out="$work/stdout"
  err="$work/stderr"
  target="$out"
  if [ -f "$dir/stdout_to" ]; then
    IFS= read -r target <"$dir/stdout_to"
  fi
  "$bin" "${args[@]}" >"$target" 2>"$err"
  code=$?
  printf '%s\n' "$code" >"$work/exit"

  if [ "$update" = "1" ]; then
    [ -f "$dir/stdout_to" ] || cp "$out" "$dir/stdout"
    cp "$err" "$dir/stderr"
    cp "$work/exit" "$dir/exit"
    echo "UPDATED $name"
    passed=$((passed + 1))
    continue
  fi

  ok=1
  streams=(stderr exit)
  [ -f "$dir/stdout_to" ] || streams=(stdout stderr exit)
  for stream in "${streams[@]}"; do
    if [ ! -f "$dir/$stream" ]; then
      echo "FAIL $name: expected file $stream is missing"
      ok=0
    elif ! cmp -s "$dir/$stream" "$work/$stream"; then
      echo "FAIL $name: $stream differs"
      diff -u --label "expected/$stream" --label "actual/$stream" "$dir/$stream" "$work/$stream" | cat -v
      ok=0
    fi
  done
  if [ $ok -eq 1 ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
  fi
done

echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
