#!/usr/bin/env bash
# Essai de bout en bout de --hours 08:00-22:00, sous openbox, sur le bus de session de
# l'essai, où un faux économiseur d'écran note Inhibit et UnInhibit. L'heure du programme est
# réglée par son fuseau (TZ) : lancé à 07:59:45, il se tient sur l'écran noir, sans Inhibit, et
# l'inactivité du serveur X grandit ; à 08:00, la première photo paraît, Inhibit vient et
# l'inactivité reste basse. Lancé à 21:59:50, il montre ses photos ; à 22:00, l'écran noir,
# UnInhibit, l'inactivité grandit. Échap le finit, la nuit aussi, statut 0.
# Utilisation : horaires.sh PIVORELLE
set -euo pipefail

programme=$(realpath "$1")
# shellcheck source=tests/e2e/outils.sh
source "$(dirname "$0")/outils.sh"
python_dbus_demande

duree=2
rouge="255 0 0"

# Un fuseau horaire où il est $1 (HH:MM:SS) maintenant : l'heure universelle plus un décalage
# de 0 à 24 heures (« ZZZ-HH:MM:SS », au sens de POSIX).
fuseau_ou_il_est() {
    local voulue maintenant decalage
    voulue=$(date -u -d "1970-01-01 $1" +%s)
    maintenant=$(($(date -u +%s) % 86400))
    decalage=$(((voulue - maintenant + 86400) % 86400))
    printf 'ZZZ-%02d:%02d:%02d' $((decalage / 3600)) $((decalage % 3600 / 60)) $((decalage % 60))
}

montre() {
    [[ $(couleur_du_centre) == "$1" ]]
}

# Lancé quand il est $1 à son heure.
cadre_a() {
    : >"$journal"
    TZ=$(fuseau_ou_il_est "$1") lance --photos --start --order name --effects 1 \
        --duration "$duree" --hours 08:00-22:00 "$travail/cadre"
    attends 10 trouve LibGr || echec "la fenêtre du diaporama n'est pas apparue"
}

# La nuit : l'écran noir, aucune inhibition qui tienne, l'inactivité qui grandit.
nuit_vue() {
    attends 5 montre "0 0 0" || echec "l'écran n'est pas noir la nuit (le centre : $(couleur_du_centre))"
    attends 10 inactif_depuis_plus_de 3000 ||
        echec "l'inactivité du serveur X ne grandit pas la nuit ($(inactivite) ms)"
    local inhibe leve
    inhibe=$(grep -c '^Inhibit ' "$journal" || true)
    leve=$(grep -c '^UnInhibit ' "$journal" || true)
    ((inhibe == leve)) || echec "une inhibition tient la nuit : $(cat "$journal")"
    echo "  l'écran noir, aucune inhibition, inactivité $(inactivite) ms"
}

demarre_serveur
demarre_gestionnaire
mkdir "$travail/cadre"
convert -size 320x240 xc:red "PNG24:$travail/cadre/a.png"
convert -size 320x240 xc:lime "PNG24:$travail/cadre/b.png"
journal=$travail/economiseur.log
lance_service economiseur.py "$journal" /org/freedesktop/ScreenSaver
guette_couleurs 80

echo "--hours 08:00-22:00, lancé à 07:59:45"
cadre_a 07:59:45
nuit_vue
attends 20 montre "$rouge" || echec "la première photo n'a pas paru à 08:00"
attends 5 grep -q '^Inhibit ' "$journal" || echec "aucun Inhibit le jour venu : $(cat "$journal")"
image_suivante "le jour venu" >/dev/null
image_suivante "le jour venu" >/dev/null
(($(inactivite) < 2000)) || echec "l'inactivité grandit le jour ($(inactivite) ms)"
echo "  à 08:00 : la première photo, Inhibit, inactivité $(inactivite) ms"
xdotool key --window "$(fenetre LibGr)" Escape
fin_attendue 5 "après Échap"

echo "--hours 08:00-22:00, lancé à 21:59:50"
cadre_a 21:59:50
attends 10 montre "$rouge" || echec "la première photo n'a pas paru"
attends 5 grep -q '^Inhibit ' "$journal" || echec "aucun Inhibit : $(cat "$journal")"
ticket=$(awk '/^Inhibit / { print $2 }' "$journal")
attends 20 grep -q "^UnInhibit $ticket\$" "$journal" || echec "pas d'UnInhibit à 22:00 : $(cat "$journal")"
nuit_vue
# La nuit, Échap finit tout de suite : la fenêtre n'est plus là pour le relâché de la touche.
xdotool key --window "$(fenetre LibGr)" Escape 2>/dev/null || true
fin_attendue 5 "après Échap, la nuit"
echo "  Échap, la nuit : statut 0"
[[ -s $travail/programme.log ]] && echec "le programme a parlé : $(cat "$travail/programme.log")"
echo "Tout va bien."
