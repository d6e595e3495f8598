#!/usr/bin/env bash
# Builds an optimised vorn beside the benchmark tools (build/bench) and prints one table: wall
# time and peak memory of `vorn life` on generated contracts of 250, 1,000 and 4,000 workloads
# (plain, rich, SVG), of a bare libyaml parse of the same file, their ratio, and the growth
# from N to 4N; then the scale targets. Not a test; ./test.sh does not run it.
#
# Usage: bench/run.sh [--runs R] [--sizes "N ..."] [--micro [FILTER]]
#   --runs R     runs per measurement, the median is reported (default 5)
#   --sizes      contract sizes in workloads (default "250 1000 4000")
#   --micro      also run the stage micro-benchmarks (Google Benchmark), optionally filtered,
#                e.g. --micro 'Projection.*/1000$'
# Each run is stopped after MEASURE_TIMEOUT seconds (default 120) and may map at most
# MEASURE_MAX_MIB MiB (default 4096); a presentation that hits a limit is not run at larger N.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=5
sizes="250 1000 4000"
micro=0
micro_filter=.
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --sizes) sizes=$2; shift 2 ;;
    --micro)
      micro=1; shift
      if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then micro_filter=$1; shift; fi ;;
    *) echo "usage: bench/run.sh [--runs R] [--sizes \"N ...\"] [--micro [FILTER]]" >&2; exit 2 ;;
  esac
done

scripts/install-deps libbenchmark-dev time

build=build/bench
cmake -S bench -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
if ! log=$(cmake --build "$build" -j "$(nproc)" 2>&1); then
  echo "$log" >&2
  exit 1
fi
vorn=$build/build-main/vorn
measure=$build/measure
mkdir -p "$build/contracts"
err=$build/contracts/stderr.txt

# One result line: "<wall ms> <cpu ms> <peak KiB> <exit code> <first stderr line, colours stripped>".
run_one() {
  local result
  result=$("$measure" "$runs" "$err" "$@")
  local message
  message=$(sed 's/\x1b\[[0-9;]*m//g' "$err" | head -n 1 | cut -c 1-200)
  echo "$result $message"
}

declare -A wall cpu peak code note limited
for n in $sizes; do
  contract=$build/contracts/bench-$n.vorn
  "$build/gen_contract" "$n" >"$contract"
  for mode in floor plain rich svg; do
    if [ -n "${limited[$mode]:-}" ]; then
      wall[$mode,$n]=-; cpu[$mode,$n]=-; peak[$mode,$n]=-; code[$mode,$n]=skipped; note[$mode,$n]=${limited[$mode]}
      continue
    fi
    case $mode in
      floor) line=$(run_one "$build/yaml_floor" "$contract") ;;
      plain) line=$(run_one "$vorn" life "$contract" --plain) ;;
      rich) line=$(run_one "$vorn" life "$contract") ;;
      svg) line=$(run_one "$vorn" life "$contract" --svg) ;;
    esac
    read -r w u p c m <<<"$line"
    wall[$mode,$n]=$w
    cpu[$mode,$n]=$u
    peak[$mode,$n]=$p
    code[$mode,$n]=$c
    note[$mode,$n]=${m:-}
    if [ "$c" = 124 ]; then
      note[$mode,$n]="stopped after ${MEASURE_TIMEOUT:-120} s"
      limited[$mode]="not run: over the time limit at N=$n"
    elif [[ "${m:-}" == *bad_alloc* ]]; then
      note[$mode,$n]="stopped at the ${MEASURE_MAX_MIB:-4096} MiB memory limit"
      limited[$mode]="not run: over the memory limit at N=$n"
    fi
  done
done
# Start-up is short and noisy, so it gets at least 25 runs.
help_runs=$(( runs > 25 ? runs : 25 ))
read -r help_wall help_cpu help_peak help_code _ <<<"$(runs=$help_runs run_one "$vorn" --help)"

label() {
  case $1 in
    floor) echo "yaml floor (libyaml events)" ;;
    plain) echo "vorn life --plain" ;;
    rich) echo "vorn life (rich)" ;;
    svg) echo "vorn life --svg" ;;
  esac
}

# A failing run still costs the stages before its failure; it is shown, marked "partial".
status() {
  local mode=$1 n=$2
  if [ "${code[$mode,$n]}" = 0 ]; then echo "ok"; return; fi
  if [ "${code[$mode,$n]}" = skipped ]; then echo "${note[$mode,$n]}"; return; fi
  if [ "${code[$mode,$n]}" = 124 ] || [[ "${note[$mode,$n]}" == stopped* ]]; then
    echo "${note[$mode,$n]}"
    return
  fi
  local msg=${note[$mode,$n]}
  msg=${msg#*ERROR }
  echo "partial, exit ${code[$mode,$n]}: ${msg:0:70}"
}

# Whether a run was stopped at a limit (its figures are lower bounds).
stopped() { [ "${code[$1,$2]}" = 124 ] || [[ "${note[$1,$2]}" == stopped* ]]; }

ratio() {
  case "$1$2" in *-*) echo "-"; return ;; esac
  awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'
}
mib() {
  [ "$1" = - ] && { echo "-"; return; }
  awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'
}

row() { printf '%-28s %6s %9s %10s %10s %9s %8s %8s %8s %8s  %s\n' "$@"; }

echo
echo "vorn scale benchmark: median of $runs runs on $(nproc) cores (load average $(cut -d' ' -f1-3 /proc/loadavg))"
echo "wall and CPU (user+system) time in ms, peak resident memory in MiB; x floor: wall time over the"
echo "bare parse of the same file; xN: growth from N/4 workloads; a run stopped at a limit gives lower bounds"
echo
row "run" "N" "input KiB" "wall ms" "cpu ms" "peak MiB" "x floor" "wall xN" "cpu xN" "mem xN" "status"
printf '%s\n' "-------------------------------------------------------------------------------------------------------------------------------"
prev=""
for n in $sizes; do
  size_kib=$(( $(stat -c %s "$build/contracts/bench-$n.vorn") / 1024 ))
  for mode in floor plain rich svg; do
    w=${wall[$mode,$n]}
    u=${cpu[$mode,$n]}
    p=${peak[$mode,$n]}
    mb=$(mib "$p")
    xfloor=$(ratio "$w" "${wall[floor,$n]}")
    [ $mode = floor ] && xfloor="1.00"
    tg="-"; cg="-"; mg="-"
    if [ -n "$prev" ] && [ $((prev * 4)) = "$n" ] && ! stopped $mode "$n" && ! stopped $mode "$prev"; then
      tg=$(ratio "$w" "${wall[$mode,$prev]}")
      cg=$(ratio "$u" "${cpu[$mode,$prev]}")
      mg=$(ratio "$p" "${peak[$mode,$prev]}")
    fi
    if stopped $mode "$n"; then
      w=">$w"; u=">$u"; mb=">$mb"; xfloor=">$xfloor"
    fi
    row "$(label $mode)" "$n" "$size_kib" "$w" "$u" "$mb" "$xfloor" "$tg" "$cg" "$mg" "$(status $mode "$n")"
  done
  prev=$n
done
row "vorn --help" "-" "-" "$help_wall" "$help_cpu" "$(mib "$help_peak")" "-" "-" "-" "-" \
  "$([ "$help_code" = 0 ] && echo ok || echo "exit $help_code")"

echo
echo "targets (vorn life --plain; a partial run measures only the stages that exist):"
# "x" after a ratio, nothing after "-".
xsuffix() { [ "$1" = - ] || echo x; }
# check <value> <awk condition on v>: "met", "MISSED", or "not measured" for a skipped run.
check() {
  [ "$1" = - ] && { echo "not measured"; return; }
  local v=${1#>} bound=""
  [ "$v" != "$1" ] && bound=" (lower bound: run stopped at a limit)"
  if [ "$(awk -v v="$v" "BEGIN { print ($2) ? 1 : 0 }")" = 1 ]; then
    if [ -n "$bound" ]; then echo "unknown$bound"; else echo "met"; fi
  else
    echo "MISSED$bound"
  fi
}
if [ -n "${wall[plain,1000]:-}" ]; then
  x=$(ratio "${wall[plain,1000]}" "${wall[floor,1000]}")
  xc=$(ratio "${cpu[plain,1000]}" "${cpu[floor,1000]}")
  k=${peak[plain,1000]}
  if stopped plain 1000; then x=">$x"; xc=">$xc"; k=">$k"; fi
  printf '  1,000 workloads at most 5x the bare parse:   %9sx     %s (CPU time: %s)\n' "$x" "$(check "$x" 'v <= 5')" "$xc$(xsuffix "$xc")"
  printf '  peak memory at 1,000 workloads under 64 MiB: %9s MiB  %s\n' "$(mib "${k#>}")" "$(check "$k" 'v < 65536')"
fi
if [ -n "${wall[plain,1000]:-}" ] && [ -n "${wall[plain,4000]:-}" ]; then
  g=$(ratio "${wall[plain,4000]}" "${wall[plain,1000]}")
  gc=$(ratio "${cpu[plain,4000]}" "${cpu[plain,1000]}")
  if stopped plain 1000 || stopped plain 4000; then g=-; gc=-; fi
  printf '  4x the workloads at most 4.4x the time:      %9s      %s (CPU time: %s)\n' \
    "$g$(xsuffix "$g")" "$(check "$g" 'v <= 4.4')" "$gc$(xsuffix "$gc")"
fi
printf '  vorn --help under 2 ms:                      %9s ms   %s (CPU time: %s ms)\n' "$help_wall" "$(check "$help_wall" 'v < 2')" "$help_cpu"

if [ $micro = 1 ]; then
  echo
  "$build/vorn_micro" --benchmark_filter="$micro_filter"
fi
