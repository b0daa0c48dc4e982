#!/usr/bin/env bash
# Times the stand-in host riding a long file as a whole process, as a user runs it: ten minutes of
# 48 kHz mono 32-bit float (sox's pink noise when sox is installed, else the host's own speech-like
# programme), the median wall time of five runs and the peak memory. In turns with them it times
# the plug-in's own part of the same ride (its creation, and the file ridden through it in the
# host's blocks from memory into memory: build/bench/host_plugin_alone), so what the ride takes
# beyond that is what the host adds around the plug-in (reading, measuring, writing, handing the
# blocks between its threads, starting and ending; its latency compensation runs in both); and
# the same file with the plug-in bypassed, which is the host's work with no plug-in work to hide
# it (the host's reading, writing and measuring run beside the plug-in) plus the plug-in's
# creation and its pass-through. Each share is also taken run by run, as a median.
# It also gives the median CPU time of the ride and the bypassed ride over all their threads.
# With ffmpeg installed it times ffmpeg's dynaudnorm on the same file in the same run and prints
# the ratio. Every timed run writes a new file (the previous run's output is removed before the
# clock starts): replacing an existing file costs more where the file system frees the old one's
# blocks at the rename, so that cost is timed on its own, once, for the ride into the output of
# the run before.
#   bench/host_ride.sh [BUILD_DIR]     (DURATION=seconds overrides the 600)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
host=$build/platform/host/malvoren-host
alone=$build/bench/host_plugin_alone
duration=${DURATION:-600}
rate=48000
runs=5
[ -x "$host" ] && [ -x "$alone" ] || { echo "host_ride: no $host or $alone; build first" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "host_ride: needs /usr/bin/time (Debian: time)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
input=$work/programme.wav
if command -v sox >/dev/null; then
  generator="sox pink noise"
  sox -n -r $rate -c 1 -e floating-point -b 32 "$input" synth "$duration" pinknoise vol -20 dB
else
  generator="the host's speech-like programme"
  "$build/bench/host_ride_signal" "$input" "$duration" $rate
fi

# time_one SERIES OUTPUT COMMAND...: one run of COMMAND, which writes OUTPUT, its "wall_seconds
# memory_kib cpu_seconds" appended to $work/SERIES; the CPU time is user + system over all of the
# process's threads. OUTPUT is removed before the run, outside the timing, unless KEEP_OUTPUT=1.
time_one() {
  local series=$1 output=$2
  shift 2
  local wall memory user system
  [ "${KEEP_OUTPUT:-0}" = 1 ] || rm -f "$output"
  /usr/bin/time -f "%e %M %U %S" -o "$work/time" "$@" >/dev/null 2>"$work/err" ||
    { cat "$work/err" >&2; exit 1; }
  read -r wall memory user system < <(tail -1 "$work/time")
  awk -v w="$wall" -v m="$memory" -v u="$user" -v s="$system" \
    'BEGIN { printf "%s %s %.2f\n", w, m, u + s }' >>"$work/$series"
}

# median COLUMN SERIES: the median of a column of $work/SERIES.
median() {
  cut -d' ' -f"$1" "$work/$2" | sort -g | sed -n "$(((runs + 1) / 2))p"
}

# summary SERIES: "median_wall_seconds peak_mib median_cpu_seconds" of a series.
summary() {
  local peak
  peak=$(cut -d' ' -f2 "$work/$1" | sort -g | tail -1)
  echo "$(median 1 "$1") $((peak / 1024)) $(median 3 "$1")"
}

# time_runs SERIES OUTPUT COMMAND...: $runs runs of COMMAND one after another, then their summary.
time_runs() {
  local series=$1
  shift
  : >"$work/$series"
  for _ in $(seq $runs); do time_one "$series" "$@"; done
  summary "$series"
}

# A one-second file: what every run spends on starting and loading the bundle, whatever its length.
if command -v sox >/dev/null; then
  sox -n -r $rate -c 1 -e floating-point -b 32 "$work/second.wav" synth 1 pinknoise vol -20 dB
else
  "$build/bench/host_ride_signal" "$work/second.wav" 1 $rate
fi
read -r start _ _ < <(time_runs start "$work/second-ridden.wav" "$host" "$work/second.wav" \
  -o "$work/second-ridden.wav" --quiet --set "Master Bypass=on")
# The ride, the plug-in alone and the bypassed ride in turns, so a change in the machine's speed
# falls on all alike; the shares are also taken run by run. The plug-in alone's line is
# "creation_seconds ride_seconds seconds_together".
: >"$work/ride"
: >"$work/bypass"
: >"$work/alone"
for _ in $(seq $runs); do
  time_one ride "$work/ridden.wav" "$host" "$input" -o "$work/ridden.wav" --quiet
  "$alone" "$input" | awk '{ printf "%s %s %.3f\n", $1, $2, $1 + $2 }' >>"$work/alone"
  time_one bypass "$work/bypassed.wav" "$host" "$input" -o "$work/bypassed.wav" --quiet \
    --set "Master Bypass=on"
done
read -r ride ride_peak ride_cpu < <(summary ride)
read -r bypass bypass_peak bypass_cpu < <(summary bypass)
creation=$(median 1 alone)
plugin=$(median 3 alone)
paste -d' ' "$work/ride" "$work/bypass" | awk '{ printf "%.1f\n", 100 * $4 / $1 }' >"$work/share"
share=$(median 1 share)
paste -d' ' "$work/ride" "$work/alone" | awk '{ printf "%.1f\n", 100 * ($1 - $6) / $1 }' >"$work/added"
added=$(median 1 added)
# The same ride, each run replacing the output of the run before.
"$host" "$input" -o "$work/ridden.wav" --quiet >/dev/null
read -r replacing _ _ < <(KEEP_OUTPUT=1 time_runs replacing "$work/ridden.wav" "$host" "$input" \
  -o "$work/ridden.wav" --quiet)

echo "host_ride: ${duration} s of ${rate} Hz mono float ($generator), median of $runs runs"
awk -v d="$duration" -v r="$ride" -v rp="$ride_peak" -v b="$bypass" -v bp="$bypass_peak" \
    -v s="$start" -v rc="$ride_cpu" -v bc="$bypass_cpu" -v o="$replacing" -v sh="$share" \
    -v c="$creation" -v p="$plugin" -v ad="$added" 'BEGIN {
  printf "  malvoren-host ride      %6.2f s  %6.0fx realtime  peak %d MiB\n", r, d / r, rp
  printf "  the plug-in alone       %6.2f s  (created in %.3f s, ridden in memory)\n", p, c
  printf "  what the host adds      %6.2f s  = %.0f %% of the ride; run by run: median %.0f %%\n",
         r - p, 100 * (r - p) / r, ad
  printf "  bypassed ride           %6.2f s  %6.0fx realtime  peak %d MiB  = %.0f %% of the ride\n",
         b, d / b, bp, 100 * b / r
  printf "    (the host with nothing to hide its work, and the plug-in'"'"'s creation and pass-through)\n"
  printf "  bypassed / ride, pair by pair (the two run in turns): median %.0f %%\n", sh
  printf "  start-up (1 s bypassed) %6.2f s;  reading, measuring and writing = %.0f %% of the ride\n",
         s, 100 * (b - s) / r
  printf "  CPU time (user+system)  ride %.2f s, bypassed %.2f s = %.0f %% of the ride'"'"'s\n",
         rc, bc, 100 * bc / rc
  printf "  ride replacing its output %+.2f s (%.2f s; every figure above writes a new file)\n",
         o - r, o
}'
if command -v ffmpeg >/dev/null; then
  read -r ffmpeg_time ffmpeg_peak _ < <(time_runs ffmpeg "$work/ffmpeg.wav" ffmpeg -v error -y \
    -i "$input" -af dynaudnorm -c:a pcm_f32le "$work/ffmpeg.wav")
  awk -v d="$duration" -v r="$ride" -v f="$ffmpeg_time" -v fp="$ffmpeg_peak" 'BEGIN {
    printf "  ffmpeg dynaudnorm       %6.2f s  %6.0fx realtime  peak %d MiB\n", f, d / f, fp
    printf "  ratio host / ffmpeg     %6.1f\n", r / f
  }'
else
  echo "  (ffmpeg is not installed: no dynaudnorm comparison)"
fi
