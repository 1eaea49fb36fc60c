#!/usr/bin/env bash
# Essai de bout en bout de la notification de systemd (Type=notify), sous openbox : un faux
# superviseur (notification.py) écoute à NOTIFY_SOCKET, WATCHDOG_USEC vaut 2 s. Il reçoit
# READY=1 avec STATUS= qui nomme la première photo, puis WATCHDOG=1 à chaque seconde ; pendant
# la lecture d'une photo qui se fait attendre (ralentie par LD_PRELOAD), plus aucun battement :
# le diaporama n'avance pas, un WatchdogSec= de 2 s le relancerait. Échap :
# STOPPING=1, statut 0.
# Utilisation : notification.sh PIVORELLE LECTURE-LENTE.SO
set -euo pipefail

programme=$(realpath "$1")
lenteur=$(realpath "$2")
# shellcheck source=tests/e2e/outils.sh
source "$(dirname "$0")/outils.sh"

journal=$travail/superviseur.log
# Les battements notés, en instants, un par ligne.
battements() {
    awk '$2 == "WATCHDOG=1" { print $1 }' "$journal"
}

au_moins_battements() {
    (($(battements | wc -l) >= $1))
}

# Le plus long silence entre deux battements, en millisecondes.
plus_long_silence() {
    battements | awk 'NR > 1 { d = $1 - p; if (d > m) m = d } { p = $1 } END { print m + 0 }'
}

demarre_serveur
demarre_gestionnaire
mkdir "$travail/cadre"
convert -size 320x240 xc:red "PNG24:$travail/cadre/a.png"
convert -size 320x240 xc:lime "PNG24:$travail/cadre/b-lente.png"
lance_service notification.py "$journal" "$travail/notify.sock"

echo "NOTIFY_SOCKET, WATCHDOG_USEC=2000000"
# Chaque lecture de la photo lente attend 3 s : deux lectures (sa tête, puis ses données, le
# moins qu'en fasse un lecteur) passent déjà sa durée de 2 s et le silence attendu.
NOTIFY_SOCKET=$travail/notify.sock WATCHDOG_USEC=2000000 LD_PRELOAD=$lenteur \
    LECTURE_LENTE=lente LECTURE_LENTE_MS=3000 \
    lance --photos --start --order name --effects 1 --duration 2 "$travail/cadre"
attends 15 grep -q 'READY=1' "$journal" || echec "READY=1 n'est pas venu : $(cat "$journal")"
pret=$(grep 'READY=1' "$journal")
[[ $pret == *" READY=1 | STATUS=montre $travail/cadre/a.png" ]] || echec "READY inattendu : $pret"
echo "  ${pret#* }"
attends 10 au_moins_battements 2 || echec "pas de battements réguliers : $(cat "$journal")"
echo "  WATCHDOG=1 à chaque seconde"
# La lente se lit pendant que a est montrée, puis se fait attendre : le silence dure.
attends 20 grep -q "STATUS=montre $travail/cadre/b-lente.png" "$journal" ||
    echec "la photo lente n'a pas paru : $(cat "$journal")"
attends 10 au_moins_battements $(($(battements | wc -l) + 2)) || echec "les battements ne reprennent pas"
silence=$(plus_long_silence)
((silence >= 2500)) || echec "le battement ne s'est pas tu pendant la lecture lente (silence de $silence ms)"
echo "  pendant la lecture qui se fait attendre, aucun battement ($silence ms)"
xdotool key --window "$(fenetre LibGr)" Escape
fin_attendue 10 "après Échap"
attends 5 grep -q 'STOPPING=1' "$journal" || echec "STOPPING=1 n'est pas venu"
echo "  Échap : STOPPING=1, statut 0"
(($(grep -c 'READY=1' "$journal") == 1)) || echec "READY=1 plus d'une fois : $(cat "$journal")"
echo "Tout va bien."
