#!/usr/bin/env bash
# Builds an optimised vorn beside the benchmark tools (build/bench) and prints one table per
# contract shape: wall time and peak memory of `vorn life` on generated contracts of 250, 1,000
# and 4,000 workloads (plain, rich, SVG, HTML, motion page), of a bare libyaml parse of the same
# file, their ratio, and the growth from N to 4N; then each target beside its figure. The runs of
# one contract are paired: one run of each in turn, so a change in the host's load falls on all
# of them alike. Not a test; ./test.sh does not run it.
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
err=$build/contracts/stderr

modes="floor plain rich svg html video"
# The command of one mode on one contract.
command_of() {
  case $1 in
    floor) echo "$build/yaml_floor $2" ;;
    plain) echo "$vorn life $2 --plain" ;;
    rich) echo "$vorn life $2" ;;
    svg) echo "$vorn life $2 --svg" ;;
    html) echo "$vorn life $2 --html" ;;
    video) echo "$vorn life $2 --video" ;;
    help) echo "$vorn --help" ;;
    empty) echo "$build/empty_program" ;;
  esac
}

# Runs the modes given, paired, and sets their figures under "<key>,<mode>" and "<key>,<mode>,<N>".
# A mode already stopped at a limit for this key is not run again.
declare -A wall cpu peak code note limited
run_paired() {
  local key=$1 n=$2 contract=$3
  shift 3
  local args=() run=() mode
  for mode in "$@"; do
    if [ -n "${limited[$key,$mode]:-}" ]; then
      wall[$key,$mode,$n]=-; cpu[$key,$mode,$n]=-; peak[$key,$mode,$n]=-
      code[$key,$mode,$n]=skipped; note[$key,$mode,$n]=${limited[$key,$mode]}
      continue
    fi
    [ ${#args[@]} -gt 0 ] && args+=(--)
    # shellcheck disable=SC2207 # the commands hold no spaces of their own
    args+=($(command_of "$mode" "$contract"))
    run+=("$mode")
  done
  [ ${#run[@]} -eq 0 ] && return
  local i=0 w u p c m k
  while read -r w u p c; do
    mode=${run[$i]}
    k=$key,$mode,$n
    m=$(sed 's/\x1b\[[0-9;]*m//g' "$err.$i" | head -n 1 | cut -c 1-200)
    wall[$k]=$w; cpu[$k]=$u; peak[$k]=$p; code[$k]=$c; note[$k]=${m:-}
    if [ "$c" = 124 ]; then
      note[$k]="stopped after ${MEASURE_TIMEOUT:-120} s"
      limited[$key,$mode]="not run: over the time limit at N=$n"
    elif [[ "${m:-}" == *bad_alloc* ]]; then
      note[$k]="stopped at the ${MEASURE_MAX_MIB:-4096} MiB memory limit"
      limited[$key,$mode]="not run: over the memory limit at N=$n"
    fi
    i=$((i + 1))
  done < <("$measure" "$runs" "$err" "${args[@]}")
}

for shape in $shapes; do
  case $shape in full|light) ;; *) echo "bench/run.sh: the shapes are full and light" >&2; exit 2 ;; esac
done

# Every figure is keyed by "<shape>,<mode>,<N>"; a mode that hits a limit is not repeated at a
# larger N of the same shape.
for shape in $shapes; do
  for n in $sizes; do
    contract=$build/contracts/bench-$shape-$n.vorn
    "$build/gen_contract" --shape "$shape" "$n" >"$contract"
    # shellcheck disable=SC2086
    run_paired "$shape" "$n" "$contract" $modes
  done
done
# Start-up is short and noisy, so it gets at least 25 runs, paired with an empty program linked
# the same way.
help_runs=$(( runs > 25 ? runs : 25 ))
runs=$help_runs run_paired start 0 - empty help

label() {
  case $1 in
    floor) echo "yaml floor (libyaml events)" ;;
    plain) echo "vorn life --plain" ;;
    rich) echo "vorn life (rich)" ;;
    svg) echo "vorn life --svg" ;;
    html) echo "vorn life --html" ;;
    video) echo "vorn life --video" ;;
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
    for mode in $modes; do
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
for mode in empty help; do
  k=start,$mode,0
  row "$([ $mode = help ] && echo "vorn --help" || echo "empty static program")" "-" "-" "${wall[$k]}" "${cpu[$k]}" \
    "$(mib "${peak[$k]}")" "-" "-" "-" "-" "$([ "${code[$k]}" = 0 ] && echo ok || echo "exit ${code[$k]}")"
done

echo
echo "targets (wall time; CPU time in brackets; a partial run measures only the stages that exist):"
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
# A ratio of two figures of the table, ">" when either run was stopped at a limit.
figure_ratio() {
  local -n f=$1
  local r
  r=$(ratio "${f[$2]:--}" "${f[$3]:--}")
  if [ "$r" != - ] && { stopped "$2" || stopped "$3"; }; then r=">$r"; fi
  echo "$r"
}
target() { printf '    %-60s %10s  %s\n' "$1" "$2" "$3"; }
for shape in $shapes; do
  echo "  $shape shape:"
  for n in $sizes; do
    k=$shape,plain,$n
    [ -n "${peak[$k]:-}" ] || continue
    bytes=$(stat -c %s "$build/contracts/bench-$shape-$n.vorn")
    bound=$(awk -v b="$bytes" 'BEGIN { printf "%.0f", (24 * b + 16 * 1048576) / 1024 }')
    p=${peak[$k]}
    stopped "$k" && p=">$p"
    target "peak memory at $n at most 24 x bytes + 16 MiB ($(mib "$bound") MiB)" "$(mib "${p#>}") MiB" \
      "$(check "$p" "v <= $bound")"
  done
  if [ -n "${wall[$shape,plain,1000]:-}" ]; then
    x=$(figure_ratio wall "$shape,plain,1000" "$shape,floor,1000")
    xc=$(figure_ratio cpu "$shape,plain,1000" "$shape,floor,1000")
    target "1,000 workloads at most 7x the bare parse" "${x}x" "$(check "$x" 'v <= 7') [${xc}x: $(check "$xc" 'v <= 7')]"
    target "1,000 workloads at most 4x the bare parse" "${x}x" "$(check "$x" 'v <= 4') [${xc}x: $(check "$xc" 'v <= 4')]"
    for mode in rich svg html video; do
      r=$(figure_ratio wall "$shape,$mode,1000" "$shape,plain,1000")
      rc=$(figure_ratio cpu "$shape,$mode,1000" "$shape,plain,1000")
      target "$(label $mode) at 1,000 at most 1.2x --plain" "${r}x" "$(check "$r" 'v <= 1.2') [${rc}x: $(check "$rc" 'v <= 1.2')]"
    done
  fi
  if [ -n "${wall[$shape,plain,1000]:-}" ] && [ -n "${wall[$shape,plain,4000]:-}" ]; then
    g=$(figure_ratio wall "$shape,plain,4000" "$shape,plain,1000")
    gc=$(figure_ratio cpu "$shape,plain,4000" "$shape,plain,1000")
    gm=$(figure_ratio peak "$shape,plain,4000" "$shape,plain,1000")
    target "4x the workloads at most 4.4x the time" "${g}x" "$(check "$g" 'v <= 4.4') [${gc}x: $(check "$gc" 'v <= 4.4')]"
    target "4x the workloads at most 4.4x the memory" "${gm}x" "$(check "$gm" 'v <= 4.4')"
  fi
done
h=$(figure_ratio wall start,help,0 start,empty,0)
hc=$(figure_ratio cpu start,help,0 start,empty,0)
echo "  start-up:"
target "vorn --help at most 1.3x an empty static program" "${h}x" "$(check "$h" 'v <= 1.3') [${hc}x: $(check "$hc" 'v <= 1.3')]"

if [ $micro = 1 ]; then
  echo
  "$build/vorn_micro" --benchmark_filter="$micro_filter"
fi
