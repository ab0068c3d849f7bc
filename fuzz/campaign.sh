#!/usr/bin/env bash
# Runs every fuzz target (or those named) for MINUTES minutes each, one after the other, from
# its committed seeds in fuzz/corpus/<name>/ plus what earlier runs found in
# fuzz/corpus-run/<name>/, and prints one table: executions, coverage (edges, features), corpus
# size and findings (crash-, timeout-, oom-, leak- files, kept in fuzz/findings/<name>/).
#
#   bash fuzz/campaign.sh MINUTES [name ...]      (make fuzz-campaign MINUTES=N [TARGETS="a b"])
set -u
minutes=${1:?usage: campaign.sh MINUTES [target ...]}
shift
root=$(cd "$(dirname "$0")/.." && pwd)
bin="$root/build-fuzz/fuzz"
if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for f in "$root"/fuzz/fuzz_*.cpp; do
    n=$(basename "$f" .cpp)
    targets+=("${n#fuzz_}")
  done
fi
seconds=$((minutes * 60))
logs="$root/fuzz/campaign-logs"
mkdir -p "$logs"
rows=()
for t in "${targets[@]}"; do
  exe="$bin/fuzz_$t"
  if [ ! -x "$exe" ]; then
    echo "campaign: $exe is missing (run make fuzz first)" >&2
    rows+=("| \`fuzz_$t\` | not built | | | | |")
    continue
  fi
  run="$root/fuzz/corpus-run/$t"
  found="$root/fuzz/findings/$t"
  mkdir -p "$run" "$found"
  before=$(find "$found" -type f | wc -l)
  log="$logs/$t.log"
  echo "campaign: fuzz_$t for $minutes min" >&2
  # The targets' own messages (one line per damaged input) go nowhere; libFuzzer's report stays.
  "$exe" -max_total_time="$seconds" -print_final_stats=1 -close_fd_mask=3 -timeout=10 \
    -rss_limit_mb=2560 -artifact_prefix="$found/" "$run" "$root/fuzz/corpus/$t" >"$log" 2>&1
  status=$?
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
  rate=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
  last=$(grep -E '^#[0-9]+' "$log" | grep 'cov:' | tail -1)
  cov=$(echo "$last" | grep -o 'cov: [0-9]*' | grep -o '[0-9]*')
  ft=$(echo "$last" | grep -o 'ft: [0-9]*' | grep -o '[0-9]*')
  corp=$(echo "$last" | grep -o 'corp: [0-9]*' | grep -o '[0-9]*')
  after=$(find "$found" -type f | wc -l)
  findings=$((after - before))
  [ "$status" -ne 0 ] && [ "$findings" -eq 0 ] && findings="exit $status"
  rows+=("| \`fuzz_$t\` | ${execs:-?} | ${rate:-?} | ${cov:-?} / ${ft:-?} | ${corp:-?} | $findings |")
done
echo
echo "Fuzz campaign, $minutes min per target, $(date -u +%Y-%m-%d), $(uname -m), $(nproc) cores"
echo
echo "| Target | Executions | Per second | Coverage (edges / features) | Corpus | Findings |"
echo "|---|---|---|---|---|---|"
printf '%s\n' "${rows[@]}"
