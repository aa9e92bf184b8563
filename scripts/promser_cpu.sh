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
# share of one core, and its wake-ups (scripts/process_cpu.sh). Measure on a release build.
set -eu
source "$(dirname "$0")/process_cpu.sh"
build=$(cd "${1:-build}" && pwd)
idleSeconds=${2:-20}
promser="$build/ma1000/promser"
promcard="$build/mps1/promcard"
sim="$build/sim/programmer/sim-programmer"
requirePrograms "$promser" "$sim"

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
