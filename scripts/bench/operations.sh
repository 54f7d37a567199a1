#!/usr/bin/env bash
# File operations per action on the establishment folder (run by scripts/bench.sh):
#
#   scripts/bench/operations.sh BUILD_FOLDER [ESTABLISHMENT]
#
# 1. Every action of the table of build/tests/signin/test_signin (Operations.*),
#    counted by the program's own counter on a fixture establishment (two
#    groups of 36 pupils): one line each, with its budget of at most two
#    operations per record read (four per record written, one per record
#    deleted) plus a constant of 8.
# 2. When strace is there and ESTABLISHMENT is given (the generated one, 100
#    groups of 36 pupils): the real OKA2012 started on a copy of it, its file
#    operations in that folder counted by strace (scripts/bench/operations_strace.sh)
#    beside the program's own count; then the group results, a histogram,
#    &Stat. and the general export on the whole copy, each traced by strace.
# Prints RESULTAT lines as the benchmarks do; exits non-zero when a budget is exceeded.
set -euo pipefail
build=${1:?dossier de construction}
etab=${2:-}
ici=$(cd "$(dirname "$0")" && pwd)
echec=0
sortie=$(mktemp)
trap 'rm -f "$sortie"; [ -n "${copie:-}" ] && rm -rf "$copie"' EXIT
QT_QPA_PLATFORM=offscreen "$build/tests/signin/test_signin" --gtest_filter='Operations.ChaqueActionResteDansSonBudget' \
  > "$sortie" 2>&1 || echec=1
while IFS='|' read -r _ nom total lus ecrits effaces budget; do
  ok=$(( total <= budget ? 1 : 0 ))
  ratio=$(awk -v t="$total" -v l="$lus" 'BEGIN{ if (l > 0) printf "%.2f", t / l; else print "-" }')
  echo "RESULTAT|Opérations fichiers : $nom|$total|$lus lus, $ecrits écrits, $effaces effacés|$ratio|<= $budget|$([ $ok = 1 ] && echo oui || echo non)"
  [ $ok = 1 ] || echec=1
done < <(grep '^OPERATIONS|' "$sortie")
grep -q '^OPERATIONS|' "$sortie" || { cat "$sortie"; echec=1; }

if [ -n "$etab" ] && command -v strace > /dev/null; then
  copie=$(mktemp -d)
  app="$copie/application"
  mkdir -p "$app" "$copie/tampon" "$copie/documents"
  cp -a "$build/installation/." "$app/"
  rm -f "$app/chemins.txt"
  cp -a "$etab" "$copie/etablissement"
  printf '[etablissement]%s/etablissement/\r\n[tampon]%s/tampon/\r\n[documents]%s/documents/\r\n' \
    "$copie" "$copie" "$copie" > "$app/chemins.txt"
  export XDG_RUNTIME_DIR="$copie/run"; mkdir -m 700 -p "$XDG_RUNTIME_DIR"
  # Once to make what a first start makes, then measured.
  OKA_FIN_A_L_AFFICHAGE=1 QT_QPA_PLATFORM=offscreen "$app/OKA2012" > /dev/null 2>&1 || true
  propre=$(OKA_COMPTE_FICHIERS=1 OKA_FIN_A_L_AFFICHAGE=1 QT_QPA_PLATFORM=offscreen "$app/OKA2012" 2>&1 >/dev/null \
    | sed -n 's/^fichiers etablissement : \([0-9]*\) .*/\1/p')
  trace=$(OKA_FIN_A_L_AFFICHAGE=1 QT_QPA_PLATFORM=offscreen "$ici/operations_strace.sh" "$copie/etablissement/" "$app/OKA2012")
  IFS='|' read -r _ total ouvertures etats autres <<< "$trace"
  fiches=$(ls "$copie/etablissement" | grep -c '^00[0-9][0-9]_elv\.txt$' || true)
  lus=$(( fiches + 2 ))
  budget=$(( 2 * lus + 8 ))
  ok=$(( total <= budget ? 1 : 0 ))
  ratio=$(awk -v t="$total" -v l="$lus" 'BEGIN{ printf "%.2f", t / l }')
  echo "RESULTAT|Opérations fichiers du démarrage réel (strace ; compteur : $propre)|$total|$lus lus ($ouvertures ouvertures, $etats états)|$ratio|<= $budget|$([ $ok = 1 ] && echo oui || echo non)"
  [ $ok = 1 ] || echec=1

  # The reading actions on the whole establishment, each traced by strace.
  mkdir -p "$copie/MAJ" "$copie/exercices"
  cp -a "$app/exercices/index.txt" "$copie/exercices/" 2> /dev/null || true
  eleves=$(ls "$copie/etablissement" | grep -c '^[0-9][0-9][0-9][0-9]_elv\.txt$' || true)
  groupes=$(ls "$copie/etablissement" | grep -c '^[0-9][0-9]___grp\.txt$' || true)
  for mesure in "bilan|bilan du groupe 00|$(( fiches + 1 ))" "histogramme|histogramme d'un élève|1" \
                "stat|&Stat. (toutes les fiches)|$eleves" "export|export général|$(( eleves + groupes ))"; do
    IFS='|' read -r action nom lus <<< "$mesure"
    trace=$("$ici/operations_strace.sh" "$copie/etablissement/" "$build/tests/signin/aide_interruption" mesure "$action" "$copie")
    IFS='|' read -r _ total ouvertures etats autres <<< "$trace"
    budget=$(( 2 * lus + 8 ))
    ok=$(( total <= budget ? 1 : 0 ))
    ratio=$(awk -v t="$total" -v l="$lus" 'BEGIN{ printf "%.2f", t / l }')
    echo "RESULTAT|Opérations fichiers (strace) : $nom|$total|$lus lus ($ouvertures ouvertures, $etats états)|$ratio|<= $budget|$([ $ok = 1 ] && echo oui || echo non)"
    [ $ok = 1 ] || echec=1
  done
fi
exit $echec
