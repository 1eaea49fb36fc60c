#!/usr/bin/env bash
# Essai de bout en bout, sous openbox, de --caption (le nom dans le coin de l'écran, l'image intacte), du
# pointeur caché en plein écran (une seconde sans bouger), revenu quand il bouge, et du
# fondu de --effects 27 (entre deux images unies, l'écran passe par leurs mélanges).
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

# Rouge puis bleu, une seconde chacune, fondus l'un dans l'autre, la machine rapide cochée
# (le fondu suit l'horloge, elle n'y change rien ; fondu.sh en mesure la durée). Le pixel du
# centre passe par des mélanges : vert nul, rouge et bleu qui font 255 à l'arrondi près, ni
# l'un ni l'autre.
fondu() {
    echo "--effects 27"
    mkdir "$travail/deux"
    convert -size 400x300 xc:'#ff0000' BMP3:"$travail/deux/rouge.bmp"
    convert -size 400x300 xc:'#0000ff' BMP3:"$travail/deux/bleu.bmp"
    lance --effects 27 --shuffle --fullscreen "$travail/deux"
    boite_attendue
    tape_valeur $((16 + 156 + 12)) $((8 + 28 + 13)) 1
    bascule_machine_rapide
    lance_spectacle
    /usr/bin/python3 "$(dirname "$0")/pixel.py" "$((512 * echelle))" "$((384 * echelle))" 4 \
        >"$travail/couleurs"
    xdotool key --window "$libgr" Escape
    boite_revenue "après Échap"
    quitte
    local melanges
    melanges=$(awk '$2 == 0 && $1 >= 8 && $1 <= 247 && $1 + $3 >= 253 && $1 + $3 <= 256' \
        "$travail/couleurs" | wc -l)
    ((melanges >= 3)) ||
        echec "$melanges mélange(s) vu(s) : $(tr '\n' ' ' <"$travail/couleurs")"
    echo "  $melanges mélanges de rouge et de bleu vus au centre, sur $(wc -l <"$travail/couleurs") couleurs"
}

demarre_serveur
demarre_gestionnaire
legende_et_pointeur
fondu
echo "Tout va bien."
