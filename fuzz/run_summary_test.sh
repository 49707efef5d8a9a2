#!/usr/bin/env bash
# The summary of `make fuzz` on targets that stand in for libFuzzer: the
# executions come from libFuzzer's closing line, also when the log holds
# other "#<n>" texts (a recommended dictionary), and a run stopped by a
# finding counts its last status line and the finding.
# Usage: run_summary_test.sh <source folder>
set -uo pipefail
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/build/fuzz"
failures=0

# A run to its time limit, as libFuzzer logs it.
cat >"$work/build/fuzz/fuzz_whole" <<'TARGET'
#!/usr/bin/env bash
printf 'INFO: Seed: 42\n#2\tINITED cov: 10 ft: 11 corp: 1/1b exec/s: 0 rss: 30Mb\n'
printf '#524288\tpulse  cov: 90 ft: 200 corp: 40/1Kb lim: 4 exec/s: 262144 rss: 40Mb\n'
printf '#785412\tDONE   cov: 95 ft: 210 corp: 42/1Kb lim: 4 exec/s: 12875 rss: 41Mb\n'
printf '###### Recommended dictionary. ######\n"#1" # Uses: 812\n"\\x01#7" # Uses: 3\n'
printf '###### End of recommended dictionary. ######\n'
printf 'Done 785412 runs in 61 second(s)\n'
TARGET

# A run that found a crash: no closing line, a finding in the artifact
# folder.
cat >"$work/build/fuzz/fuzz_crash" <<'TARGET'
#!/usr/bin/env bash
for arg; do case $arg in -artifact_prefix=*) prefix=${arg#-artifact_prefix=} ;; esac; done
printf '#2\tINITED cov: 10 ft: 11 corp: 1/1b exec/s: 0 rss: 30Mb\n'
printf '#1234\tNEW    cov: 20 ft: 21 corp: 2/3b lim: 4 exec/s: 0 rss: 30Mb L: 2/2 MS: 1 InsertByte-\n'
printf '==99== ERROR: libFuzzer: deadly signal\nMS: 1 ChangeByte-; base unit: 0\n0x23,0x39,\n#9\n'
touch "${prefix}crash-0123"
exit 1
TARGET
chmod +x "$work/build/fuzz/fuzz_whole" "$work/build/fuzz/fuzz_crash"

bash "$src/fuzz/run.sh" "$work/build" 1 2 >"$work/summary.txt" 2>&1
code=$?
expect_row() {
  if ! grep -qE "^$1 +$2 +$3\$" "$work/summary.txt"; then
    echo "FAIL: no row '$1 $2 $3'" >&2
    failures=$((failures + 1))
  fi
}
expect_row whole 785412 0
expect_row crash 1234 1
if [ "$code" != 1 ]; then
  echo "FAIL: a run with a finding ended $code, expected 1" >&2
  failures=$((failures + 1))
fi
[ "$failures" = 0 ] || cat "$work/summary.txt" >&2
[ "$failures" = 0 ] && echo "the fuzz summary counts what libFuzzer ran"
exit "$failures"
