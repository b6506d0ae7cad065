#!/usr/bin/env bash
# A test that starts processes, stopped while one of them runs, must leave
# none of them. The test's command (its wrapper, tests/isolated.sh) is run
# twice, with one start of a program it runs held (tests/harness/holdstart.c:
# the process waits at its start until it is ended), and once that process
# is held, the test is stopped
#   term: by TERM to the wrapper, as CTest or a user stops a test,
#   kill: by a KILL of the test program,
# (or, for a test that does not wait for what it starts, by --ways end:
#   end: not at all; it ends by itself while that process runs),
# and once the wrapper has ended, no process of the test may be left, its
# temporary folder must be gone (not made again), a stopped test must not
# have passed, and after the TERM it must not have started the program again: the test
# went no further.
# The test's processes are those whose environment holds a mark of this run
# (given to the wrapper, inherited by all it starts, detached or not).
#
#   interrupted.sh --preload <holdstart library> --hold <program> [--at <n>]
#                  [--fork] --program <regex> [--ways "term kill"]
#                  -- <wrapper command> [arguments]
#
# --hold, --at, --fork: the start held (VLT_HOLD, VLT_HOLD_AT, VLT_HOLD_FORK
# of holdstart.c); --program: an extended regular expression for the test
# program's command line (its arguments joined by spaces): the youngest
# matching process whose parent does not match is killed.
set -u
preload="" hold="" at=1 fork="" program="" ways="term kill"
while [ $# -gt 0 ]; do
  case $1 in
    --preload) preload=$2; shift 2 ;;
    --hold) hold=$2; shift 2 ;;
    --at) at=$2; shift 2 ;;
    --fork) fork=1; shift ;;
    --program) program=$2; shift 2 ;;
    --ways) ways=$2; shift 2 ;;
    --) shift; break ;;
    *) echo "interrupted.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
if [ -z "$preload" ] || [ -z "$hold" ] || [ -z "$program" ] || [ $# = 0 ]; then
  echo "usage: interrupted.sh --preload <library> --hold <program> [--at <n>] [--fork] --program <regex> -- <command>" >&2
  exit 2
fi
[ -f "$preload" ] || { echo "interrupted.sh: $preload is missing: build the target vlt_holdstart" >&2; exit 2; }
# An upper bound on the test's way to the start held (a broken test's); each
# row gets there long before.
limit=240

failed=0
fail() {
  echo "FAIL ($way): $*" >&2
  failed=1
}

# The processes of the mark as "pid parent start command line", one a line.
marked() {
  local file pid stat
  for file in $(grep -slzx "VLT_PROCESS_MARK=$mark" /proc/[0-9]*/environ 2>/dev/null); do
    pid=${file#/proc/}
    pid=${pid%/environ}
    [ "$pid" = "$wrapper" ] && continue
    stat=$(cat "/proc/$pid/stat" 2>/dev/null) || continue
    # After the name (which may hold spaces): state, parent, ..., start time (22nd).
    read -r -a fields <<<"${stat##*) }"
    printf '%s %s %s %s\n' "$pid" "${fields[1]}" "${fields[19]}" "$(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)"
  done
}

# The test program among the lines of marked: the youngest that matches
# the expression and whose parent does not.
test_program() {
  awk -v re="$program" '
    { line[NR] = $0; pid[NR] = $1; parent[NR] = $2; start[NR] = $3
      $1 = $2 = $3 = ""; is[NR] = substr($0, 4) ~ re; if (is[NR]) matching[pid[NR]] = 1 }
    END { best = ""
          for (i = 1; i <= NR; i++)
            if (is[i] && !(parent[i] in matching) && (best == "" || start[i] + 0 >= start[best] + 0)) best = i
          if (best != "") print pid[best] }'
}

for way in $ways; do
  mark="$way-$$-$RANDOM$RANDOM"
  tmp=$(mktemp -d "${TMPDIR:-/tmp}/i.XXXXXX")
  log=$tmp.log holds=$tmp.holds
  env LD_PRELOAD="$preload${LD_PRELOAD:+ $LD_PRELOAD}" VLT_HOLD="$hold" VLT_HOLD_AT="$at" VLT_HOLD_FILE="$holds" \
    ${fork:+VLT_HOLD_FORK=1} VLT_PROCESS_MARK="$mark" TMPDIR="$tmp" "$@" >"$log" 2>&1 &
  wrapper=$!
  held=""
  for _ in $(seq $((limit * 20))); do
    held=$(awk '$1 == "held" { print $2 }' "$holds" 2>/dev/null)
    [ -n "$held" ] && break
    kill -0 "$wrapper" 2>/dev/null || break
    sleep 0.05
  done
  if [ -z "$held" ]; then
    fail "the test did not come to start $at of $hold (starts: $(cat "$holds" 2>/dev/null | tr '\n' ' '))"
    tail -30 "$log" >&2
    kill -TERM "$wrapper" 2>/dev/null
    wait "$wrapper"
    rm -rf "$tmp" "$log" "$holds"
    continue
  fi
  seen=$(marked)
  echo "$way: $hold held (process $held); the test runs $(grep -c . <<<"$seen") processes:"
  cut -d' ' -f1,4- <<<"$seen" | sed 's/^/  /'
  if [ "$way" = term ]; then
    starts=$(wc -l <"$holds")
    kill -TERM "$wrapper"
  elif [ "$way" = kill ]; then
    victim=$(test_program <<<"$seen")
    if [ -n "$victim" ]; then
      echo "kill: killing the test program (process $victim)"
      kill -KILL "$victim"
    else
      fail "no test program matches '$program'"
      kill -TERM "$wrapper"
    fi
  fi
  status=0
  wait "$wrapper" || status=$?
  left=$(marked)
  if [ -n "$left" ]; then
    fail "processes left once the wrapper had ended:"$'\n'"$(cut -d' ' -f1,4- <<<"$left")"
    for pid in $(cut -d' ' -f1 <<<"$left"); do kill -KILL "$pid" 2>/dev/null; done
  fi
  [ "$way" = end ] || [ "$status" != 0 ] || fail "the stopped test ended with exit code 0"
  if [ "$way" = term ] && [ "$(wc -l <"$holds")" != "$starts" ]; then
    fail "after the TERM the test went on and started $hold again: $(tail -n +$((starts + 1)) "$holds" | tr '\n' ' ')"
  fi
  [ -z "$(ls -A "$tmp")" ] || fail "the test's temporary folder is left (or made again): $(ls -A "$tmp")"
  echo "$way: the wrapper ended with exit code $status"
  [ "$failed" = 0 ] || tail -30 "$log" >&2
  rm -rf "$tmp" "$log" "$holds"
done
exit "$failed"
