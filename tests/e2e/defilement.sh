#!/usr/bin/env bash
# Essai de bout en bout du diaporama lui-même : plusieurs images l'une après l'autre, un
# effet saisi en cours puis fini, Échap pendant un effet.
# Utilisation : defilement.sh PIVORELLE PIVORELLE-EXEMPLES
# Avec E2E_CAPTURES=DOSSIER, la capture d'un effet en cours y est rangée
# (effet-en-cours.png).
set -euo pipefail

programme=$(realpath "$1")
fabrique_exemples=$(realpath "$2")
# shellcheck source=tests/e2e/outils.sh
source "$(dirname "$0")/outils.sh"

# Le texte des deux boîtes numériques (dans le cadre des paramètres, en 16, 8), où l'on
# clique, et leur place entière, que l'on compare.
attente_x=$((16 + 156 + 12))
attente_y=$((8 + 28 + 13))
attente_zone="42x26+$((16 + 156))+$((8 + 28))"
vitesse_x=$((16 + 156 + 12))
vitesse_y=$((8 + 68 + 13))
vitesse_zone="43x26+$((16 + 156))+$((8 + 68))"

# Durée 1 et vitesse 20, tapées ; Bas à la durée et Haut à la vitesse ne changent plus
# rien : elles sont à leurs bornes, 1 et 20.
regle_vite() {
    morceau "$attente_zone" "$travail/attente-3.png"
    morceau "$vitesse_zone" "$travail/vitesse-1.png"
    tape_valeur "$attente_x" "$attente_y" 1
    tape_valeur "$vitesse_x" "$vitesse_y" 20
    bascule_machine_rapide
    cp "$travail/apres.png" "$travail/cochee.png"
    morceau "$attente_zone" "$travail/attente-tapee.png"
    morceau "$vitesse_zone" "$travail/vitesse-tapee.png"
    identiques "$travail/attente-3.png" "$travail/attente-tapee.png" &&
        echec "la durée tapée ne s'affiche pas"
    identiques "$travail/vitesse-1.png" "$travail/vitesse-tapee.png" &&
        echec "la vitesse tapée ne s'affiche pas"
    touche_valeur "$attente_x" "$attente_y" Down
    touche_valeur "$vitesse_x" "$vitesse_y" Up
    bascule_machine_rapide
    morceau "$attente_zone" "$travail/attente-bornee.png"
    morceau "$vitesse_zone" "$travail/vitesse-bornee.png"
    identiques "$travail/attente-tapee.png" "$travail/attente-bornee.png" ||
        echec "la durée tapée n'est pas 1 : Bas l'a changée"
    identiques "$travail/vitesse-tapee.png" "$travail/vitesse-bornee.png" ||
        echec "la vitesse tapée n'est pas 20 : Haut l'a changée"
    bascule_machine_rapide
    identiques "$travail/apres.png" "$travail/cochee.png" ||
        echec "« Machine rapide » n'est pas revenue cochée"
    echo "  durée 1, vitesse 20, « Machine rapide » cochée"
}

# Plusieurs images de tailles différentes : la fenêtre en change, et chacune finit par
# y être entière, centrée.
declare -A par_taille
fabrique_images() {
    mkdir "$travail/plusieurs"
    local dossier=$travail/plusieurs
    convert -size 300x200 gradient:red-blue BMP3:"$dossier/rouge.bmp"
    convert -size 420x300 gradient:gold-darkgreen BMP3:"$dossier/vert.bmp"
    convert -seed 7 -size 240x320 plasma:tomato-steelblue BMP3:"$dossier/plasma.bmp"
    convert -size 500x180 gradient:purple-orange BMP3:"$dossier/violet.bmp"
    local image
    for image in "$dossier"/*.bmp; do
        par_taille[$(identify -format %wx%h "$image")]=$image
    done
}

# Deux images différentes, l'une après l'autre, chacune entière.
deux_images_vues() {
    local limite=$(($(maintenant) + 30000)) vues=0 derniere='' avant apres taille image
    while ((vues < 2)); do
        (($(maintenant) < limite)) || echec "$vues image(s) différente(s) vue(s) en 30 s"
        avant=$(geometrie "$libgr")
        capture "$libgr" "$travail/vue.ppm" 2>/dev/null || continue
        apres=$(geometrie "$libgr")
        # Une nouvelle image a pu se préparer pendant la capture.
        [[ $avant == "$apres" && $avant =~ ^[0-9]+x[0-9]+\+ ]] || continue
        taille=${avant%%+*}
        image=${par_taille[$taille]:-}
        [[ -n $image ]] || echec "fenêtre d'affichage en $avant : la taille d'aucune image"
        [[ $avant == $(centree "${taille%x*}" "${taille#*x}") ]] ||
            echec "fenêtre d'affichage en $avant, pas centrée"
        if [[ $image != "$derniere" ]] && identiques "$travail/vue.ppm" "$image"; then
            derniere=$image
            vues=$((vues + 1))
            echo "  $(basename "$image") montrée entière, en $avant"
        fi
        sleep 0.05
    done
}

plusieurs_images() {
    echo "Plusieurs images, une seconde chacune, à la vitesse 20"
    fabrique_images
    lance "$travail/plusieurs"
    boite_attendue
    regle_vite
    lance_spectacle
    deux_images_vues
    xdotool key --window "$libgr" Escape
    boite_revenue "après Échap"
    echo "  Échap a ramené la boîte"
    quitte
}

# Ce que montre la fenêtre d'affichage de la grande image : « entiere », « vide » (le
# fond seul), « en_cours » (chaque pixel est de la photo ou du fond, et il y a des deux)
# ou « autre » (cachée, pas encore peinte). « instant » : quand la capture a commencé,
# « avant » : quand la précédente avait commencé ; « manque » : combien de pixels ne sont
# pas encore ceux de la photo.
etat_vue() {
    local d_fond
    avant=${instant:-0}
    instant=$(maintenant)
    etat=autre
    manque=$pixels
    capture "$libgr" "$travail/vue.ppm" 2>/dev/null || return 0
    manque=$(ecarts "$travail/vue.ppm" "$grande")
    if ((manque == 0)); then
        etat=entiere
        return
    fi
    d_fond=$(ecarts "$travail/vue.ppm" "$travail/fond.ppm")
    if ((d_fond == 0)); then
        etat=vide
    elif ((manque + d_fond == pixels)); then
        etat=en_cours
    fi
}

# Capture sur capture, au plus $1 secondes, jusqu'à l'état $2.
attends_etat() {
    local limite=$(($(maintenant) + $1 * 1000))
    while (($(maintenant) < limite)); do
        etat_vue
        [[ $etat == "$2" ]] && return 0
    done
    return 1
}

# Une grande image sans un pixel du fond (celui de l'essai de l'image entière, agrandi).
fabrique_grande() {
    mkdir "$travail/grande" "$travail/exemples"
    "$fabrique_exemples" "$travail/exemples"
    grande=$travail/grande/paysage.bmp
    convert "$travail/exemples/paysage.bmp" -resize '1000x700!' BMP3:"$travail/agrandie.bmp"
    convert "$travail/agrandie.bmp" -fill '#fefefe' -opaque "$fond" BMP3:"$grande"
    convert -size 1000x700 xc:"$fond" "$travail/fond.ppm"
    pixels=$((1000 * 700))
}

# À la vitesse 1, chaque pas attend le top d'horloge : sauf l'effet 1 (immédiat), un
# effet dure des centaines de tops, assez pour qu'une capture le saisisse.
effet_en_cours() {
    echo "Un effet saisi en cours, puis fini"
    attends_etat 30 en_cours || echec "en 30 s, aucune capture n'a saisi un effet en cours" \
        "(dernière : $etat)"
    echo "  un effet en cours : ni le fond seul, ni la photo entière"
    # Pour la documentation, la dernière capture où il manque encore 40 % de la photo.
    cp "$travail/vue.ppm" "$travail/en-cours.ppm"
    local limite=$(($(maintenant) + 30000))
    until etat_vue; [[ $etat == entiere ]]; do
        (($(maintenant) < limite)) ||
            echec "l'effet ne finit pas sur la photo entière ($manque pixels diffèrent)"
        if [[ $etat == en_cours ]] && ((manque * 10 >= pixels * 4)); then
            cp "$travail/vue.ppm" "$travail/en-cours.ppm"
        fi
    done
    echo "  l'effet fini montre la photo, pixel pour pixel"
    documente "$travail/en-cours.ppm" effet-en-cours.png
}

# Échap dès qu'une capture montre un effet en cours ; la suivante le montre encore.
echap_pendant_un_effet() {
    local essai
    for essai in 1 2 3; do
        attends_etat 30 en_cours || echec "en 30 s, aucun nouvel effet en cours (essai $essai)"
        xdotool key --window "$libgr" Escape
        etat_vue
        [[ $etat != entiere ]] && return 0
        # L'effet a fini avant Échap : le spectacle s'arrêtera quand même ; on relance.
        boite_revenue "après un Échap tardif"
        lance_spectacle
    done
    echec "Échap n'a jamais pu être pressé pendant un effet"
}

# L'effet va à son terme, l'image entière reste une seconde, puis la boîte revient.
echap_pendant_l_effet() {
    echo "Échap pendant un effet"
    echap_pendant_un_effet
    echo "  Échap pressé pendant un effet"
    attends_etat 30 entiere || echec "après Échap, l'effet ne finit pas sur la photo entière"
    # L'effet a fini entre les deux dernières captures : sa durée est bornée des deux côtés,
    # même quand une capture lente (machine chargée) arrive tard.
    local fin=$instant tot=$avant duree
    echo "  l'effet est allé à son terme"
    until trouve "$titre_boite"; do
        (($(maintenant) - fin < 3000)) || echec "la boîte n'est pas revenue 3 s après l'effet"
        sleep 0.05
    done
    duree=$(($(maintenant) - fin))
    (($(maintenant) - tot >= 700)) ||
        echec "la boîte est revenue $duree ms après la fin de l'effet, pas une seconde après"
    boite_revenue "après Échap"
    echo "  la photo entière est restée $duree ms, puis la boîte est revenue"
}

grande_image() {
    fabrique_grande
    lance "$travail/grande"
    boite_attendue
    tape_valeur "$attente_x" "$attente_y" 1
    coche_machine_rapide
    lance_spectacle
    verifie_geometrie "$libgr" 1000 700
    effet_en_cours
    echap_pendant_l_effet
    quitte
}

demarre_serveur
plusieurs_images
grande_image
echo "Tout va bien."
