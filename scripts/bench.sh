#!/usr/bin/env bash
# Builds the benchmarks optimised, runs them at 10,000, 100,000 and 1,000,000
# reservations and writes their figures with the machine's description into
# bench/RESULTS.md.
#
#   scripts/bench.sh [sizes...]          (default: 10000 100000 1000000)
#
# BENCH_NO_BUILD=1 runs the benchmarks as they are built (for a build folder
# another build is using at the time); BENCH_SIZED_ONLY=1 leaves out the
# benchmarks that run at their own sizes only; BENCH_ONLY="bench_a bench_b"
# runs only those.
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
  cmake --build build -j "$(nproc)" --target bench_availability bench_rules bench_search bench_backup \
    bench_startup bench_startquit bench_overlap bench_list bench_save bench_db bench_shutdowncopy \
    bench_indexbuild >/dev/null
fi

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
log="$out/log"
: >"$log"
run() {
  local title=$1
  shift
  if [ -n "${BENCH_ONLY:-}" ] && [[ " $BENCH_ONLY " != *" $(basename "$1") "* ]]; then
    return 0
  fi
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
    echo "hand-written SQLite calls on the same file in the same run, in its best"
    echo "form (statements prepared once, values bound, one statement bounded on"
    echo "both sides where one can answer). Program and raw side alternate run by"
    echo "run in one process (which goes first alternating too); the ratio is the"
    echo "median of the pairs' ratios, so a burst of other work on the shared"
    echo "machine weighs on both sides of a pair alike."
    echo
    echo "Every run asks something not asked before: the availability a day not"
    echo "listed before (\"refresh of the same day\" is the one row that repeats a"
    echo "day, named so), the period test a new series (another start, other"
    echo "objects), the search a customer not searched before. \"queries alone\" is"
    echo "the program's database work of a listing (the objects and the taken"
    echo "objects through the layer, every row read); \"listing with its cards\" is"
    echo "the whole SetTimeFilter of the availability view. The layer binds the"
    echo "dates and bounds of every query as values, so a new day or series runs"
    echo "the statement prepared for the last one. Date windows read the"
    echo "reservations that begin within the longest reservation of the window"
    echo "(an index on EndDate-BeginDate gives that length in one lookup)."
    echo "The period test stands beside both best raw forms: one statement for the"
    echo "whole series (LIMIT 1, no ORDER BY) and one probe per period in order in"
    echo "one read transaction, stopping at the first hit; both raw connections"
    echo "use the program's page cache and memory map, and all sides have read the"
    echo "reservations once before the timed runs."
    echo "The reservation search narrows by a full-text index (FTS5, trigrams) of"
    echo "the searched columns and decides by its own LIKE condition; it is timed"
    echo "on the list page (search, rows read, list painted) and as the recordset"
    echo "the list opens, beside two raw forms that ask the same index and"
    echo "SQLite's LIKE in one statement (the index joined to the rows, and the"
    echo "index as a list of keys), each checked to find the same rows."
    echo "bench_backup sets backup, restore and the shutdown's"
    echo "compaction beside the sqlite3 tool doing the same (.dump, .read of that"
    echo "dump, VACUUM INTO) with the program's cache and map sizes, in alternating"
    echo "pairs, and gives their memory in MB (not ms): the peak of anonymous memory"
    echo "(RssAnon, sampled: the program's own) and of the resident set (VmHWM, which"
    echo "also counts the database's mapped pages and page cache)."
    echo "bench_startup starts the built program on a copy of the program folder"
    echo "as delivered and times it to its main window's first turn of the event"
    echo "loop. It times one wait through a whole allowance (5 s) for a file"
    echo "another process holds alone: the program's beside SQLite's own busy"
    echo "time-out of 5 s, each in a process of its own, in alternating pairs,"
    echo "with their lock requests (counted through SQLite's system call seam,"
    echo "not timed) and processor time; then eight processes waiting at once."
    echo "Then later starts in threes, in turn: on the quiet file, while another"
    echo "workstation saves reservations non-stop to the same file (a connection"
    echo "of its own, one reservation with its object per transaction), and while"
    echo "the same saves go to a copy of the file (what their disk and processor"
    echo "work alone cost a start, no lock shared); with each start beside saves"
    echo "the saver's longest wait between two commits while the start ran."
    echo "The availability listing is timed with the page shown, its cards made"
    echo "and the card view painted at once (a synchronous repaint)."
    echo "bench_startquit (at 1,000,000 reservations only) makes a file as the"
    echo "previous version left it (no search index) for each run: its first"
    echo "start builds the index behind a window that shows its progress (raw:"
    echo "the same index built by hand-written SQLite calls), a later start is a"
    echo "normal one, and its quit is timed in two parts: from the quit asked to"
    echo "the end of the shutdown copy (raw: a plain copy of the file, synced),"
    echo "and the rest until the process ended; then again with the older half"
    echo "of the reservations deleted, so the compaction is due (raw: VACUUM"
    echo "INTO, the quick check of what it wrote and the copy, synced). That last"
    echo "start finds the deleted half's keys noted for the search index and takes"
    echo "them in behind its progress window (raw: the same catch-up by hand); and"
    echo "the delivered database's first start (a new program folder each run) is"
    echo "timed beside a later start of it. bench_indexbuild (at 1,000,000) starts"
    echo "the built program on a file without the index, which it builds at its"
    echo "start and its quiet moments part by part, while another workstation"
    echo "saves non-stop, on a slow disk (each commit holding the lock through its"
    echo "syncs, 20 to 40 a second) and at its fastest, at rest and with twice the"
    echo "cores busy: the build's time from the launch to the index whole and the"
    echo "saver's longest and median save, its refused saves and its commits a"
    echo "second, the program's and the saver's peak memory, each against the same"
    echo "beside saves to a copy of the file; then the build on the quiet file"
    echo "beside raw SQLite's build of the same index on a copy, and a search on"
    echo "what it left beside raw SQLite's search through the same index. The"
    echo "program runs on for a minute after the index is whole and its main"
    echo "window shows; its own (anonymous) memory and the database file's pages"
    echo "it has mapped are sampled apart every 200 ms until then, each with its"
    echo "peak. bench_indexbuild parts times each kind of the index's parts (the"
    echo "build, the persons' lookup alone, a catch-up) on rows of the longest"
    echo "texts, each case a process of its own as one run of a program: the"
    echo "first part of the run beside the median of its later parts."
    echo "Figures with [load n] give the machine's 1-minute load average"
    echo "while they were taken."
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
  run "bench_availability $n 20" build/bench/reservations/bench_availability "$n" 20
  run "bench_rules $n 200" build/bench/rules/bench_rules "$n" 200
  run "bench_search $n" build/bench/reservations/bench_search "$n"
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
  run "bench_startquit 1000000 3" build/bench/startup/bench_startquit 1000000 3
  run "bench_indexbuild 1000000 3" build/bench/startup/bench_indexbuild 1000000 3
  run "bench_indexbuild parts 10000 3" build/bench/startup/bench_indexbuild parts 10000 3
fi

write_results
echo "wrote bench/RESULTS.md"
