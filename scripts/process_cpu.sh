# Processor time and wake-ups of a running process, for the scripts that measure a program in a
# real terminal (km_cpu.sh, promser_cpu.sh); sourced, not run.
#
# The processor time comes from /proc/<pid>/schedstat (nanoseconds) where the kernel keeps it,
# else user + system time from /proc/<pid>/stat (clock ticks); the wake-ups are the times the
# process went to sleep of its own accord (each is one wake-up later).

processHz=$(getconf CLK_TCK)

# Ends the script unless each file given is an executable (a built program) and tmux can be run.
requirePrograms() {
  local f
  for f in "$@"; do
    [ -x "$f" ] || { echo "missing $f (build first)" >&2; exit 2; }
  done
  command -v tmux >/dev/null || { echo "tmux is not installed" >&2; exit 2; }
}

# Processor time of process $1 in nanoseconds.
cpuNs() {
  if [ -r "/proc/$1/schedstat" ]; then
    awk '{ print $1 }' "/proc/$1/schedstat"
  else
    awk -v hz="$processHz" '{ printf "%.0f\n", ($14 + $15) * 1e9 / hz }' "/proc/$1/stat"
  fi
}
nowNs() { date +%s%N; }
wakeUps() { awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$1/status"; }

# Sleeps $2 seconds while measuring process $1; prints its share of a core, its processor time
# and its wake-ups.
measure() {
  local t0 w0 s0 t1 w1 s1
  t0=$(cpuNs "$1"); w0=$(nowNs); s0=$(wakeUps "$1")
  sleep "$2"
  t1=$(cpuNs "$1"); w1=$(nowNs); s1=$(wakeUps "$1")
  awk -v t=$((t1 - t0)) -v w=$((w1 - w0)) -v s=$((s1 - s0)) 'BEGIN {
    printf "%.3f%% of a core (%.4f s CPU in %.2f s), %d wake-ups (%.1f a second)",
      100 * t / w, t / 1e9, w / 1e9, s, s * 1e9 / w }'
}
