#!/usr/bin/env bash
# Essai de bout en bout des options du diaporama : --fullscreen (tout l'écran en noir,
# l'image au centre), --keys avec --shuffle (Espace arrête le compte, Droite et Gauche), et
# --photos sur un dossier de photos cassées ou hostiles et d'une bonne (les cassées passées,
# chacune dite une fois sur la sortie d'erreur, la bonne montrée).
# Utilisation : options.sh PIVORELLE
set -euo pipefail

programme=$(realpath "$1")
# shellcheck source=tests/e2e/outils.sh
source "$(dirname "$0")/outils.sh"

# La fenêtre d'affichage couvre l'écran ; l'image est à la place centrée de sa fenêtre
# d'origine, le reste est noir.
plein_ecran() {
    echo "--fullscreen"
    mkdir "$travail/une"
    convert -size 300x200 gradient:red-blue BMP3:"$travail/une/degrade.bmp"
    lance --fullscreen "$travail/une"
    boite_attendue
    lance_spectacle
    local attendue
    attendue=$(a_l_echelle 1024x768+0+0)
    [[ $(geometrie "$libgr") == "$attendue" ]] ||
        echec "fenêtre d'affichage en $(geometrie "$libgr"), attendue en $attendue"
    convert -size 1024x768 xc:black "$travail/une/degrade.bmp" -geometry +362+284 -composite \
        -scale "$((100 * echelle))%" "$travail/attendue.png"
    attends 10 libgr_montre "$travail/attendue.png" ||
        echec "l'écran ne montre pas l'image centrée sur le noir" \
            "($(ecarts "$travail/vue.png" "$travail/attendue.png") pixels diffèrent)"
    echo "  tout l'écran en noir, l'image de 300 × 200 centrée"
    # Un clic dans la marge noire arrête comme un clic sur l'image.
    xdotool mousemove 5 5 click 1
    boite_revenue "après un clic dans la marge"
    echo "  un clic dans la marge a ramené la boîte"
    quitte
}

# Trois images unies de tailles différentes : la taille de la fenêtre dit laquelle est
# montrée ; --shuffle n'en montre jamais deux fois la même de suite.
touches() {
    echo "--keys --shuffle"
    mkdir "$travail/trois"
    convert -size 200x150 xc:tomato BMP3:"$travail/trois/a.bmp"
    convert -size 320x240 xc:gold BMP3:"$travail/trois/b.bmp"
    convert -size 400x100 xc:steelblue BMP3:"$travail/trois/c.bmp"
    lance --keys --shuffle "$travail/trois"
    boite_attendue
    lance_spectacle
    local premiere seconde troisieme
    premiere=$(taille_montree)
    xdotool key --window "$libgr" space
    # En pause, plus de 3 s (la durée) sans changement.
    if attends 5 change_de "$premiere"; then
        echec "l'image a changé pendant la pause"
    fi
    echo "  Espace : $premiere reste plus de 5 s"
    xdotool key --window "$libgr" space
    attends 10 change_de "$premiere" || echec "Espace n'a pas repris le diaporama"
    seconde=$(taille_montree)
    echo "  Espace encore : le diaporama reprend, $seconde"
    libgr=$(fenetre LibGr)
    xdotool key --window "$libgr" Right
    attends 2 change_de "$seconde" || echec "Droite n'a pas montré l'image suivante"
    troisieme=$(taille_montree)
    echo "  Droite : $troisieme tout de suite"
    libgr=$(fenetre LibGr)
    xdotool key --window "$libgr" Left
    attends 2 change_de "$troisieme" || echec "Gauche n'a rien montré"
    [[ $(taille_montree) == "$seconde" ]] ||
        echec "Gauche a montré $(taille_montree), pas la précédente ($seconde)"
    echo "  Gauche : la précédente, $seconde"
    libgr=$(fenetre LibGr)
    xdotool key --window "$libgr" Escape
    boite_revenue "après Échap"
    quitte
}

# Des photos cassées, les photos hostiles des essais (balayages sans fin, morceau qui annonce
# 2 Gio, JPEG coupé puis refermé, taille mensongère, bandes qu'un TIFF ne nomme pas) et une
# bonne : le diaporama continue sur la bonne, sans boîte d'erreur ; chaque cassée est dite une
# fois sur la sortie d'erreur.
hostiles=(bombe-balayages.jpg balayages-128.jpg coupe-referme.jpg menteur.jpg bombe-texte.png
    bombe-ztxt.png bourre-menteur.webp tiff-bandes-absentes.tif)
# Celles dont libpng et libtiff parleraient d'eux-mêmes, une trop grande, une vide ; et la
# raison que chaque cassée doit donner.
bavardes=(somme-fausse.png tronque.tif geant-pixels.png vide.jpg)
declare -A raisons=([coupee.jpg]="fichier tronqué" [fausse.png]="format non pris en charge"
    [bombe-balayages.jpg]="image abîmée" [balayages-128.jpg]="image abîmée"
    [coupe-referme.jpg]="image abîmée" [menteur.jpg]="image abîmée"
    [bombe-texte.png]="fichier tronqué" [bombe-ztxt.png]="fichier tronqué"
    [bourre-menteur.webp]="fichier tronqué" [tiff-bandes-absentes.tif]="fichier tronqué"
    [somme-fausse.png]="image abîmée" [tronque.tif]="image abîmée"
    [geant-pixels.png]="plus de 128 Mi pixels" [vide.jpg]="fichier vide")
# Un nom qui retitrerait le terminal, sonnerait, forgerait une seconde ligne, et n'est pas de
# l'UTF-8 : sa ligne le dit échappé, octet pour octet.
hostile=$'titre\e]0;pris\a\r\npivorelle : \xff.jpg'
raisons[$hostile]="fichier tronqué"
declare -A montres=([$hostile]='titre\x1b]0;pris\x07\x0d\x0apivorelle : \xff.jpg')
photos_cassees() {
    echo "--photos, des photos cassées et hostiles et une bonne"
    mkdir "$travail/photos"
    convert -size 640x480 gradient:gold-darkgreen -depth 8 "$travail/photos/bonne.png"
    convert -size 640x480 plasma:fractal -quality 90 "$travail/entiere.jpg"
    head -c 20000 "$travail/entiere.jpg" >"$travail/photos/coupee.jpg"
    cp "$travail/photos/coupee.jpg" "$travail/photos/$hostile"
    echo "pas une photo" >"$travail/photos/fausse.png"
    cp "${hostiles[@]/#/$racine/tests/fixtures/hostiles/}" "$travail/photos/"
    cp "${bavardes[@]/#/$racine/tests/fixtures/photos/}" "$travail/photos/"
    lance --photos "$travail/photos"
    boite_attendue
    tape_valeur $((16 + 156 + 12)) $((8 + 28 + 13)) 1
    lance_spectacle
    convert -size 1024x768 xc:black "$travail/photos/bonne.png" -geometry +192+144 -composite \
        -scale "$((100 * echelle))%" "$travail/attendue.png"
    attends 10 libgr_montre "$travail/attendue.png" || echec "la bonne photo n'est pas montrée"
    # Quelques tours d'une seconde : toutes ont eu leur tour.
    local fin=$(($(maintenant) + 5000))
    while (($(maintenant) < fin)); do
        trouve Pivorelle && echec "une boîte d'erreur est apparue"
        sleep 0.2
    done
    libgr_montre "$travail/attendue.png" || echec "la bonne photo n'est plus montrée"
    # Toute la sortie : une ligne par cassée, avec sa raison, et rien d'autre (aucune
    # bibliothèque ne parle).
    local cassee
    for cassee in "${!raisons[@]}"; do
        echo "pivorelle : Impossible de lire l'image $travail/photos/${montres[$cassee]:-$cassee}" \
            ": ${raisons[$cassee]}"
    done | sort >"$travail/attendue.log"
    sort "$travail/programme.log" >"$travail/obtenue.log"
    diff "$travail/attendue.log" "$travail/obtenue.log" ||
        echec "la sortie n'est pas une ligne par cassée avec sa raison"
    echo "  la bonne photo reste, chaque cassée dite une fois, avec sa raison :"
    sed 's/^/    /' "$travail/programme.log"
    xdotool key --window "$libgr" Escape
    boite_revenue "après Échap"
    quitte
}

demarre_serveur
plein_ecran
touches
photos_cassees
echo "Tout va bien."
