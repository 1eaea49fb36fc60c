#!/usr/bin/env bash
# Essai de bout en bout de --start et --once sous un vrai gestionnaire de fenêtres
# (openbox) : --start montre la première image sans que la boîte paraisse jamais (la liste
# des clients du gestionnaire, guettée pendant tout le programme, n'a que la fenêtre
# d'affichage) ; Échap, un clic ou Alt+F4 finissent le programme, statut 0 ; --start sans
# image, ou sur une image illisible : le message, puis la fin, statut 1 ; --once finit après un tour (le programme
# avec --start, le diaporama sinon, et la boîte revient).
# Utilisation : demarrage.sh PIVORELLE
set -euo pipefail

programme=$(realpath "$1")
# shellcheck source=tests/e2e/outils.sh
source "$(dirname "$0")/outils.sh"

demarre_serveur
demarre_gestionnaire

# Toute fenêtre qu'un client fait paraître passe par le gestionnaire, qui la met dans sa
# liste : la guetter du lancement à la fin dit tout ce qui a paru, même un instant.
guetteur=
guette_clients() {
    xprop -root -spy _NET_CLIENT_LIST >"$travail/clients.log" 2>&1 &
    guetteur=$!
    attends 5 grep -q _NET_CLIENT_LIST "$travail/clients.log" || echec "xprop ne guette pas"
}

# Les fenêtres parues pendant le guet, en décimal, une par ligne.
clients_parus() {
    kill "$guetteur" 2>/dev/null || true
    wait "$guetteur" 2>/dev/null || true
    grep -o '0x[0-9a-f]*' "$travail/clients.log" | sort -u | while read -r id; do
        echo $((id))
    done
}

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

echo "--start sans image"
guette_clients
lance --start "$travail/vide"
attends 20 trouve Erreur || echec "le message « Aucune image BMP n'a été trouvée ! » manque"
erreur=$(fenetre Erreur)
xdotool windowactivate --sync "$erreur" key Return
statut_final 10 "après le message"
((statut == 1)) || echec "le programme a fini avec le statut $statut, pas 1"
parus=$(clients_parus)
[[ $parus == "$erreur" ]] || echec "d'autres fenêtres que le message ($erreur) ont paru : $parus"
echo "  le message, puis la fin, statut 1"

echo "--start sur une image illisible"
mkdir "$travail/casse"
echo "ceci n'est pas un bitmap" >"$travail/casse/casse.bmp"
lance --start "$travail/casse"
attends 20 trouve Pivorelle || echec "le rapport de l'image illisible manque"
xdotool windowactivate --sync "$(fenetre Pivorelle)" key Return
statut_final 10 "après le rapport"
((statut == 1)) || echec "le programme a fini avec le statut $statut, pas 1"
echo "  le rapport, puis la fin, statut 1"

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
