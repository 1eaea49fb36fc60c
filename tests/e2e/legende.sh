#!/usr/bin/env bash
# Essai de bout en bout de --caption (le nom dans le coin de l'écran, l'image intacte) et du
# pointeur caché en plein écran (une seconde sans bouger), revenu quand il bouge.
# Utilisation : legende.sh PIVORELLE
set -euo pipefail

programme=$(realpath "$1")
# shellcheck source=tests/e2e/outils.sh
source "$(dirname "$0")/outils.sh"

# Ce que montre l'écran sans légende : le noir, l'image de 300 × 200 au centre.
attendue_sans_legende() {
    convert -size 1024x768 xc:black "$travail/une/degrade.bmp" -geometry +362+284 -composite \
        -scale "$((100 * echelle))%" "$travail/attendue.png"
}

# Hors du coin bas gauche (le quart de l'écran), la vue est celle d'un écran sans légende ;
# dans le coin, des pixels diffèrent.
legende_dans_le_coin() {
    capture "$libgr" "$travail/vue.png" 2>/dev/null || return 1
    local coin
    coin=$(a_l_echelle 512x192+0+576)
    convert "$travail/vue.png" -fill black -draw "rectangle ${coin#*+} $((1024 * echelle)) $((768 * echelle))" \
        "$travail/vue-masquee.png" 2>/dev/null
    convert "$travail/attendue.png" -fill black \
        -draw "rectangle ${coin#*+} $((1024 * echelle)) $((768 * echelle))" \
        "$travail/attendue-masquee.png"
    identiques "$travail/vue-masquee.png" "$travail/attendue-masquee.png" &&
        (($(ecarts "$travail/vue.png" "$travail/attendue.png") > 100))
}

pointeur() {
    /usr/bin/python3 "$(dirname "$0")/pointeur.py"
}

pointeur_cache() { [[ $(pointeur) == cache ]]; }
pointeur_montre() { [[ $(pointeur) == montre ]]; }

legende_et_pointeur() {
    echo "--caption --fullscreen"
    mkdir "$travail/une"
    convert -size 300x200 gradient:red-blue BMP3:"$travail/une/degrade.bmp"
    attendue_sans_legende
    lance --caption --fullscreen "$travail/une"
    boite_attendue
    lance_spectacle
    attends 10 legende_dans_le_coin ||
        echec "pas de légende seule dans le coin ($(ecarts "$travail/vue.png" "$travail/attendue.png") pixels diffèrent en tout)"
    echo "  le nom dans le coin bas gauche de l'écran, l'image intacte"
    xdotool mousemove "$((700 * echelle))" "$((100 * echelle))"
    attends 5 pointeur_cache || echec "le pointeur n'est pas caché après une seconde immobile"
    echo "  le pointeur caché après une seconde sans bouger"
    xdotool mousemove "$((710 * echelle))" "$((120 * echelle))"
    attends 2 pointeur_montre || echec "le pointeur n'est pas revenu quand il a bougé"
    echo "  le pointeur revenu quand il a bougé"
    attends 5 pointeur_cache || echec "le pointeur ne s'est pas caché de nouveau"
    xdotool key --window "$libgr" Escape
    boite_revenue "après Échap"
    quitte
}

demarre_serveur
legende_et_pointeur
echo "Tout va bien."
