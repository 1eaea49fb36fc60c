#!/usr/bin/env bash
# Essai de bout en bout de --start et --once sous un vrai gestionnaire de fenêtres
# (openbox) : --start montre la première image sans que la boîte paraisse jamais (la liste
# des clients du gestionnaire, guettée pendant tout le programme, n'a que la fenêtre
# d'affichage) ; Échap, un clic ou Alt+F4 finissent le programme, statut 0. --start n'attend
# personne : sans image (ou sans rien qu'il sache lire), sur une image illisible, sur un
# dossier absent, ce qu'aurait dit une boîte est une ligne sur la sortie d'erreur, puis la fin
# dans la seconde, statut 1, sans qu'aucune fenêtre ait paru. --once finit après un tour (le
# programme avec --start, le diaporama sinon, et la boîte revient).
# Utilisation : demarrage.sh PIVORELLE
set -euo pipefail

programme=$(realpath "$1")
# shellcheck source=tests/e2e/outils.sh
source "$(dirname "$0")/outils.sh"

demarre_serveur
demarre_gestionnaire

statut_final() {
    attends "$1" termine || echec "le programme tourne encore $2"
    statut=0
    wait "$pid" || statut=$?
    pid=
}

mkdir "$travail/une" "$travail/trois" "$travail/vide"
convert -size 300x200 gradient:red-blue BMP3:"$travail/une/degrade.bmp"
convert "$travail/une/degrade.bmp" -scale "$((100 * echelle))%" "$travail/attendue.png"
convert -size 200x150 xc:tomato BMP3:"$travail/trois/a.bmp"
convert -size 320x240 xc:gold BMP3:"$travail/trois/b.bmp"
convert -size 400x100 xc:steelblue BMP3:"$travail/trois/c.bmp"

for fin in Escape clic alt+F4; do
    echo "--start, fini par $fin"
    guette_clients
    lance --start "$travail/une"
    attends 20 trouve LibGr || echec "la fenêtre d'affichage n'est pas apparue"
    libgr=$(fenetre LibGr)
    attends 10 libgr_montre "$travail/attendue.png" ||
        echec "la première image n'est pas montrée" \
            "($(ecarts "$travail/vue.png" "$travail/attendue.png") pixels diffèrent)"
    trouve "$titre_boite" && echec "la boîte de réglages est là"
    case $fin in
    clic) xdotool mousemove --window "$libgr" 10 10 click 1 ;;
    *) xdotool windowactivate --sync "$libgr" key "$fin" ;;
    esac
    statut_final 10 "après $fin"
    ((statut == 0)) || echec "le programme a fini avec le statut $statut après $fin"
    parus=$(clients_parus)
    [[ $parus == "$libgr" ]] ||
        echec "d'autres fenêtres que celle d'affichage ($libgr) ont paru : $parus"
    echo "  la première image sans la boîte ; $fin a fini le programme, statut 0"
done

# --start $1 : la ligne $2 sur la sortie d'erreur, seule, puis la fin dans la seconde,
# statut 1, sans fenêtre. Le reste : la ligne de commande après --start.
sans_boite() {
    local quoi=$1 attendue=$2 debut duree
    shift 2
    echo "--start $quoi"
    guette_clients
    debut=$(maintenant)
    lance --start "$@"
    statut_final 10 "($quoi)"
    duree=$(($(maintenant) - debut))
    ((statut == 1)) || echec "le programme a fini avec le statut $statut, pas 1 ($quoi)"
    ((duree <= 1000)) || echec "le programme n'a fini que $duree ms après son lancement ($quoi)"
    parus=$(clients_parus)
    [[ -z $parus ]] || echec "des fenêtres ont paru ($quoi) : $parus"
    [[ $(<"$travail/programme.log") == "$attendue" ]] ||
        echec "la sortie d'erreur n'est pas « $attendue » ($quoi)"
    echo "  « $attendue », statut 1 en $duree ms, aucune fenêtre"
}

mkdir "$travail/casse" "$travail/illisibles" "$travail/photo-cassee"
echo "ceci n'est pas un bitmap" >"$travail/casse/casse.bmp"
echo "ceci n'est pas un dessin" >"$travail/illisibles/dessin.xcf"
echo "ceci n'est pas une photo" >"$travail/photo-cassee/cassee.jpg"
sans_boite "sans image" "pivorelle : Aucune image BMP n'a été trouvée !" "$travail/vide"
sans_boite "--photos sans image" "pivorelle : Aucune image n'a été trouvée !" \
    --photos "$travail/vide"
sans_boite "--photos, rien qu'il sache lire" "pivorelle : Aucune image n'a été trouvée !" \
    --photos "$travail/illisibles"
sans_boite "--photos sur une photo illisible" \
    "pivorelle : Impossible de lire l'image $travail/photo-cassee/cassee.jpg." \
    --photos "$travail/photo-cassee"
sans_boite "sur une image illisible" \
    "pivorelle : Impossible de lire l'image $travail/casse/casse.bmp." "$travail/casse"
sans_boite "sur un dossier absent" "pivorelle : Le répertoire $travail/absent n'existe pas !" \
    "$travail/absent"

# Les tailles montrées pendant le diaporama, notées à chaque dixième de seconde.
note_tailles() {
    local g
    : >"$travail/tailles"
    while kill -0 "$pid" 2>/dev/null && ! trouve "$titre_boite"; do
        if trouve LibGr; then
            g=$(geometrie "$(fenetre LibGr)")
            [[ $g =~ ^[0-9]+x[0-9]+ ]] && echo "${g%%+*}" >>"$travail/tailles"
        fi
        sleep 0.1
    done
}

# Chaque image une fois : trois tailles, chacune tenue d'un bloc.
un_tour_vu() {
    local blocs
    blocs=$(uniq "$travail/tailles" | tr '\n' ' ')
    [[ $(uniq "$travail/tailles" | wc -l) -eq 3 && $(sort -u "$travail/tailles" | wc -l) -eq 3 ]] ||
        echec "un tour devait montrer trois images, une fois chacune : $blocs"
    echo "  vues : $blocs"
}

echo "--start --once --duration 1"
debut=$(maintenant)
lance --start --once --duration 1 "$travail/trois"
note_tailles
statut_final 5 "après un tour"
((statut == 0)) || echec "le programme a fini avec le statut $statut après un tour"
un_tour_vu
echo "  fini seul après un tour, statut 0, en $(($(maintenant) - debut)) ms"

echo "--once --duration 1, avec la boîte"
lance --once --duration 1 "$travail/trois"
attends 20 trouve "$titre_boite" || echec "la boîte « $titre_boite » n'est pas apparue"
boite=$(fenetre "$titre_boite")
lance_spectacle
note_tailles
boite_revenue "après un tour"
un_tour_vu
echo "  la boîte est revenue après un tour"
quitte

echo "Tout va bien."
