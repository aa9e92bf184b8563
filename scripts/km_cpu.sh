#!/bin/bash
# Measures the processor time of km in a real terminal (a tmux session of 80x25): idle at the
# main screen, and while it waits for a transceiver that does not answer (the simulator with
# --silent; Transceiver, Read tries the hello five times, about 5 s).
#
#   scripts/km_cpu.sh [build directory] [idle seconds]
#
# The figures are the process's time on a processor over the wall time of each phase, as a
# share of one core: from /proc/<pid>/schedstat (nanoseconds) where the kernel keeps it, else
# user + system time from /proc/<pid>/stat (clock ticks).
set -eu
build=$(cd "${1:-build}" && pwd)
idleSeconds=${2:-20}
km="$build/app/km"
sim="$build/sim/transceiver/sim-transceiver"
for f in "$km" "$sim"; do
  [ -x "$f" ] || { echo "missing $f (build first)" >&2; exit 2; }
done
command -v tmux >/dev/null || { echo "tmux is not installed" >&2; exit 2; }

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
hz=$(getconf CLK_TCK)

# Processor time in nanoseconds.
if [ -r "/proc/$pid/schedstat" ]; then
  cpuTicks() { awk '{ print $1 }' "/proc/$pid/schedstat"; }
else
  cpuTicks() { awk -v hz="$hz" '{ printf "%.0f\n", ($14 + $15) * 1e9 / hz }' "/proc/$pid/stat"; }
fi
nowNs() { date +%s%N; }
# Times the process went to sleep of its own accord (each is one wake-up later).
sleeps() { awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$pid/status"; }
share() {  # processor ns, wall ns
  awk -v t="$1" -v w="$2" 'BEGIN { printf "%.3f%% of a core (%.4f s CPU in %.2f s)", 100 * t / w, t / 1e9, w / 1e9 }'
}

sleep 1  # start-up settles
t0=$(cpuTicks); w0=$(nowNs); s0=$(sleeps)
sleep "$idleSeconds"
t1=$(cpuTicks); w1=$(nowNs); s1=$(sleeps)
echo "idle at the main screen: $(share $((t1 - t0)) $((w1 - w0))), $((s1 - s0)) wake-ups in ${idleSeconds} s"

tmux -S "$socket" send-keys M-r
t0=$(cpuTicks); w0=$(nowNs)
sleep 5
t1=$(cpuTicks); w1=$(nowNs)
echo "waiting 5 s for a silent transceiver: $(share $((t1 - t0)) $((w1 - w0)))"
waitFor "Could not establish communication with transceiver." 10
echo "the read ended with: Could not establish communication with transceiver."
