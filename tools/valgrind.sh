#!/usr/bin/env bash
# Runs the test suite (or the files matching MORVANTIQUELAX_TEST_FILTER) in R
# under valgrind memcheck, against the library built by tools/run-tests.R in
# lib/ (or MORVANTIQUELAX_LIB; for file and line numbers in its reports,
# build that library with MORVANTIQUELAX_KEEP_DEBUG=1), and fails when valgrind reports an error
# whose stack passes through the package's code.  Slow: expect 20-50 times
# the normal run time.  Child R processes started by the tests are not
# checked.
#
#   MORVANTIQUELAX_TEST_FILTER='structural|gig' bash tools/valgrind.sh
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export MORVANTIQUELAX_LIB=${MORVANTIQUELAX_LIB:-$root/lib}
export MORVANTIQUELAX_FUZZ_CALLS=0
logs=$(mktemp -d)
R -d "valgrind --tool=memcheck --log-file=$logs/vg.%p --num-callers=30" --vanilla --no-echo \
  --file="$root/tools/run-tests.R" 2>&1 | tail -60
status=${PIPESTATUS[0]}

# Split every log into error records (blank "==pid==" lines separate them)
# and count those that mention the package's library.
ours=$(awk '
  /^==[0-9]+== *$/ { if (rec ~ /Morvantiquelax/ && rec !~ /HEAP SUMMARY|LEAK SUMMARY|ERROR SUMMARY/) n++; rec = ""; next }
  { rec = rec "\n" $0 }
  END { if (rec ~ /Morvantiquelax/ && rec !~ /HEAP SUMMARY|LEAK SUMMARY|ERROR SUMMARY/) n++; print n + 0 }' "$logs"/vg.*)
total=$(grep -h "ERROR SUMMARY" "$logs"/vg.* | awk '{ s += $4 } END { print s + 0 }')
echo "valgrind: $total errors in all, $ours from the package's code (logs in $logs)"
if [ "$ours" -gt 0 ]; then
  awk '/^==[0-9]+== *$/ { if (rec ~ /Morvantiquelax/) print rec; rec = ""; next } { rec = rec "\n" $0 }' \
    "$logs"/vg.* | head -100
  exit 1
fi
exit "$status"
