#!/usr/bin/env bash
# A Samba share on 127.0.0.1 mounted twice through FUSE, as two workstations
# of one school, and the several-workstation tests run on it.
#
#   scripts/partage_smb.sh            the short version (about half a minute)
#   scripts/partage_smb.sh --long     the long version, for releases (minutes)
#   scripts/partage_smb.sh --shell    sets the share up and opens a shell in
#                                     it; the share goes when the shell ends
#
# OKA_SANS_JETON=1 and OKA_SANS_REPRISE=1 (see tests/partage/test_postes.cpp)
# measure what the reservation token and the brief retries of a missing
# record are for: the tests then report without failing.
#
# Everything lives in a scratch folder: the server's own configuration,
# private, lock, state and pid folders, a user known only to this server with
# a password drawn for this run, its own port; nothing of the system's
# configuration is read or touched. The server and the mounts are children
# of this script and always go when it ends (trap). Every wait is bounded.
#
# Workstation 1 is smbnetfs; workstation 2 is rclone's SMB mount when rclone
# has it, otherwise a second smbnetfs. Needs root (the server switches users,
# /dev/fuse), the packages samba, smbnetfs, fuse3 (rclone optional;
# scripts/deps.sh --partage installs them) and a build in build/. Without them it says what is missing and exits with 0
# (skipped) unless OKA_SMB_EXIGE=1.
set -uo pipefail
cd "$(dirname "$0")/.."
racine_depot=$PWD
mode=court
case "${1:-}" in
  --long) mode=long ;;
  --shell) mode=shell ;;
  "") ;;
  *) echo "usage : $0 [--long|--shell]" >&2; exit 2 ;;
esac

saute() {
  echo "partage SMB : test sauté ($*)"
  [ "${OKA_SMB_EXIGE:-0}" = 1 ] && exit 1
  exit 0
}
manque=()
for c in smbd pdbedit smbnetfs fusermount3 timeout; do
  command -v "$c" >/dev/null 2>&1 || manque+=("$c")
done
[ ${#manque[@]} -eq 0 ] || saute "absents : ${manque[*]} ; scripts/deps.sh --partage les installe"
[ "$(id -u)" -eq 0 ] || saute "il faut être root pour le serveur et /dev/fuse"
[ -c /dev/fuse ] || saute "/dev/fuse absent"
test_partage=build/tests/partage/test_partage
[ -x "$test_partage" ] || saute "$test_partage absent : construisez d'abord (scripts/build.sh)"

scratch=$(mktemp -d /tmp/oka_smb.XXXXXX)
serveur_pid=
montages=()
pids_montage=()
# The processes started here and their children (the server forks one per
# connection, smbnetfs one per server it talks to), by their ids.
avec_enfants() {
  local p
  for p in "$@"; do
    echo "$p"
    ps -o pid= --ppid "$p" 2>/dev/null || true
  done
}
nettoie() {
  trap - EXIT INT TERM
  for m in "${montages[@]}"; do
    fusermount3 -u -z "$m" 2>/dev/null || true
  done
  local tous=($(avec_enfants "${pids_montage[@]}" $serveur_pid))
  for p in "${tous[@]}"; do
    kill "$p" 2>/dev/null || true
  done
  for p in "${tous[@]}"; do
    for _ in $(seq 50); do kill -0 "$p" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$p" 2>/dev/null || true
  done
  for _ in $(seq 10); do
    rm -rf "$scratch" 2>/dev/null
    [ -e "$scratch" ] || return 0
    sleep 0.5
  done
  echo "partage SMB : $scratch n'a pas pu être effacé" >&2
  find "$scratch" >&2
}
trap nettoie EXIT
trap 'exit 130' INT TERM

# A free port on 127.0.0.1.
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
utilisateur=$(id -un)
motpasse=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
partage=$scratch/partage
mkdir -p "$partage" "$scratch"/{private,lock,state,cache,pid,log,ncalrpc}
chmod 0700 "$scratch/private"
conf=$scratch/smb.conf
cat >"$conf" <<CONF
[global]
  server role = standalone server
  workgroup = OKA
  netbios name = OKATEST
  interfaces = 127.0.0.1
  bind interfaces only = yes
  smb ports = $port
  disable netbios = yes
  server min protocol = SMB2_10
  private dir = $scratch/private
  lock directory = $scratch/lock
  state directory = $scratch/state
  cache directory = $scratch/cache
  pid directory = $scratch/pid
  ncalrpc dir = $scratch/ncalrpc
  passdb backend = tdbsam:$scratch/private/passdb.tdb
  log file = $scratch/log/smbd.%m
  log level = 1
  load printers = no
  printing = bsd
  printcap name = /dev/null
  disable spoolss = yes
  map to guest = never
  restrict anonymous = 2
  rpc_server:spoolss = disabled
  rpc_daemon:spoolssd = disabled
[oka]
  path = $partage
  read only = no
  valid users = $utilisateur
  create mask = 0664
  directory mask = 0775
CONF
printf '%s\n%s\n' "$motpasse" "$motpasse" | timeout 20 pdbedit --configfile="$conf" -a -t -u "$utilisateur" >/dev/null \
  || { echo "partage SMB : l'utilisateur du serveur n'a pas pu être créé" >&2; exit 1; }

# Its own process group: at its end the server signals its whole group.
smbd --foreground --configfile="$conf" </dev/null >"$scratch/log/smbd.sortie" 2>&1 &
serveur_pid=$!
for _ in $(seq 100); do
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
  kill -0 "$serveur_pid" 2>/dev/null || break
  sleep 0.1
done
(exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null \
  || { echo "partage SMB : le serveur ne répond pas" >&2; cat "$scratch/log/smbd.sortie" >&2; exit 1; }

# One smbnetfs workstation: its own home (its client configuration and the
# credentials, readable by root only), its own mount point.
monte_smbnetfs() {
  local n=$1 maison=$scratch/poste$1 point=$scratch/montage$1
  mkdir -p "$maison/.smb" "$point"
  chmod 0700 "$maison"
  cat >"$maison/.smb/smb.conf" <<CONF
[global]
  smb ports = $port
  client min protocol = SMB2_10
  disable netbios = yes
CONF
  cat >"$maison/.smb/smbnetfs.conf" <<CONF
auth "127.0.0.1" "$utilisateur" "$motpasse"
smb_query_browsers false
CONF
  chmod 0600 "$maison/.smb/smbnetfs.conf"
  HOME=$maison smbnetfs "$point" -f -o "config=$maison/.smb/smbnetfs.conf" -o smb_timeout=10000 \
    </dev/null >"$scratch/log/smbnetfs$n" 2>&1 &
  pids_montage+=($!)
  montages+=("$point")
  dossier=$point/127.0.0.1:$port/oka
}

monte_rclone() {
  local n=$1 point=$scratch/montage$1
  mkdir -p "$point" "$scratch/rclone$n"
  local cache=$scratch/rclone$n
  RCLONE_CONFIG=/dev/null RCLONE_CONFIG_OKA_TYPE=smb RCLONE_CONFIG_OKA_HOST=127.0.0.1 RCLONE_CONFIG_OKA_PORT=$port \
    RCLONE_CONFIG_OKA_USER=$utilisateur RCLONE_CONFIG_OKA_PASS=$(rclone obscure "$motpasse") \
    rclone mount oka:oka "$point" --cache-dir "$cache" --vfs-cache-mode off --dir-cache-time 0s --attr-timeout 0s --poll-interval 0 \
    </dev/null >"$scratch/log/rclone$n" 2>&1 &
  pids_montage+=($!)
  montages+=("$point")
  dossier=$point
}

attends_montage() {
  local d=$1
  for _ in $(seq 100); do
    [ -d "$d" ] && touch "$d/.essai" 2>/dev/null && rm -f "$d/.essai" && return 0
    sleep 0.1
  done
  return 1
}

monte_smbnetfs 1
poste1=$dossier
if command -v rclone >/dev/null 2>&1 && rclone help backend smb >/dev/null 2>&1; then
  monte_rclone 2
  client2=rclone
else
  monte_smbnetfs 2
  client2=smbnetfs
fi
poste2=$dossier
for d in "$poste1" "$poste2"; do
  attends_montage "$d" || { echo "partage SMB : $d ne répond pas" >&2; tail -n 5 "$scratch"/log/* >&2; exit 1; }
done
echo "partage SMB : serveur sur 127.0.0.1:$port, poste 1 smbnetfs ($poste1), poste 2 $client2 ($poste2)"

if [ "$mode" = shell ]; then
  echo "OKA_PARTAGE_POSTES=$poste1|$poste2 ; quittez le shell pour tout arrêter"
  OKA_PARTAGE_POSTES="$poste1|$poste2" bash -i
  exit 0
fi

if [ "$mode" = long ]; then
  duree=120; tours=200; delai=900
else
  duree=20; tours=30; delai=300
fi
export QT_QPA_PLATFORM=offscreen OKA_PARTAGE_POSTES="$poste1|$poste2" OKA_POSTES_DUREE=$duree OKA_PARTAGE_TOURS=$tours
timeout --kill-after=10 "$delai" "$test_partage" --gtest_filter='Postes.*' 2>&1 | grep -v XDG_RUNTIME_DIR
rc=${PIPESTATUS[0]}
[ "$rc" -eq 124 ] && echo "partage SMB : délai dépassé ($delai s)" >&2
exit "$rc"
