#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with Clang (build-fuzz/) and runs each
# for the given time, several at once, starting from the seeds of
# fuzz/corpus/<target>/. One line per target: runs and findings. Exits
# non-zero when any target found something (the inputs are kept in
# build-fuzz/trouvailles/<target>/).
#
#   scripts/fuzz.sh [SECONDES]       60 seconds per target by default
#   FUZZ_CIBLES="zip crypte" scripts/fuzz.sh 30    only these targets
#   FUZZ_PARALLELE=2                 targets run at once (default: processors)
set -euo pipefail
cd "$(dirname "$0")/.."
duree=${1:-60}
scripts/deps.sh
scripts/deps.sh --fuzz

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOKA_FUZZ=ON >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target oka_fuzz

cibles=${FUZZ_CIBLES:-$(cd fuzz && ls fuzz_*.cpp | sed 's/^fuzz_//; s/\.cpp$//')}
parallele=${FUZZ_PARALLELE:-$(nproc)}
racine=$PWD/build-fuzz
sources=$PWD
# Leaks are not looked for: the toolkit keeps caches alive until exit on purpose.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:symbolize=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen

lance() {
  local c=$1
  local travail=$racine/corpus/$c trouvailles=$racine/trouvailles/$c journal=$racine/journaux/$c.txt
  mkdir -p "$travail" "$trouvailles" "$(dirname "$journal")"
  rm -f "$trouvailles"/*
  set +e
  (cd "$racine" && "$racine/fuzz/fuzz_$c" -max_total_time="$duree" -timeout=20 -rss_limit_mb=4096 \
     -max_len=8192 -print_final_stats=1 -artifact_prefix="$trouvailles/" \
     "$travail" "$sources/fuzz/corpus/$c") >"$journal" 2>&1
  local rc=$?
  set -e
  echo "$rc" >"$journal.rc"
}

en_cours=0
for c in $cibles; do
  [ -x "build-fuzz/fuzz/fuzz_$c" ] || { echo "fuzz_$c : cible inconnue" >&2; exit 2; }
  lance "$c" &
  en_cours=$((en_cours + 1))
  if [ "$en_cours" -ge "$parallele" ]; then
    wait -n || true
    en_cours=$((en_cours - 1))
  fi
done
wait || true

echo "Fuzzing : ${duree} s par cible"
trouve=0
for c in $cibles; do
  journal=$racine/journaux/$c.txt
  rc=$(cat "$journal.rc")
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$journal" | tail -1)
  [ -n "$runs" ] || runs=$(grep -o '^#[0-9]*' "$journal" | tail -1 | tr -d '#')
  n=$(find "$racine/trouvailles/$c" -type f | wc -l)
  if [ "$rc" -ne 0 ] || [ "$n" -ne 0 ]; then
    trouve=1
    [ "$n" -ne 0 ] || n=1
    echo "fuzz_$c : ${runs:-0} exécutions, $n trouvaille(s) (code $rc) — voir $journal"
    find "$racine/trouvailles/$c" -type f -printf '    %p\n'
    grep -m3 -E 'ÉCHEC|ERROR: |runtime error' "$journal" | sed 's/^/    /' || true
  else
    echo "fuzz_$c : ${runs:-0} exécutions, 0 trouvaille"
  fi
done
exit $trouve
