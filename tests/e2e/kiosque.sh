#!/usr/bin/env bash
# Essai de bout en bout de --kiosk, sous openbox, sur le bus de session de l'essai, où un faux
# économiseur d'écran note Inhibit et UnInhibit. Un clic, Espace, Droite, Gauche, Entrée, une
# lettre, Alt+F4 : rien, chaque image reste ses secondes et le diaporama continue. Échap deux
# fois, puis une troisième plus de deux secondes après : rien. Échap trois fois en deux
# secondes : la fin, statut 0. SIGTERM et SIGINT finissent aussi, statut 0, l'inhibition
# rendue.
# Utilisation : kiosque.sh PIVORELLE
set -euo pipefail

programme=$(realpath "$1")
# shellcheck source=tests/e2e/outils.sh
source "$(dirname "$0")/outils.sh"
python_dbus_demande

duree=2

touche() {
    xdotool windowactivate --sync "$libgr" key "$1"
}

# Juste après un changement d'image, l'entrée $1 : l'image suivante vient à son heure, et le
# programme tourne encore.
sans_effet() {
    local t0 t1
    t0=$(image_suivante "$1")
    case $1 in
    clic) xdotool mousemove --window "$libgr" 10 10 click 1 ;;
    *) touche "$1" ;;
    esac
    t1=$(image_suivante "$1")
    ((t1 - t0 >= duree * 1000 - 500)) || echec "$1 a changé d'image ($((t1 - t0)) ms après la précédente)"
    kill -0 "$pid" 2>/dev/null || echec "$1 a fini le programme"
    echo "  $1 : rien, l'image suivante $((t1 - t0)) ms après"
}

demarre_serveur
demarre_gestionnaire
mkdir "$travail/cadre"
convert -size 320x240 xc:red "PNG24:$travail/cadre/a.png"
convert -size 320x240 xc:lime "PNG24:$travail/cadre/b.png"
convert -size 320x240 xc:blue "PNG24:$travail/cadre/c.png"
journal=$travail/economiseur.log
lance_service economiseur.py "$journal" /org/freedesktop/ScreenSaver
guette_couleurs 80

kiosque() {
    lance --photos --start --kiosk --order name --effects 1 --duration "$duree" "$travail/cadre"
    attends 10 trouve LibGr || echec "la fenêtre du diaporama n'est pas apparue"
    libgr=$(fenetre LibGr)
    attends 10 grep -q '^Inhibit ' "$journal" || echec "aucun Inhibit : $(cat "$journal")"
    ticket=$(awk '/^Inhibit / { t = $2 } END { print t }' "$journal")
}

echo "--photos --start --kiosk"
kiosque
for entree in clic space Right Left Return q alt+F4; do
    sans_effet "$entree"
done
touche Escape
touche Escape
t0=$(image_suivante "Échap deux fois")
image_suivante "Échap deux fois" >/dev/null
touche Escape
image_suivante "Échap deux fois, puis une" >/dev/null
kill -0 "$pid" 2>/dev/null || echec "Échap deux fois, puis une plus tard, a fini le programme"
echo "  Échap deux fois, puis une après $(($(derniere_vue) - t0)) ms : rien"
touche Escape
touche Escape
touche Escape
fin_attendue 5 "après Échap trois fois"
attends 5 grep -q "^UnInhibit $ticket\$" "$journal" || echec "pas d'UnInhibit $ticket : $(cat "$journal")"
echo "  Échap trois fois : la fin, statut 0, UnInhibit $ticket"

for signal in TERM INT; do
    : >"$journal"
    kiosque
    image_suivante "le lancement" >/dev/null
    kill -s "$signal" "$pid"
    fin_attendue 5 "après SIG$signal"
    attends 5 grep -q "^UnInhibit $ticket\$" "$journal" ||
        echec "pas d'UnInhibit $ticket après SIG$signal : $(cat "$journal")"
    echo "  SIG$signal : la fin, statut 0, UnInhibit $ticket"
done
[[ -s $travail/programme.log ]] && echec "le programme a parlé : $(cat "$travail/programme.log")"
echo "Tout va bien."
