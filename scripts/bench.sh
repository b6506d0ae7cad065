#!/usr/bin/env bash
# Builds the benchmarks optimised, runs them at 10,000, 100,000 and 1,000,000
# reservations and writes their figures with the machine's description into
# bench/RESULTS.md.
#
#   scripts/bench.sh [sizes...]          (default: 10000 100000 1000000)
#
# BENCH_NO_BUILD=1 runs the benchmarks as they are built (for a build folder
# another build is using at the time); BENCH_SIZED_ONLY=1 leaves out the
# benchmarks that run at their own sizes only.
# Each benchmark prints its figures and "RESULT|..." lines; those lines make
# the table, the rest goes below it as it was printed.
set -euo pipefail
cd "$(dirname "$0")/.."
sizes=("$@")
[ ${#sizes[@]} -eq 0 ] && sizes=(10000 100000 1000000)

build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' build/CMakeCache.txt 2>/dev/null || true)
if [ -z "$build_type" ]; then
  bash scripts/build.sh
  build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' build/CMakeCache.txt)
fi
case "$build_type" in
  Release|RelWithDebInfo) ;;
  *) echo "build/ is a $build_type build; the benchmarks need an optimised one" >&2; exit 1 ;;
esac
if [ -z "${BENCH_NO_BUILD:-}" ]; then
  cmake --build build -j "$(nproc)" --target bench_availability bench_rules bench_backup bench_startup \
    bench_overlap bench_list bench_save bench_db bench_shutdowncopy >/dev/null
fi

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
log="$out/log"
: >"$log"
run() {
  local title=$1
  shift
  echo "== $title" | tee -a "$log"
  if [ ! -x "$1" ]; then
    echo "(not built)" | tee -a "$log"
  elif ! "$@" 2>&1 | grep -v '^QStandardPaths:' | tee -a "$log"; then
    echo "(ended with a status other than 0: a target missed, or a failure)" | tee -a "$log"
  fi
  echo >>"$log"
}

# The table and the outputs so far; written after each size, so a run cut
# short still leaves the figures it took.
write_results() {
  cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)
  mem=$(awk '/MemTotal/ {printf "%.0f GB", $2 / 1048576}' /proc/meminfo)
  os=$(. /etc/os-release && echo "$PRETTY_NAME")
  sqlite=$(pkg-config --modversion sqlite3 2>/dev/null || echo "?")
  compiler=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' build/CMakeCache.txt)
  {
    echo "# Benchmark results"
    echo
    echo "Written by \`scripts/bench.sh\` on $(date -u '+%Y-%m-%d %H:%M UTC')."
    echo
    echo "Machine: $(nproc) cores ($cpu), $mem memory, $os; SQLite $sqlite;"
    echo "$($compiler --version | head -1), $build_type build; platform $QT_QPA_PLATFORM."
    echo "The machine was shared with other work while the figures were taken"
    echo "(load average when written: $(cut -d' ' -f1-3 /proc/loadavg))."
    echo
    echo "Times are medians in milliseconds. \"Raw SQLite\" is the same work done by"
    echo "hand-written SQLite calls on the same file in the same run; the ratio is"
    echo "program / raw."
    echo
    echo "Date windows read the reservations that begin within the longest"
    echo "reservation of the window (an index on EndDate-BeginDate gives that length"
    echo "in one lookup and stays right on every save, restore and delete)."
    echo "bench_availability also asks an R*Tree over (begin, end) on the same file:"
    echo "as fast, but it is a second structure to keep in step and takes seconds to"
    echo "build on a large file. \"queries alone\" is the program's database work of"
    echo "a listing. A listing of the same window again (a refresh) leaves the cards"
    echo "that show the same objects as they are and finds its statements prepared;"
    echo "\"the next in turn\" lists another day on every run, so every card and"
    echo "statement is new. Restore and backup are also given as processor time: on"
    echo "a shared machine the wall clock counts other programs' turns too."
    echo
    echo "| Measure | Reservations | Program | Raw SQLite | Ratio | Target |"
    echo "|---|---:|---:|---:|---:|---|"
    grep '^RESULT|' "$log" | awk -F'|' '{ printf "| %s | %s | %s | %s | %s | %s |\n", $2, $3, $4, $5, $6, $7 }'
    echo
    echo "## Output of each run"
    echo
    echo '```'
    grep -v '^RESULT|' "$log"
    echo '```'
  } >bench/RESULTS.md
}

for n in "${sizes[@]}"; do
  run "bench_availability $n 200" build/bench/reservations/bench_availability "$n" 200
  run "bench_rules $n 200" build/bench/rules/bench_rules "$n" 200
  run "bench_backup $n" build/bench/output/bench_backup "$n"
  run "bench_startup 3 (program folder) $n" build/bench/startup/bench_startup 3 "" "$n"
  run "bench_shutdowncopy $n 3" build/bench/core/bench_shutdowncopy "$n" 3
  write_results
done
# The others at their own sizes, for the record.
if [ -z "${BENCH_SIZED_ONLY:-}" ]; then
  run "bench_overlap" build/bench/core/bench_overlap
  run "bench_list" build/bench/list/bench_list
  run "bench_save" build/bench/reservations/bench_save
  run "bench_db" build/bench/db/bench_db
fi

write_results
echo "wrote bench/RESULTS.md"
