#!/usr/bin/env bash
# Builds an optimised vorn beside the benchmark tools (build/bench) and prints one table per
# contract shape: wall time and peak memory of `vorn life` on generated contracts of 250, 1,000
# and 4,000 workloads (plain, rich, SVG), of a bare libyaml parse of the same file, their ratio,
# and the growth from N to 4N; then the scale targets of each shape. Not a test; ./test.sh does
# not run it.
#
# Usage: bench/run.sh [--runs R] [--sizes "N ..."] [--shapes "S ..."] [--micro [FILTER]]
#   --runs R     runs per measurement, the median is reported (default 5)
#   --sizes      contract sizes in workloads (default "250 1000 4000")
#   --shapes     contract shapes (default "full light"): full is the shape of
#                examples/gpu-fabric.vorn, light the short one of bench/contract_gen.h
#   --micro      also run the stage micro-benchmarks (Google Benchmark), optionally filtered,
#                e.g. --micro 'Projection.*/1000$'
# Each run is stopped after MEASURE_TIMEOUT seconds (default 120) and may map at most
# MEASURE_MAX_MIB MiB (default 4096); a presentation that hits a limit is not run at larger N.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=5
sizes="250 1000 4000"
shapes="full light"
micro=0
micro_filter=.
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --sizes) sizes=$2; shift 2 ;;
    --shapes) shapes=$2; shift 2 ;;
    --micro)
      micro=1; shift
      if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then micro_filter=$1; shift; fi ;;
    *) echo "usage: bench/run.sh [--runs R] [--sizes \"N ...\"] [--shapes \"S ...\"] [--micro [FILTER]]" >&2; exit 2 ;;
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

for shape in $shapes; do
  case $shape in full|light) ;; *) echo "bench/run.sh: the shapes are full and light" >&2; exit 2 ;; esac
done

# Every figure is keyed by "<shape>,<run>,<N>"; a run that hits a limit is not repeated at a
# larger N of the same shape.
declare -A wall cpu peak code note limited
for shape in $shapes; do
  for n in $sizes; do
    contract=$build/contracts/bench-$shape-$n.vorn
    "$build/gen_contract" --shape "$shape" "$n" >"$contract"
    for mode in floor plain rich svg; do
      k=$shape,$mode,$n
      if [ -n "${limited[$shape,$mode]:-}" ]; then
        wall[$k]=-; cpu[$k]=-; peak[$k]=-; code[$k]=skipped; note[$k]=${limited[$shape,$mode]}
        continue
      fi
      case $mode in
        floor) line=$(run_one "$build/yaml_floor" "$contract") ;;
        plain) line=$(run_one "$vorn" life "$contract" --plain) ;;
        rich) line=$(run_one "$vorn" life "$contract") ;;
        svg) line=$(run_one "$vorn" life "$contract" --svg) ;;
      esac
      read -r w u p c m <<<"$line"
      wall[$k]=$w
      cpu[$k]=$u
      peak[$k]=$p
      code[$k]=$c
      note[$k]=${m:-}
      if [ "$c" = 124 ]; then
        note[$k]="stopped after ${MEASURE_TIMEOUT:-120} s"
        limited[$shape,$mode]="not run: over the time limit at N=$n"
      elif [[ "${m:-}" == *bad_alloc* ]]; then
        note[$k]="stopped at the ${MEASURE_MAX_MIB:-4096} MiB memory limit"
        limited[$shape,$mode]="not run: over the memory limit at N=$n"
      fi
    done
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

describe() {
  case $1 in
    full) echo "full shape: every section of examples/gpu-fabric.vorn, some 2.6 KB per workload" ;;
    light) echo "light shape: a short entry, a GPU claim, a metric, a drift, a migrate and a decay, some 630 bytes per workload" ;;
  esac
}

# A failing run still costs the stages before its failure; it is shown, marked "partial".
status() {
  local k=$1
  if [ "${code[$k]}" = 0 ]; then echo "ok"; return; fi
  if [ "${code[$k]}" = skipped ]; then echo "${note[$k]}"; return; fi
  if [ "${code[$k]}" = 124 ] || [[ "${note[$k]}" == stopped* ]]; then
    echo "${note[$k]}"
    return
  fi
  local msg=${note[$k]}
  msg=${msg#*ERROR }
  echo "partial, exit ${code[$k]}: ${msg:0:70}"
}

# Whether a run was stopped at a limit (its figures are lower bounds).
stopped() { [ "${code[$1]}" = 124 ] || [[ "${note[$1]}" == stopped* ]]; }

ratio() {
  case "$1$2" in *-*) echo "-"; return ;; esac
  awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'
}
mib() {
  [ "$1" = - ] && { echo "-"; return; }
  awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'
}

row() { printf '%-28s %6s %9s %10s %10s %9s %8s %8s %8s %8s  %s\n' "$@"; }
rule() { printf '%s\n' "-------------------------------------------------------------------------------------------------------------------------------"; }

echo
echo "vorn scale benchmark: median of $runs runs on $(nproc) cores (load average $(cut -d' ' -f1-3 /proc/loadavg))"
echo "wall and CPU (user+system) time in ms, peak resident memory in MiB; x floor: wall time over the"
echo "bare parse of the same file; xN: growth from N/4 workloads; a run stopped at a limit gives lower bounds"
for shape in $shapes; do
  echo
  describe "$shape"
  row "run" "N" "input KiB" "wall ms" "cpu ms" "peak MiB" "x floor" "wall xN" "cpu xN" "mem xN" "status"
  rule
  prev=""
  for n in $sizes; do
    size_kib=$(( $(stat -c %s "$build/contracts/bench-$shape-$n.vorn") / 1024 ))
    for mode in floor plain rich svg; do
      k=$shape,$mode,$n
      w=${wall[$k]}
      u=${cpu[$k]}
      p=${peak[$k]}
      mb=$(mib "$p")
      xfloor=$(ratio "$w" "${wall[$shape,floor,$n]}")
      [ $mode = floor ] && xfloor="1.00"
      tg="-"; cg="-"; mg="-"
      if [ -n "$prev" ] && [ $((prev * 4)) = "$n" ] && ! stopped "$k" && ! stopped "$shape,$mode,$prev"; then
        tg=$(ratio "$w" "${wall[$shape,$mode,$prev]}")
        cg=$(ratio "$u" "${cpu[$shape,$mode,$prev]}")
        mg=$(ratio "$p" "${peak[$shape,$mode,$prev]}")
      fi
      if stopped "$k"; then
        w=">$w"; u=">$u"; mb=">$mb"; xfloor=">$xfloor"
      fi
      row "$(label $mode)" "$n" "$size_kib" "$w" "$u" "$mb" "$xfloor" "$tg" "$cg" "$mg" "$(status "$k")"
    done
    prev=$n
  done
done
echo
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
for shape in $shapes; do
  echo "  $shape shape:"
  if [ -n "${wall[$shape,plain,1000]:-}" ]; then
    x=$(ratio "${wall[$shape,plain,1000]}" "${wall[$shape,floor,1000]}")
    xc=$(ratio "${cpu[$shape,plain,1000]}" "${cpu[$shape,floor,1000]}")
    k=${peak[$shape,plain,1000]}
    if stopped "$shape,plain,1000"; then x=">$x"; xc=">$xc"; k=">$k"; fi
    printf '    1,000 workloads at most 5x the bare parse:   %9sx     %s (CPU time: %s)\n' "$x" "$(check "$x" 'v <= 5')" "$xc$(xsuffix "$xc")"
    printf '    peak memory at 1,000 workloads under 64 MiB: %9s MiB  %s\n' "$(mib "${k#>}")" "$(check "$k" 'v < 65536')"
  fi
  if [ -n "${wall[$shape,plain,1000]:-}" ] && [ -n "${wall[$shape,plain,4000]:-}" ]; then
    g=$(ratio "${wall[$shape,plain,4000]}" "${wall[$shape,plain,1000]}")
    gc=$(ratio "${cpu[$shape,plain,4000]}" "${cpu[$shape,plain,1000]}")
    if stopped "$shape,plain,1000" || stopped "$shape,plain,4000"; then g=-; gc=-; fi
    printf '    4x the workloads at most 4.4x the time:      %9s      %s (CPU time: %s)\n' \
      "$g$(xsuffix "$g")" "$(check "$g" 'v <= 4.4')" "$gc$(xsuffix "$gc")"
  fi
done
printf '  vorn --help under 2 ms:                        %9s ms   %s (CPU time: %s ms)\n' "$help_wall" "$(check "$help_wall" 'v < 2')" "$help_cpu"

if [ $micro = 1 ]; then
  echo
  "$build/vorn_micro" --benchmark_filter="$micro_filter"
fi
