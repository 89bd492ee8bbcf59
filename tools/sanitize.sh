#!/usr/bin/env bash
# Builds the package with AddressSanitizer and UndefinedBehaviorSanitizer
# (float-cast-overflow included) into lib-sanitize/ of the checkout, runs the
# test suite against that build and fails on any sanitizer report that comes
# from the package's code.  With FUZZ_CALLS=N it then runs tools/fuzz.R for N
# calls against the same build.
#
#   bash tools/sanitize.sh                 # build + tests
#   FUZZ_CALLS=10000 bash tools/sanitize.sh
#   SKIP_BUILD=1 SKIP_TESTS=1 FUZZ_CALLS=500 bash tools/sanitize.sh
#
# R itself is not instrumented: the sanitizer runtime is preloaded, leak
# checking is off (R keeps its memory until exit), and allocations that fail
# return NULL so that a huge request becomes an ordinary R error.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
lib=${MORVANTIQUELAX_SANITIZE_LIB:-$root/lib-sanitize}
reports=$lib/reports
mkdir -p "$lib"
rm -rf "$reports"
mkdir -p "$reports"

flags="-fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer -fno-sanitize-recover=address"

if [ -z "${SKIP_BUILD:-}" ]; then
  # Build from a copy of the sources, so that the objects of the ordinary
  # build in src/ are neither reused nor overwritten.
  src=$(mktemp -d)
  makevars=$(mktemp)
  trap 'rm -rf "$src" "$makevars"' EXIT
  tar -C "$root" --exclude=./.git --exclude=./lib --exclude=./lib-sanitize --exclude='*.o' \
      --exclude='*.so' -cf - . | tar -C "$src" -xf -
  cat > "$makevars" <<MAKEVARS
CXX17 = g++
CXX17FLAGS = -g -O1 $flags
CXX = g++
CXXFLAGS = -g -O1 $flags
LDFLAGS = $flags
MAKEVARS
  echo "Building the sanitizer build into $lib (log: $lib/install.log)"
  if ! R_MAKEVARS_USER=$makevars MORVANTIQUELAX_KEEP_DEBUG=1 R CMD INSTALL --no-test-load -l "$lib" "$src" \
      > "$lib/install.log" 2>&1; then
    tail -40 "$lib/install.log"
    echo "sanitizer build failed"
    exit 1
  fi
fi

libasan=$(gcc -print-file-name=libasan.so)
export LD_PRELOAD=$libasan
export ASAN_OPTIONS="detect_leaks=0:allocator_may_return_null=1:max_allocation_size_mb=4096:log_path=$reports/asan:detect_odr_violation=0"
export UBSAN_OPTIONS="print_stacktrace=1:log_path=$reports/ubsan"
export MORVANTIQUELAX_LIB=$lib

# A report is ours when a frame of its stack lies in the package's library.
scan_reports() {
  local ours=0 others=0 f
  for f in "$reports"/*; do
    [ -f "$f" ] || continue
    grep -Eq "ERROR: AddressSanitizer|runtime error:|ERROR: LeakSanitizer" "$f" || continue  # warnings only
    if grep -q "Morvantiquelax" "$f"; then
      ours=$((ours + 1))
      echo "==== sanitizer report from the package: $f"
      grep -E -A30 "ERROR: AddressSanitizer|runtime error:" "$f" | head -60
    else
      others=$((others + 1))
    fi
  done
  echo "sanitizer reports in the test suite: $ours files from the package, $others elsewhere (in $reports)"
  [ "$ours" -eq 0 ]
}

status=0
if [ -z "${SKIP_TESTS:-}" ]; then
  echo "Running the test suite against the sanitizer build"
  # The undefined-behaviour sanitizer reports on stderr: keep the whole output.
  MORVANTIQUELAX_FUZZ_CALLS=0 Rscript "$root/tools/run-tests.R" 2>&1 | tee "$reports/tests.log" | tail -25
  [ "${PIPESTATUS[0]}" -eq 0 ] || { echo "test suite failed under the sanitizers"; status=1; }
  scan_reports || status=1
fi
if [ -n "${FUZZ_CALLS:-}" ] && [ "${FUZZ_CALLS}" != 0 ]; then
  # The fuzzer attributes each report to the call that caused it (and
  # reports of routines with known faults as known).
  echo "Fuzzing: $FUZZ_CALLS calls against the sanitizer build"
  Rscript "$root/tools/fuzz.R" --calls="$FUZZ_CALLS" --lib="$lib" --reports="$reports/fuzz" ${FUZZ_ARGS:-} \
    || { echo "fuzzing failed"; status=1; }
fi
exit $status
