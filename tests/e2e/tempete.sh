#!/usr/bin/env bash
# Essai de bout en bout d'une tempête de touches : de grandes photos PNG (une demi-seconde ou
# plus de lecture chacune) avec --all-formats --fit --keys, Gauche et Droite tour à tour à
# 100 Hz pendant TEMPETE_SECONDES (10 par défaut). Chaque touche qui change la demande annule
# la lecture qui n'est plus voulue : aucune file de lectures ne reste derrière la tempête, la
# dernière demandée paraît dans le temps de sa lecture, et l'écran cesse alors de changer. Puis une rafale de Droite suivie d'Échap : la
# boîte revient dans le top ; et « Quitter » finit le programme dans la seconde.
# Dans l'ordre des noms : tirées au hasard, deux images qui se suivent peuvent être la même
# photo, et la dernière demandée (Gauche, la précédente) ne changerait pas l'écran.
# Utilisation : tempete.sh PIVORELLE PIVORELLE-GUETTEUR
set -euo pipefail

programme=$(realpath "$1")
guetteur=$(realpath "$2")
# shellcheck source=tests/e2e/outils.sh
source "$(dirname "$0")/outils.sh"
secondes=${TEMPETE_SECONDES:-10}

# Des proportions différentes : chaque photo a sa fenêtre.
mkdir "$travail/photos"
i=0
for taille in 6000x4000 4000x6000 6000x3000 4800x4800; do
    i=$((i + 1))
    convert -seed "$i" -size 600x600 plasma:fractal -resize "$taille!" \
        -attenuate 0.2 +noise Gaussian -depth 8 "$travail/photos/p$i.png" &
done
wait

# Une photo montrée : la fenêtre à la taille réduite de l'une d'elles.
trouve_photo() {
    case $(geometrie "$(fenetre LibGr)") in
    "$(centree 1024 683)" | "$(centree 512 768)" | "$(centree 1024 512)" | "$(centree 768 768)") return 0 ;;
    esac
    return 1
}

# Tant de secondes de ces touches, à 100 Hz, vers la fenêtre qui a le clavier.
rafale() {
    local n=$(($1 * 100 / $#)) touches=() i
    shift
    for ((i = 0; i < n; i++)); do touches+=("$@"); done
    xdotool key --delay 10 "${touches[@]}"
}

demarre_serveur
lance --all-formats --fit --keys --order name "$travail/photos"
boite_attendue
# 60 s par image : seules les touches changent l'écran.
tape_valeur $((16 + 156 + 12)) $((8 + 28 + 13)) 60
lance_spectacle
attends 10 trouve_photo || echec "aucune photo montrée"
premiere=$(geometrie "$libgr")
echo "Tempête de Gauche et Droite à 100 Hz, $secondes s"

"$guetteur" $((secondes + 8)) >"$travail/vues" &
guet=$!
depart_guet=$(maintenant)
debut=$(maintenant)
rafale "$secondes" Right Left
fin=$(maintenant)
wait "$guet"
# L'instant du dernier changement de l'écran, compté depuis la fin de la tempête.
derniere=$(awk -v d="$depart_guet" -v f="$fin" 'END { printf "%.0f\n", d + $1 - f }' "$travail/vues")
changements=$(wc -l <"$travail/vues")
echo "  tempête de $((fin - debut)) ms ; $changements vues ; la dernière $derniere ms après la tempête"
# La dernière demandée (Gauche) vient dans le temps de sa lecture, et rien après elle.
((derniere > 0)) || echec "l'écran n'a pas changé après la tempête : la dernière demandée n'est pas venue"
((derniere <= 4000)) || echec "l'écran changeait encore $derniere ms après la tempête"
trouve LibGr || echec "la fenêtre d'affichage a disparu pendant la tempête"

echo "Rafale de Droite, puis Échap"
rafale 3 Right
debut=$(maintenant)
xdotool key Escape
boite_revenue "après Échap"
duree=$(($(maintenant) - debut))
echo "  la boîte revenue $duree ms après Échap (première fenêtre : $premiere)"
((duree <= 1500)) || echec "la boîte n'est revenue que $duree ms après Échap"

quitte_vite
echo "Tout va bien."
