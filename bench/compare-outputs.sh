#!/usr/bin/env bash
# Runs two vorn builds on the same contracts under every lens and presentation and fails on the
# first case whose standard output, standard error or exit code differs. It is the net for a
# change that must keep every output byte: a clean-up, a new data model, a faster path.
#
# Usage: bench/compare-outputs.sh [-j JOBS] OLD_VORN NEW_VORN [CONTRACT...]
#   -j JOBS   cases run at once (default: the number of processors)
# Without contracts it takes the default corpus described in tests/corpus/README.md: the
# examples, the golden cases' contracts, the contracts that fail on purpose, the fuzzed
# contracts, and generated contracts of 10, 250 and 1,000 workloads in both benchmark shapes
# (written to build/compare/ by the generator, built there from bench/).
#
# A case is one contract, one lens and one presentation flag:
#   lens  none; semantic relationships lifecycle adaptation; objective workload evidence drift
#         reflex continuity recovery resources policy economics security proof diagnostics; and
#         workload:<name> for the first, middle and last declared workload
#   flag  none, --plain, --svg, --html, --video
# The workload names are read from the old build's plain account of the contract (the line after
# "Workload execution surfaces"); a contract that has none, such as one that fails to compile,
# gets no workload:<name> cases, and its error is compared under every other lens and flag.
#
# The cases are grouped in units (a small contract, or one lens of a large one). A unit's cases
# run from a POSIX sh worker, which starts a process at about half the cost of bash, appending
# each binary's outputs to one pair of files that one cmp per stream compares; so a case costs
# just its two vorn runs. Only a unit that differs is run again, a case at a time, to name the
# case and show the first differing line.
set -uo pipefail
LC_ALL=C  # byte semantics for the shell's own string handling; not passed to vorn

lenses=(semantic relationships lifecycle adaptation objective workload evidence drift reflex
        continuity recovery resources policy economics security proof diagnostics)
flags=(--plain --svg --html --video)

usage() {
  echo "usage: bench/compare-outputs.sh [-j JOBS] OLD_VORN NEW_VORN [CONTRACT...]" >&2
  exit 2
}

# Shows the one line where two outputs first differ, from cmp's account of the first difference.
first_difference() {
  local a=$1 b=$2 said line note=""
  said=$(cmp -- "$a" "$b" 2>&1)
  case $said in
    *"which is empty"*) line=1 ;;
    *", in line "*) line=${said##*in line }; note=" (one output ends there without a line feed)" ;;
    *"after byte "*", line "*) line=$(( ${said##*, line } + 1 )) ;;
    *", line "*) line=${said##*, line } ;;
    *) echo "    $said"; return ;;
  esac
  local x y
  x=$(sed -n "${line}{p;q}" "$a"; echo .); x=${x%.}; x=${x%$'\n'}
  y=$(sed -n "${line}{p;q}" "$b"; echo .); y=${y%.}; y=${y%$'\n'}
  local lines_a lines_b
  lines_a=$(sed -n '$=' "$a"); lines_b=$(sed -n '$=' "$b")
  # The first differing byte of the line, by halving the common prefix.
  local lo=0 hi=${#x}
  [ ${#y} -lt "$hi" ] && hi=${#y}
  while [ "$lo" -lt "$hi" ]; do
    local mid=$(( (lo + hi + 1) / 2 ))
    if [ "${x:0:mid}" = "${y:0:mid}" ]; then lo=$mid; else hi=$((mid - 1)); fi
  done
  echo "  first difference at line $line, byte $((lo + 1)) of the line$note:"
  excerpt "old" "$x" "$lo" "$line" "${lines_a:-0}"
  excerpt "new" "$y" "$lo" "$line" "${lines_b:-0}"
}

# One side of a differing line, cut around the difference, escapes made visible.
excerpt() {
  local who=$1 text=$2 at=$3 line=$4 lines=$5
  if [ "$line" -gt "$lines" ]; then
    echo "    $who: (the output ends after line $lines)"
    return
  fi
  local from=$(( at > 60 ? at - 60 : 0 ))
  local cut=${text:from:160}
  [ "$from" -gt 0 ] && cut="...$cut"
  [ ${#text} -gt $((from + 160)) ] && cut="$cut..."
  cut=${cut//$'\e'/'\e'}
  cut=${cut//$'\r'/'\r'}
  cut=${cut//$'\t'/'\t'}
  echo "    $who: $cut"
}

# Worker: --prepare OLD WORK (INDEX CONTRACT)... writes each contract's units to WORK/units:
# UNIT.sh, the unit's cases as lines of the sh worker, and UNIT, the same cases as NUL-separated
# triples of contract, lens and flag ("-" for none) for the rerun that names a case. It prints
# "SIZE UNIT" for each unit so the largest contracts can be started first.
prepare() {
  local old=$1 work=$2
  shift 2
  while [ $# -ge 2 ]; do
    local index=$1 contract=$2
    shift 2
    local size names
    size=$(stat -c %s -- "$contract" 2>/dev/null) || size=0
    names=$("$old" life "$contract" --plain 2>/dev/null </dev/null |
              sed -n '/^  Workload execution surfaces$/{n;p;q}')
    local chosen=()
    if [ -n "$names" ]; then
      local rest=${names#    } all=()
      while [[ $rest == *" · "* ]]; do
        all+=("${rest%% · *}")
        rest=${rest#* · }
      done
      all+=("$rest")
      local n=${#all[@]}
      chosen=("${all[0]}")
      [ "$n" -ge 3 ] && chosen+=("${all[n / 2]}")
      [ "$n" -ge 2 ] && chosen+=("${all[n - 1]}")
    fi
    # Arguments quoted for sh: inside single quotes, each ' becomes '\''.
    local quoted="'${contract//\'/\'\\\'\'}'"
    local lens flag lens_arg flag_arg big=0 row=0 unit=$index.0
    [ "$size" -ge 65536 ] && big=1
    for lens in - "${lenses[@]}" "${chosen[@]/#/workload:}"; do
      [ $big = 1 ] && unit=$index.$row
      lens_arg=""
      [ "$lens" = - ] || lens_arg=" '--lens=${lens//\'/\'\\\'\'}'"
      for flag in - "${flags[@]}"; do
        flag_arg=""
        [ "$flag" = - ] || flag_arg=" $flag"
        printf 'c %s%s%s\n' "$quoted" "$lens_arg" "$flag_arg" >>"$work/units/$unit.sh"
        printf '%s\0%s\0%s\0' "$contract" "$lens" "$flag" >>"$work/units/$unit"
      done
      if [ $big = 1 ] || [ $row = 0 ]; then echo "$size $unit"; fi
      row=$((row + 1))
    done
  done
}

# The sh worker: sh worker.sh OLD NEW WORK UNIT... runs each unit's cases (lines "c ARGS...")
# with both binaries, appending each binary's standard output and standard error to its own
# files with a separator after each case that carries the exit code (outputs never hold the
# control character 0x1f that starts it). When a unit's files differ it names the unit in
# WORK/failed and exits 255, which stops xargs from starting more; a worker still running sees
# WORK/failed before its next unit. WORK/out/PID.busy lives as long as the worker.
write_worker() {
  cat >"$1" <<'EOF_WORKER'
old=$1 new=$2 work=$3
shift 3
out=$work/out/$$
: >"$out.busy"
c() {
  "$old" life "$@" </dev/null >>"$out.o1" 2>>"$out.e1"
  x1=$?
  "$new" life "$@" </dev/null >>"$out.o2" 2>>"$out.e2"
  x2=$?
  printf '\n\037 exit %d\n' "$x1" >>"$out.o1"
  printf '\n\037\n' >>"$out.e1"
  printf '\n\037 exit %d\n' "$x2" >>"$out.o2"
  printf '\n\037\n' >>"$out.e2"
  n=$((n + 1))
}
for unit; do
  [ -e "$work/failed" ] && break
  : >"$out.o1"; : >"$out.e1"; : >"$out.o2"; : >"$out.e2"
  n=0
  . "$work/units/$unit.sh"
  echo "$n" >>"$work/counts"
  if ! cmp -s "$out.o1" "$out.o2" || ! cmp -s "$out.e1" "$out.e2"; then
    echo "$unit" >>"$work/failed"
    rm -f "$out.busy"
    exit 255
  fi
done
rm -f "$out.busy"
EOF_WORKER
}

# Runs the cases of a unit that differed one at a time, into files of their own, and writes the
# account of the first that differs to WORK/report.
name_the_case() {
  local unit=$1 k x1 x2 stream="" contract lens flag args=()
  local o1=$work/out/name.o1 e1=$work/out/name.e1 o2=$work/out/name.o2 e2=$work/out/name.e2
  local cases
  mapfile -d '' cases <"$work/units/$unit"
  for ((k = 0; k < ${#cases[@]}; k += 3)); do
    contract=${cases[k]} lens=${cases[k + 1]} flag=${cases[k + 2]}
    args=(life "$contract")
    [ "$lens" = - ] || args+=("--lens=$lens")
    [ "$flag" = - ] || args+=("$flag")
    "$old" "${args[@]}" </dev/null >"$o1" 2>"$e1"
    x1=$?
    "$new" "${args[@]}" </dev/null >"$o2" 2>"$e2"
    x2=$?
    if [ "$x1" != "$x2" ]; then
      stream=exit
    elif ! cmp -s -- "$o1" "$o2"; then
      stream=stdout
    elif ! cmp -s -- "$e1" "$e2"; then
      stream=stderr
    fi
    [ -n "$stream" ] && break
  done
  {
    echo "compare-outputs: the outputs differ"
    if [ -z "$stream" ]; then
      echo "  in one of the cases of contract ${cases[0]}, but not when they ran again one by one:"
      echo "  an output that changes from run to run"
      return
    fi
    [ "$lens" = - ] && lens="(none)"
    [ "$flag" = - ] && flag="(none)"
    echo "  case: contract $contract, lens $lens, flag $flag"
    printf '  run:  vorn'
    printf ' %q' "${args[@]}"
    echo
    case $stream in
      exit) echo "  exit code: old $x1, new $x2" ;;
      stdout) echo "  standard output differs"; first_difference "$o1" "$o2" ;;
      stderr) echo "  standard error differs"; first_difference "$e1" "$e2" ;;
    esac
  } >"$work/report"
}

case ${1:-} in
  --prepare) shift; prepare "$@"; exit 0 ;;
esac

jobs=$(nproc)
while [ $# -gt 0 ]; do
  case $1 in
    -j) [ $# -ge 2 ] || usage; jobs=$2; shift 2 ;;
    -j*) jobs=${1#-j}; shift ;;
    --jobs=*) jobs=${1#--jobs=}; shift ;;
    -h|--help) sed -n '2,/^set /{/^set /d;s/^# \{0,1\}//;p}' "$0"; exit 0 ;;
    --) shift; break ;;
    -*) usage ;;
    *) break ;;
  esac
done
[[ $jobs =~ ^[1-9][0-9]*$ ]] || usage
[ $# -ge 2 ] || usage

absolute() { case $1 in /*) echo "$1" ;; *) echo "$PWD/$1" ;; esac; }
old=$(absolute "$1")
new=$(absolute "$2")
shift 2
for bin in "$old" "$new"; do
  if [ ! -x "$bin" ] || [ -d "$bin" ]; then
    echo "compare-outputs: no vorn binary at $bin" >&2
    exit 2
  fi
done
self=$(absolute "$0")
root=$(cd "$(dirname "$self")/.." && pwd)

contracts=("$@")
if [ ${#contracts[@]} -eq 0 ]; then
  # The default corpus, named relative to the repository root so the cases read short.
  cd "$root" || exit 2
  gen=build/compare/gen_contract
  sources=(bench/gen_contract.cpp bench/contract_gen.cpp bench/contract_gen.h)
  stale=0
  [ -x "$gen" ] || stale=1
  for s in "${sources[@]}"; do [ "$s" -nt "$gen" ] && stale=1; done
  mkdir -p build/compare/corpus
  if [ $stale = 1 ]; then
    echo "compare-outputs: building the contract generator" >&2
    "${CXX:-g++}" -std=c++20 -O2 -o "$gen.tmp" bench/gen_contract.cpp bench/contract_gen.cpp || exit 2
    mv -f "$gen.tmp" "$gen"
  fi
  for shape in full light; do
    for n in 10 250 1000; do
      out=build/compare/corpus/$shape-$n.vorn
      "$gen" --shape "$shape" "$n" >"$out.tmp" || exit 2
      mv -f "$out.tmp" "$out"
      contracts+=("$out")
    done
  done
  shopt -s nullglob
  contracts+=(examples/*.vorn tests/golden/*/*.vorn tests/corpus/*/*.vorn)
  shopt -u nullglob
  # A contract that is not there: the read error is output too.
  contracts+=(tests/corpus/failing/absent.vorn)
fi

work=$(mktemp -d "${TMPDIR:-$( [ -w /dev/shm ] && echo /dev/shm || echo /tmp )}/compare-outputs.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/units" "$work/out"

for i in "${!contracts[@]}"; do printf '%s\0%s\0' "$i" "${contracts[i]}"; done |
  xargs -0 -r -P "$jobs" -n 8 "$BASH" "$self" --prepare "$old" "$work" >"$work/sizes" || exit 2
# Largest contracts first, so their slow cases do not trail at the end.
sort -k1,1nr -k2,2V "$work/sizes" | cut -d' ' -f2 >"$work/order"
total=$(cat "$work"/units/* | tr -cd '\0' | wc -c)
total=$((total / 3))

write_worker "$work/worker.sh"
xargs -r -P "$jobs" -n 1 sh "$work/worker.sh" "$old" "$new" "$work" \
  <"$work/order" 2>"$work/xargs.err"
status=$?
# xargs stops at once when a worker reports a difference; the workers still running end before
# their next unit, and their work directory must outlive them.
shopt -s nullglob
for _ in $(seq 600); do
  busy=("$work"/out/*.busy)
  [ ${#busy[@]} -eq 0 ] && break
  sleep 0.1
done
shopt -u nullglob
[ -f "$work/failed" ] && name_the_case "$(head -n 1 "$work/failed")"
compared=0
if [ -f "$work/counts" ]; then
  while read -r c; do compared=$((compared + c)); done <"$work/counts"
fi
if [ -f "$work/report" ]; then
  cat "$work/report"
  echo "compare-outputs: $compared of $total cases compared when the difference was found (${#contracts[@]} contracts, $SECONDS s)"
  exit 1
fi
if [ $status -ne 0 ] || [ "$compared" -ne "$total" ]; then
  cat "$work/xargs.err" >&2
  echo "compare-outputs: the comparison did not finish ($compared of $total cases, xargs exit $status)" >&2
  exit 2
fi
echo "compare-outputs: $total cases compared, no difference (${#contracts[@]} contracts, $jobs jobs, $SECONDS s)"
