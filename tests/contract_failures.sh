#!/usr/bin/env bash
# Each tests/fixtures/contracts/<name>.vorn must fail compilation with exactly the one-line
# message in <name>.expected (after the runtime error banner), exit 1 and print nothing on stdout.
set -u
cd "$(dirname "$0")/.."
bin=${VORN_BIN:?VORN_BIN must name the vorn binary}
banner=$'\e[1m\e[31mQVR · ERROR\e[0m '
passed=0 failed=0
for contract in tests/fixtures/contracts/*.vorn; do
  expected="${contract%.vorn}.expected"
  out=$("$bin" life "$contract" --plain 2>/dev/null)
  err=$("$bin" life "$contract" --plain 2>&1 >/dev/null)
  code=$?
  want="$banner$(cat "$expected")"
  if [ "$code" -eq 1 ] && [ -z "$out" ] && [ "$err" = "$want" ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    printf 'FAIL %s (exit %s)\n  want: %s\n  got:  %s\n' "$contract" "$code" "$(cat "$expected")" "${err#"$banner"}"
  fi
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
