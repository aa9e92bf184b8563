#!/bin/bash
# Measures the processor time of km in a real terminal (a tmux session of 80x25): idle at the
# main screen, and while it waits for a transceiver that does not answer (the simulator with
# --silent; Transceiver, Read tries the hello five times, about 5 s).
#
#   scripts/km_cpu.sh [build directory] [idle seconds]
#
# The figures are the process's time on a processor over the wall time of each phase, as a
# share of one core, and its wake-ups (scripts/process_cpu.sh).
set -eu
source "$(dirname "$0")/process_cpu.sh"
build=$(cd "${1:-build}" && pwd)
idleSeconds=${2:-20}
km="$build/app/km"
sim="$build/sim/transceiver/sim-transceiver"
requirePrograms "$km" "$sim"

work=$(mktemp -d /tmp/km-cpu.XXXXXX)
socket="$work/tmux.sock"
simPid=""
cleanup() {
  tmux -S "$socket" kill-server 2>/dev/null || true
  [ -n "$simPid" ] && kill "$simPid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/BIN/KM"
cp "$km" "$work/BIN/km"

# The simulator prints the path of its pty on its first line.
mkfifo "$work/sim.out"
"$sim" --silent >"$work/sim.out" 2>/dev/null &
simPid=$!
read -r pty <"$work/sim.out"

tmux -S "$socket" -f /dev/null new-session -d -x 80 -y 25 -c "$work" \
  "exec env DOS_COM1=$pty TERM=tmux-256color $work/BIN/km"
waitFor() {  # text, seconds
  local i
  for ((i = 0; i < $2 * 20; i++)); do
    tmux -S "$socket" capture-pane -p | grep -qF "$1" && return 0
    sleep 0.05
  done
  echo "timed out waiting for: $1" >&2
  tmux -S "$socket" capture-pane -p >&2
  exit 1
}
waitFor "Channel List" 10
pid=$(tmux -S "$socket" list-panes -F '#{pane_pid}')
sleep 1  # start-up settles
echo "idle at the main screen: $(measure "$pid" "$idleSeconds")"

tmux -S "$socket" send-keys M-r
echo "waiting 5 s for a silent transceiver: $(measure "$pid" 5)"
waitFor "Could not establish communication with transceiver." 10
echo "the read ended with: Could not establish communication with transceiver."
