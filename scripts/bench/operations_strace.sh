#!/usr/bin/env bash
# The file operations a command makes inside one folder, counted by strace
# (independently of the program's own counter):
#
#   scripts/bench/operations_strace.sh FOLDER command [arguments...]
#
# prints "operations|N|opens|stats|others" for FOLDER. Every system call of
# strace's file class whose path lies in FOLDER counts, and so does a call on
# a descriptor opened there (the fstat of an open file): on a share each of
# them is a round trip.
set -euo pipefail
dossier=$1; shift
trace=$(mktemp)
trap 'rm -f "$trace"' EXIT
strace -f -qq -e trace=%file,fstat,close -o "$trace" "$@" > /dev/null
awk -v d="$dossier" '
  {
    pid = $1; ligne = $0; sub(/^[0-9]+ +/, "", ligne)
    # A call of one thread cut by another thread: counted at its start; its
    # end only gives the descriptor an open returned.
    if (ligne ~ /^<\.\.\. /) {
      if ((pid in attente) && match(ligne, /= [0-9]+$/)) {
        fd = substr(ligne, RSTART + 2)
        if (attente[pid]) ouverts[pid, fd] = 1; else delete ouverts[pid, fd]
      }
      delete attente[pid]
      next
    }
    appel = ligne; sub(/\(.*/, "", appel)
    chemin = ""
    if (match(ligne, /"[^"]*"/)) chemin = substr(ligne, RSTART + 1, RLENGTH - 2)
    dedans = index(chemin, d) == 1
    if (!dedans && (appel == "newfstatat" || appel == "fstat" || appel == "statx") && match(ligne, /\([0-9]+, ""/)) {
      fd = substr(ligne, RSTART + 1, RLENGTH - 5); dedans = ((pid, fd) in ouverts)
    } else if (!dedans && appel == "fstat" && match(ligne, /\([0-9]+,/)) {
      fd = substr(ligne, RSTART + 1, RLENGTH - 2); dedans = ((pid, fd) in ouverts)
    }
    if (appel == "close") {
      if (match(ligne, /\([0-9]+\)/)) delete ouverts[pid, substr(ligne, RSTART + 1, RLENGTH - 2)]
      next
    }
    if ((appel == "openat" || appel == "open") && ligne ~ /<unfinished \.\.\.>$/) attente[pid] = dedans
    if (appel == "openat" || appel == "open") {
      if (match(ligne, /= [0-9]+$/)) {
        fd = substr(ligne, RSTART + 2)
        if (dedans) ouverts[pid, fd] = 1; else delete ouverts[pid, fd]
      }
    }
    if (!dedans) next
    total++
    if (appel == "openat" || appel == "open") ouvertures++
    else if (appel ~ /stat/) etats++
    else autres++
  }
  END { printf "operations|%d|%d|%d|%d\n", total, ouvertures, etats, autres }' "$trace"
