#!/usr/bin/env bash
# A Samba share mounted through FUSE, as the workstations of one school, and
# the several-workstation tests run on it.
#
#   scripts/partage_smb.sh            the short version (about half a minute):
#                                     the server on 127.0.0.1, two mounts
#   scripts/partage_smb.sh --long     the long version, for releases (minutes)
#   scripts/partage_smb.sh --clients  what each client of the test bed promises
#                                     (smbnetfs, rclone without and with its
#                                     caches), one line each
#   scripts/partage_smb.sh --ecole    the school: the server behind a delayed
#                                     link (2 ms round trip, then 10 ms), the
#                                     program's start-up, group results and
#                                     general export beside `cat` of the same
#                                     files, and thirty workstations through a
#                                     morning (OKA_ECOLE_DUREE seconds, 40 by
#                                     default; --ecole --long: five minutes
#                                     and a full establishment;
#                                     OKA_ECOLE_MESURES=0: the workstations
#                                     alone; OKA_ECOLE_SEULEMENT=mesures: the
#                                     measures alone, of both mounts on
#                                     every link; OKA_ECOLE_RETARDS="1 5": the
#                                     one-way delays in ms, the workstations
#                                     on the first; a speed goal missed
#                                     fails the run with
#                                     OKA_ECOLE_EXIGE_BUTS=1 only)
#   scripts/partage_smb.sh --shell    sets the share up and opens a shell in
#                                     it; the share goes when the shell ends
#
# OKA_SANS_JETON=1, OKA_LECTURE_UNIQUE=1 and OKA_SANS_REPRISE=1 (see
# tests/partage/test_postes.cpp) measure what the reservation token, its
# checks by opening and its confirmation, and the brief retries of a missing
# record are for: the tests then report without failing.
#
# Everything lives in a scratch folder: the server's own configuration,
# private, lock, state and pid folders, a user known only to this server with
# a password drawn for this run, its own port; nothing of the system's
# configuration is read or touched. The server and the mounts are children
# of this script and always go when it ends (trap). Every wait is bounded.
#
# The delayed link (--ecole) is made of network namespaces of this run only:
# the server in one, the clients' daemons in another, and between them a
# switch and a wire filter that holds every frame for the delay. The
# addresses are given there and exist nowhere else; the mounts themselves
# stay visible to the whole machine (the clients' daemons enter only the
# clients' network namespace).
#
# Workstation 1 is smbnetfs; workstation 2 is rclone's SMB mount when rclone
# has it, otherwise a second smbnetfs. Needs root (the server switches users,
# /dev/fuse), the packages samba, smbnetfs, fuse3 (rclone optional; the VDE
# switch, iproute2, strace and /dev/net/tun for --ecole; scripts/deps.sh --partage
# installs them) and a build in build/. Without them it says what is missing
# and exits with 0 (skipped) unless OKA_SMB_EXIGE=1.
set -uo pipefail
cd "$(dirname "$0")/.."
racine_depot=$PWD
mode=court
long=0
for a in "$@"; do
  case "$a" in
    --long) long=1; [ "$mode" = court ] && mode=long ;;
    --shell) mode=shell ;;
    --clients) mode=clients ;;
    --ecole) mode=ecole ;;
    *) echo "usage : $0 [--long] [--shell|--clients|--ecole]" >&2; exit 2 ;;
  esac
done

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
if [ "$mode" = ecole ]; then
  manque=()
  for c in ip nsenter vde_switch wirefilter strace; do
    command -v "$c" >/dev/null 2>&1 || manque+=("$c")
  done
  [ ${#manque[@]} -eq 0 ] || saute "absents pour le lien ralenti : ${manque[*]} ; scripts/deps.sh --partage les installe"
  [ -c /dev/net/tun ] || saute "/dev/net/tun absent (lien ralenti)"
  for c in mesure_partage poste_partage; do
    [ -x "build/tests/partage/$c" ] || saute "build/tests/partage/$c absent : construisez d'abord"
  done
  [ -x build/installation/OKA2012 ] || saute "build/installation/OKA2012 absent : construisez d'abord"
fi

scratch=$(mktemp -d /tmp/oka_smb.XXXXXX)
serveur_pid=
montages=()
pids_montage=()
espaces=()      # network namespaces of this run
pids_fil=()     # the switch and the wire filter's process group
# The processes started here and their children (the server forks one per
# connection, smbnetfs one per server it talks to), by their ids.
avec_enfants() {
  local p
  for p in "$@"; do
    echo "$p"
    ps -o pid= --ppid "$p" 2>/dev/null || true
  done
}
arrete_fil() {
  local p
  for p in "${pids_fil[@]}"; do
    kill -- "-$p" 2>/dev/null || kill "$p" 2>/dev/null || true
  done
  pids_fil=()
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
  arrete_fil
  [ -f "$scratch/fil/switch.pid" ] && kill "$(cat "$scratch/fil/switch.pid")" 2>/dev/null
  for e in "${espaces[@]}"; do
    ip netns del "$e" 2>/dev/null || true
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

# A free port on 127.0.0.1 (in the server's own namespace, any port is free).
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
adresse=127.0.0.1
dans_serveur=()   # how the server is started (its namespace)
dans_clients=()   # how the clients' daemons are started

# --ecole: the server's namespace and the clients' one, joined through a
# third that holds the wire: server -- veth -- bridge -- tap A = switch ->
# wire filter -> tap B -- bridge -- veth -- clients.
if [ "$mode" = ecole ]; then
  n=ok$$
  ns_s=${n}s ns_c=${n}c ns_f=${n}f
  for e in "$ns_s" "$ns_c" "$ns_f"; do
    ip netns add "$e" || { echo "partage SMB : espace réseau $e impossible" >&2; exit 1; }
    espaces+=("$e")
  done
  ip link add vs netns "$ns_s" type veth peer name fs netns "$ns_f" \
    && ip link add vc netns "$ns_c" type veth peer name fc netns "$ns_f" \
    && ip -n "$ns_f" tuntap add ta mode tap && ip -n "$ns_f" tuntap add tb mode tap \
    && ip -n "$ns_f" link add ba type bridge && ip -n "$ns_f" link add bb type bridge \
    && ip -n "$ns_f" link set fs master ba && ip -n "$ns_f" link set ta master ba \
    && ip -n "$ns_f" link set fc master bb && ip -n "$ns_f" link set tb master bb \
    || { echo "partage SMB : le lien n'a pas pu être fait" >&2; exit 1; }
  for i in fs fc ta tb ba bb lo; do ip -n "$ns_f" link set "$i" up; done
  ip -n "$ns_s" addr add 10.227.5.1/24 dev vs && ip -n "$ns_c" addr add 10.227.5.2/24 dev vc
  for e in "$ns_s:vs" "$ns_c:vc"; do
    ip -n "${e%%:*}" link set "${e#*:}" up; ip -n "${e%%:*}" link set lo up
  done
  mkdir -p "$scratch/fil"
  ip netns exec "$ns_f" vde_switch --daemon --hub --tap ta --sock "$scratch/fil/switch" \
    --pidfile "$scratch/fil/switch.pid" </dev/null >"$scratch/fil/switch.log" 2>&1
  for _ in $(seq 50); do [ -e "$scratch/fil/switch/ctl" ] && break; sleep 0.1; done
  adresse=10.227.5.1
  dans_serveur=(ip netns exec "$ns_s")
  dans_clients=(nsenter "--net=/run/netns/$ns_c" --)
fi

# The wire filter holding every frame for $1 ms each way, jitter $2 ms
# (replaced when it was running: the connections go on).
retard() {
  arrete_fil
  ip netns exec "$ns_f" setsid -f sh -c 'echo $$ > "$0/filtre.pid"; exec 3>&-; sleep infinity | wirefilter -v "$0/switch:tap://tb" -d "$1+$2"' \
    "$scratch/fil" "$1" "$2" </dev/null >>"$scratch/fil/filtre.log" 2>&1
  for _ in $(seq 50); do [ -s "$scratch/fil/filtre.pid" ] && break; sleep 0.1; done
  pids_fil=("$(cat "$scratch/fil/filtre.pid")")
  rm -f "$scratch/fil/filtre.pid"
  # The link answers once the filter is in place (bounded; before the
  # server is started nothing answers, and that is not waited for).
  [ -n "$serveur_pid" ] || return 0
  for _ in $(seq 50); do
    "${dans_clients[@]}" bash -c "exec 3<>/dev/tcp/$adresse/$port" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "partage SMB : le lien ralenti ne répond pas" >&2
  tail -n 5 "$scratch/fil/"*.log >&2
  return 1
}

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
  interfaces = $adresse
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
"${dans_serveur[@]}" smbd --foreground --configfile="$conf" </dev/null >"$scratch/log/smbd.sortie" 2>&1 &
serveur_pid=$!
repond() {
  "${dans_clients[@]}" bash -c "exec 3<>/dev/tcp/$adresse/$port" 2>/dev/null
}
if [ "$mode" = ecole ]; then
  retard 1 0.2 || true   # answers once the server listens (below)
fi
for _ in $(seq 100); do
  repond && break
  kill -0 "$serveur_pid" 2>/dev/null || break
  sleep 0.1
done
repond || { echo "partage SMB : le serveur ne répond pas" >&2; cat "$scratch/log/smbd.sortie" >&2; exit 1; }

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
auth "$adresse" "$utilisateur" "$motpasse"
smb_query_browsers false
CONF
  chmod 0600 "$maison/.smb/smbnetfs.conf"
  HOME=$maison "${dans_clients[@]}" smbnetfs "$point" -f -o "config=$maison/.smb/smbnetfs.conf" -o smb_timeout=10000 \
    </dev/null >"$scratch/log/smbnetfs$n" 2>&1 &
  pids_montage+=($!)
  montages+=("$point")
  dossier=$point/$adresse:$port/oka
}

# One rclone workstation; its options after the number (by default no file
# cache and no folder cache: every lookup asks the server).
monte_rclone() {
  local n=$1 point=$scratch/montage$1
  shift
  local options=("$@")
  [ ${#options[@]} -eq 0 ] && options=(--vfs-cache-mode off --dir-cache-time 0s --attr-timeout 0s)
  mkdir -p "$point" "$scratch/rclone$n"
  local cache=$scratch/rclone$n
  RCLONE_CONFIG=/dev/null RCLONE_CONFIG_OKA_TYPE=smb RCLONE_CONFIG_OKA_HOST=$adresse RCLONE_CONFIG_OKA_PORT=$port \
    RCLONE_CONFIG_OKA_USER=$utilisateur RCLONE_CONFIG_OKA_PASS=$(rclone obscure "$motpasse") \
    "${dans_clients[@]}" rclone mount oka:oka "$point" --cache-dir "$cache" --poll-interval 0 "${options[@]}" \
    </dev/null >"$scratch/log/rclone$n" 2>&1 &
  pids_montage+=($!)
  montages+=("$point")
  dossier=$point
}

attends_montage() {
  local d=$1
  for _ in $(seq 150); do
    [ -d "$d" ] && touch "$d/.essai" 2>/dev/null && rm -f "$d/.essai" && return 0
    sleep 0.1
  done
  echo "partage SMB : $d ne répond pas" >&2
  tail -n 5 "$scratch"/log/* >&2
  return 1
}

a_rclone() {
  command -v rclone >/dev/null 2>&1 && rclone help backend smb >/dev/null 2>&1
}

monte_smbnetfs 1
poste1=$dossier
if a_rclone; then
  monte_rclone 2
  client2=rclone
else
  monte_smbnetfs 2
  client2=smbnetfs
fi
poste2=$dossier
for d in "$poste1" "$poste2"; do
  attends_montage "$d" || exit 1
done
echo "partage SMB : serveur sur $adresse:$port, poste 1 smbnetfs ($poste1), poste 2 $client2 ($poste2)"

if [ "$mode" = shell ]; then
  echo "OKA_PARTAGE_POSTES=$poste1|$poste2 ; quittez le shell pour tout arrêter"
  OKA_PARTAGE_POSTES="$poste1|$poste2" bash -i
  exit 0
fi

if [ "$mode" = clients ]; then
  # Each client beside smbnetfs (workstation 1, whose exclusive creation is
  # the server's): a second smbnetfs, rclone without caches, rclone with its
  # default folder cache, rclone with its file cache.
  monte_smbnetfs 3
  clients=("smbnetfs|$dossier")
  if a_rclone; then
    clients+=("rclone-sans-cache|$poste2")
    monte_rclone 4 --vfs-cache-mode off --attr-timeout 0s
    clients+=("rclone-cache-dossiers|$dossier")
    monte_rclone 5 --vfs-cache-mode writes --dir-cache-time 0s --attr-timeout 0s
    clients+=("rclone-cache-fichiers|$dossier")
  fi
  rc=0
  for c in "${clients[@]}"; do
    attends_montage "${c#*|}" || exit 1
    timeout 300 /usr/bin/python3 tests/partage/sonde_clients.py "$poste1" "${c#*|}" "${c%%|*}" "${OKA_SONDE_ESSAIS:-20}" || rc=1
    # What a start of the program says of an establishment folder there.
    echo "  au démarrage : $(QT_QPA_PLATFORM=offscreen timeout 30 build/tests/partage/poste_partage montage "${c#*|}/" 2>/dev/null)"
  done
  exit $rc
fi

if [ "$mode" = ecole ]; then
  rc=0; buts=0
  duree=${OKA_ECOLE_DUREE:-40}; groupes=4; entrees=60
  if [ "$long" = 1 ]; then
    duree=${OKA_ECOLE_DUREE:-300}; groupes=100; entrees=200
  fi
  # An establishment of full groups on the share (the first group keeps
  # room for the morning's new pupils), written through the mount.
  etab=$poste1/etablissement
  mkdir -p "$etab"
  /usr/bin/python3 scripts/bench/genere.py etablissement "$scratch/genere" --groupes "$groupes" --eleves 36 \
    --entrees "$entrees" --bibliotheque build/installation/exercices >/dev/null \
    || { echo "partage SMB : l'établissement n'a pas pu être généré" >&2; exit 1; }
  cp -r "$scratch/genere/." "$etab/" || { echo "partage SMB : copie de l'établissement impossible" >&2; exit 1; }
  seulement=${OKA_ECOLE_SEULEMENT:-}
  case "$seulement" in
    ''|mesures) ;;
    *) echo "partage SMB : OKA_ECOLE_SEULEMENT=$seulement inconnu (mesures)" >&2; exit 2 ;;
  esac
  premier=
  for retard_ms in ${OKA_ECOLE_RETARDS:-1 5}; do
    if [ -z "$premier" ]; then premier=$retard_ms; fi
    [ "$retard_ms" = 1 ] || { retard "$retard_ms" "$(awk -v d="$retard_ms" 'BEGIN{print d/5}')" || exit 1; }
    echo "--- lien de $((2 * retard_ms)) ms aller-retour"
    mesures=("smbnetfs|$poste1" "$client2|$poste2")
    # On the slow link the short run measures the first mount only (rclone
    # there lists the folder for every lookup: minutes); the measures alone
    # take both.
    [ "$retard_ms" != "$premier" ] && [ "$long" = 0 ] && [ -z "$seulement" ] && mesures=("smbnetfs|$poste1")
    [ "${OKA_ECOLE_MESURES:-1}" = 0 ] || for m in "${mesures[@]}"; do
      timeout --kill-after=10 900 build/tests/partage/mesure_partage "${m%%|*}" build/installation "${m#*|}/etablissement/" \
        "$scratch/mesure" || buts=$((buts + 1))
    done
    if [ "$retard_ms" = "$premier" ] && [ -z "$seulement" ]; then
      # Thirty workstations on the first link (2 ms), each with a client of its own
      # as in a school (one FUSE client serves its requests one after the
      # other): the two mounts above and more of both kinds, in turn.
      postes=("$poste1" "$poste2")
      for n in $(seq 3 "${OKA_ECOLE_MONTAGES:-30}"); do
        if [ $((n % 2)) = 0 ] && a_rclone; then monte_rclone "$n"; else monte_smbnetfs "$n"; fi
        postes+=("$dossier")
      done
      for d in "${postes[@]}"; do attends_montage "$d" || exit 1; done
      liste=$(IFS='|'; echo "${postes[*]}")
      echo "--- trente postes sur ${#postes[@]} montages"
      OKA_PARTAGE_POSTES="$liste" OKA_POSTES_DUREE=$duree QT_QPA_PLATFORM=offscreen \
        timeout --kill-after=10 $((duree + 600)) "$test_partage" --gtest_filter="${OKA_SMB_FILTRE:-Postes.TrentePostes*:Postes.*Reservent*}" \
        2>&1 | grep -v XDG_RUNTIME_DIR
      [ "${PIPESTATUS[0]}" -eq 0 ] || rc=1
    fi
  done
  # The speed figures are measures of this machine and this link: a goal
  # missed is said, and fails the run only when asked.
  if [ "$buts" -gt 0 ]; then
    echo "partage SMB : buts de vitesse manqués dans $buts mesures (lignes « non » ci-dessus)"
    [ "${OKA_ECOLE_EXIGE_BUTS:-0}" = 1 ] && rc=1
  fi
  exit $rc
fi

if [ "$mode" = long ]; then
  duree=120; tours=200; delai=900
else
  duree=20; tours=30; delai=300
fi
export QT_QPA_PLATFORM=offscreen OKA_PARTAGE_POSTES="$poste1|$poste2" OKA_POSTES_DUREE=$duree OKA_PARTAGE_TOURS=$tours
timeout --kill-after=10 "$delai" "$test_partage" --gtest_filter="${OKA_SMB_FILTRE:-Postes.*:-Postes.TrentePostes*}" 2>&1 | grep -v XDG_RUNTIME_DIR
rc=${PIPESTATUS[0]}
[ "$rc" -eq 124 ] && echo "partage SMB : délai dépassé ($delai s)" >&2
exit "$rc"
