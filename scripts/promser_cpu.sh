#!/bin/bash
# Measures the processor time of the EPROM programmers in a real terminal (a tmux session of
# 80x25): promser idle at SELECT FUNCTION, promser for 5 s from COPY EPROM against a programmer
# that does not answer (sim-programmer --silent: the prompt is asked for 101 times, then the
# failure screen waits for a key), promser for 5 s waiting for the acknowledgement of a
# programmer that went silent in the middle of a command (--gone-at LB), and, when promcard is
# built, promcard idle at SELECT FUNCTION on the simulated card.
#
#   scripts/promser_cpu.sh [build directory] [idle seconds]
#
# The figures are the process's time on a processor over the wall time of each phase, as a
# share of one core: from /proc/<pid>/schedstat (nanoseconds) where the kernel keeps it, else
# user + system time from /proc/<pid>/stat (clock ticks); the wake-ups are the times the
# process went to sleep of its own accord. Measure on a release build.
set -eu
build=$(cd "${1:-build}" && pwd)
idleSeconds=${2:-20}
promser="$build/ma1000/promser"
promcard="$build/mps1/promcard"
sim="$build/sim/programmer/sim-programmer"
for f in "$promser" "$sim"; do
  [ -x "$f" ] || { echo "missing $f (build first)" >&2; exit 2; }
done
command -v tmux >/dev/null || { echo "tmux is not installed" >&2; exit 2; }

work=$(mktemp -d /tmp/promser-cpu.XXXXXX)
socket="$work/tmux.sock"
simPids=()
cleanup() {
  tmux -S "$socket" kill-server 2>/dev/null || true
  for p in "${simPids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# A simulated programmer with the given options; its pty's path (the first line it prints)
# goes into the variable `pty`.
startProgrammer() {
  local out="$work/sim.$#.$RANDOM"
  mkfifo "$out"
  "$sim" "$@" >"$out" 2>/dev/null &
  simPids+=($!)
  read -r pty <"$out"
}

# The program runs in the window `name` of the session.
session=""
startIn() {  # name, command
  if [ -z "$session" ]; then
    tmux -S "$socket" -f /dev/null new-session -d -s cpu -n "$1" -x 80 -y 25 -c "$work" "$2"
    session=cpu
  else
    tmux -S "$socket" new-window -d -t cpu -n "$1" -c "$work" "$2"
  fi
}
waitFor() {  # window, text, seconds
  local i
  for ((i = 0; i < $3 * 20; i++)); do
    tmux -S "$socket" capture-pane -p -t "cpu:$1" | grep -qF "$2" && return 0
    sleep 0.05
  done
  echo "timed out waiting for: $2" >&2
  tmux -S "$socket" capture-pane -p -t "cpu:$1" >&2
  exit 1
}
keys() { local w=$1; shift; tmux -S "$socket" send-keys -t "cpu:$w" "$@"; }
pidOf() { tmux -S "$socket" list-panes -t "cpu:$1" -F '#{pane_pid}'; }
# Past the title and the radio type to SELECT FUNCTION.
toFunctions() {
  waitFor "$1" "Press  <RETURN> to Continue" 30
  keys "$1" Enter
  waitFor "$1" "SELECT TCVR TYPE" 10
  keys "$1" Enter
  waitFor "$1" "SELECT FUNCTION" 10
}

hz=$(getconf CLK_TCK)
# Processor time of process $1 in nanoseconds.
cpuNs() {
  if [ -r "/proc/$1/schedstat" ]; then
    awk '{ print $1 }' "/proc/$1/schedstat"
  else
    awk -v hz="$hz" '{ printf "%.0f\n", ($14 + $15) * 1e9 / hz }' "/proc/$1/stat"
  fi
}
nowNs() { date +%s%N; }
sleeps() { awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$1/status"; }
# Runs `sleep $2` while measuring process $1; prints the share, the processor time and the
# wake-ups.
measure() {  # pid, seconds
  local t0 w0 s0 t1 w1 s1
  t0=$(cpuNs "$1"); w0=$(nowNs); s0=$(sleeps "$1")
  sleep "$2"
  t1=$(cpuNs "$1"); w1=$(nowNs); s1=$(sleeps "$1")
  awk -v t=$((t1 - t0)) -v w=$((w1 - w0)) -v s=$((s1 - s0)) 'BEGIN {
    printf "%.3f%% of a core (%.4f s CPU in %.2f s), %d wake-ups (%.1f a second)",
      100 * t / w, t / 1e9, w / 1e9, s, s * 1e9 / w }'
}

# promser idle at its menu, then COPY EPROM against a silent programmer.
startProgrammer --silent
startIn silent "exec env DOS_COM1=$pty TERM=tmux-256color $promser"
toFunctions silent
pid=$(pidOf silent)
sleep 1  # start-up settles
echo "promser idle at SELECT FUNCTION: $(measure "$pid" "$idleSeconds")"

keys silent Right Right Right Right Right Enter
waitFor silent "Insert the master EPROM to COPY" 10
keys silent Enter
echo "promser 5 s from COPY EPROM with a silent programmer: $(measure "$pid" 5)"
waitFor silent "Reset MA1000, check cables and try again." 10
echo "  it ended with: Reset MA1000, check cables and try again."

# A programmer that answers until "LB" and then goes silent: promser waits for the command's
# acknowledgement.
startProgrammer --signature 27C256 --gone-at LB
startIn gone "exec env DOS_COM1=$pty TERM=tmux-256color $promser"
toFunctions gone
keys gone Right Right Right Right Right Enter
waitFor gone "Insert the master EPROM to COPY" 10
keys gone Enter
waitFor gone "Loading EPROM to copy..." 10
echo "promser 5 s waiting for the acknowledgement of \"LB\": $(measure "$(pidOf gone)" 5)"

if [ -x "$promcard" ]; then
  # A blank 27C512 in the simulated card's socket.
  head -c 65536 /dev/zero | tr '\0' '\377' >"$work/eprom.bin"
  startIn card "exec env DOS_MPS1_SIM=$work/eprom.bin TERM=tmux-256color $promcard"
  toFunctions card
  cardPid=$(pidOf card)
  sleep 1
  echo "promcard idle at SELECT FUNCTION: $(measure "$cardPid" "$idleSeconds")"
fi
