#!/usr/bin/env bash
# Essai de bout en bout de l'écran joint sous Wayland, sans serveur X : un weston sans écran
# (headless). Avec le seul WAYLAND_DISPLAY d'un compositeur vivant, la boîte paraît (Qt ne
# s'arrête pas faute de greffon) ; vers une prise morte ou absente, le programme nomme
# WAYLAND_DISPLAY et sort avec le statut 1.
# Utilisation : wayland.sh PIVORELLE
set -euo pipefail
programme=$(realpath "$1")
ici=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/e2e/outils.sh
source "$ici/outils.sh"
exige weston

weston=
trap '[[ -n $weston ]] && kill "$weston" 2>/dev/null; nettoie' EXIT
prise=wayland-essai
weston --backend=headless-backend.so --socket="$prise" --idle-time=0 \
    >"$travail/weston.log" 2>&1 &
weston=$!
attends 10 test -S "$XDG_RUNTIME_DIR/$prise" || {
    cat "$travail/weston.log"
    echo "ÉCHEC : weston n'a pas ouvert sa prise"
    exit 1
}
echo "weston sur $prise"

# Seul l'environnement d'une session Wayland : ni DISPLAY ni greffon nommé.
wayland() {
    env -u DISPLAY -u QT_QPA_PLATFORM WAYLAND_DISPLAY="$1" "$programme" "${@:2}"
}

mkdir "$travail/vide"
echo "Le seul WAYLAND_DISPLAY, un compositeur vivant"
WAYLAND_DEBUG=client wayland "$prise" "$travail/vide" >"$travail/programme.log" 2>&1 &
pid=$!
titre_demande() {
    grep -q 'set_title("Pivorelle V1.0")' "$travail/programme.log"
}
attends 20 titre_demande || {
    kill -0 "$pid" 2>/dev/null || wait "$pid" || echo "statut du programme : $?"
    grep -v '^\[' "$travail/programme.log" | head -20
    echo "ÉCHEC : la boîte n'a pas paru sous weston"
    exit 1
}
kill -0 "$pid" || { echo "ÉCHEC : le programme a fini"; exit 1; }
echo "  la boîte « Pivorelle V1.0 » est une fenêtre de weston"
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=

suite=" ; le diaporama demande un écran. --list, --help et --version s'en passent."
# Une prise morte : le fichier reste, personne n'écoute plus.
python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' \
    "$XDG_RUNTIME_DIR/wayland-mort"
for nom in wayland-mort wayland-absent; do
    echo "WAYLAND_DISPLAY=$nom"
    statut=0
    erreurs=$(wayland "$nom" "$travail/vide" 2>&1 >/dev/null) || statut=$?
    attendu="pivorelle : l'écran Wayland « $nom » (WAYLAND_DISPLAY) ne répond pas$suite"
    [[ $erreurs == "$attendu" ]] || { echo "ÉCHEC : « $erreurs »"; exit 1; }
    ((statut == 1)) || { echo "ÉCHEC : statut $statut"; exit 1; }
    echo "  $erreurs (statut 1)"
done
echo "Tout va bien."
