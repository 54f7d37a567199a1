#!/usr/bin/env bash
# Every benchmark of the project, on generated data, one line each:
# what, ours, baseline, ratio, goal, and whether the goal is met.
#
#   scripts/bench.sh            (data generated once in $OKA_BENCH_DIR, default /tmp/oka6_bench)
#
# Not part of the test command. Exits non-zero when a goal is missed.
#
# A benchmark is a program build/bench/bench_* (or build/**/bench_*), run with
#   OKA_BENCH_BIBLIOTHEQUE  the generated library (1 000 archives and index.txt)
#   OKA_BENCH_ETABLISSEMENT the generated establishment (100 groups x 36 pupils x 200 entries)
#   OKA_INSTALLATION        the application folder build/installation/
# and prints one line per measure:
#   RESULTAT|what|ours|baseline|ratio|goal|oui or non
# (times as text with their unit, e.g. "0.41 s"; ratio ours/baseline; goal e.g. "<= 1.5 x").
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh

donnees=${OKA_BENCH_DIR:-/tmp/oka6_bench}
if [ ! -f "$donnees/.fait" ]; then
  rm -rf "$donnees"
  mkdir -p "$donnees"
  echo "Génération des données dans $donnees ..."
  /usr/bin/python3 scripts/bench/genere.py bibliotheque "$donnees/exercices" --nombre 1000
  /usr/bin/python3 scripts/bench/genere.py etablissement "$donnees/etablissement" \
    --groupes 100 --eleves 36 --entrees 200 --bibliotheque "$donnees/exercices"
  touch "$donnees/.fait"
fi

export OKA_BENCH_BIBLIOTHEQUE="$donnees/exercices"
export OKA_BENCH_ETABLISSEMENT="$donnees/etablissement"
export OKA_INSTALLATION="$PWD/build/installation"
export QT_QPA_PLATFORM=offscreen

echec=0
lignes=()
for prog in $(find build -type f -name 'bench_*' -perm -u+x | sort); do
  nom=$(basename "$prog")
  sortie=$(mktemp)
  if [ "$nom" = bench_pdf ]; then
    # The PDF writer's own benchmark: wsPDF beside QPdfWriter on the same document.
    if ! "$prog" build/installation/ressources/Fonts > "$sortie" 2>&1; then echec=1; fi
    ws=$(sed -n 's/^wsPDF *: *\([0-9.]*\) ms.*/\1/p' "$sortie")
    qt=$(sed -n 's/^QPdfWriter *: *\([0-9.]*\) ms.*/\1/p' "$sortie")
    if [ -n "$ws" ] && [ -n "$qt" ]; then
      ok=$(awk -v a="$ws" -v b="$qt" 'BEGIN{print (a<=b)?"oui":"non"}')
      ratio=$(awk -v a="$ws" -v b="$qt" 'BEGIN{printf "%.2f", a/b}')
      lignes+=("PDF de 100 pages (wsPDF / QPdfWriter)|$ws ms|$qt ms|$ratio|<= 1 x|$ok")
      [ "$ok" = oui ] || echec=1
    else
      cat "$sortie"; echec=1
    fi
  else
    if ! "$prog" > "$sortie" 2>&1; then
      echo "$nom a échoué :"; cat "$sortie"; echec=1
    fi
    while IFS= read -r l; do
      lignes+=("${l#RESULTAT|}")
      case "$l" in *"|non") echec=1 ;; esac
    done < <(grep '^RESULTAT|' "$sortie" || true)
  fi
  rm -f "$sortie"
done

# File operations per action on the establishment (on a share each is a round
# trip), from the program's own counter and from strace, with their budgets.
sortie=$(mktemp)
if ! scripts/bench/operations.sh build "$OKA_BENCH_ETABLISSEMENT" > "$sortie" 2>&1; then echec=1; fi
while IFS= read -r l; do
  lignes+=("${l#RESULTAT|}")
done < <(grep '^RESULTAT|' "$sortie" || true)
grep -q '^RESULTAT|' "$sortie" || cat "$sortie"
rm -f "$sortie"

printf '%-58s %12s %12s %7s %10s %5s\n' "mesure" "nous" "référence" "ratio" "but" "tenu"
for l in "${lignes[@]}"; do
  IFS='|' read -r quoi nous ref ratio but tenu <<< "$l"
  printf '%-58s %12s %12s %7s %10s %5s\n' "$quoi" "$nous" "$ref" "$ratio" "$but" "$tenu"
done
exit $echec
