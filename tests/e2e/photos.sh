#!/usr/bin/env bash
# Essai de bout en bout du mode photo : une grande photo JPEG avec --all-formats --fit
# paraît entière, réduite à l'écran, dans une fenêtre centrée à sa taille réduite ; puis
# des photos à voir sur le vrai écran : une photo Adobe RGB aux couleurs de son original
# sRGB, un GIF dont la première image ne couvre pas la toile, un bitmap transparent, un logo
# blanc sur transparence en --photos (blanc sur noir), un HEIC tourné et un AVIF Adobe RGB ; enfin des photos plus grandes que l'écran, à palette, en
# noir et blanc, en CMJN, sans marqueur de fin, comparées à la réduction d'ImageMagick.
# Utilisation : photos.sh PIVORELLE
set -euo pipefail

programme=$(realpath "$1")
# shellcheck source=tests/e2e/outils.sh
source "$(dirname "$0")/outils.sh"

# 4000 × 2500 sur l'écran de 1024 × 768 : 1024 × 640, centrée en hauteur. Un damier d'un
# pixel sous un fond doux : sans moyenne des surfaces, la réduction tournerait au moiré.
largeur=1024
hauteur=640

# L'écart d'une capture à la réduction d'ImageMagick : la racine de l'écart quadratique
# moyen, de 0 (identiques) à 1, ou 1 s'il y a erreur.
ecart_rms() {
    local sortie
    sortie=$(compare -metric RMSE "$1" "$2" null: 2>&1) || true
    [[ $sortie =~ \(([0-9.e-]+)\) ]] && echo "${BASH_REMATCH[1]}" || echo 1
}

photo_montree() {
    capture "$libgr" "$travail/vue.png" 2>/dev/null || return 1
    [[ $(identify -format '%wx%h' "$travail/vue.png") == "${largeur}x$hauteur" ]] || return 1
    awk -v e="$(ecart_rms "$travail/vue.png" "$travail/attendue.png")" 'BEGIN { exit !(e <= 0.02) }'
}

# La fenêtre montre-t-elle cette image, à ce seuil d'écart près ?
proche() {
    capture "$libgr" "$travail/vue.png" 2>/dev/null || return 1
    awk -v e="$(ecart_rms "$travail/vue.png" "$1")" -v s="$2" 'BEGIN { exit !(e <= s) }'
}

# Une photo seule dans son dossier, avec --all-formats : NOM PHOTO ATTENDUE SEUIL.
montre_seule() {
    echo "$1"
    rm -rf "$travail/une" && mkdir "$travail/une"
    cp "$2" "$travail/une/"
    lance --all-formats "$travail/une"
    boite_attendue
    lance_spectacle
    attends 30 proche "$3" "$4" ||
        echec "$1 : écart $(ecart_rms "$travail/vue.png" "$3") à l'image attendue"
    echo "  montrée comme attendu (écart $(ecart_rms "$travail/vue.png" "$3"))"
    xdotool key --window "$libgr" Escape
    boite_revenue "après Échap"
    quitte
}

demarre_serveur

mkdir "$travail/photos"
photo=$travail/photos/Grande.JPG
convert \( -size 400x200 plasma:fractal -seed 7 -blur 0x1 -resize '4000x2000!' \) \
    \( -size 4000x500 pattern:gray50 \) -append -quality 92 "$photo"
convert "$photo" -scale "${largeur}x${hauteur}!" "$travail/attendue.png"
# Ni l'une ni l'autre des options seules ne suffit : sans --all-formats, rien n'est trouvé.
[[ $("$programme" --list "$travail/photos") == "" ]] || echec "un JPEG trouvé sans --all-formats"
[[ $("$programme" --list --all-formats "$travail/photos") == "$photo" ]] ||
    echec "le JPEG n'est pas trouvé avec --all-formats"

echo "Diaporama d'une grande photo (--all-formats --fit)"
lance --all-formats --fit "$travail/photos"
boite_attendue
lance_spectacle
verifie_geometrie "$libgr" "$largeur" "$hauteur"
echo "  fenêtre de ${largeur} × ${hauteur}, centrée"
attends 60 photo_montree || echec "la photo montrée n'est jamais la réduction attendue :" \
    "écart $(ecart_rms "$travail/vue.png" "$travail/attendue.png")"
echo "  la photo est montrée entière, réduite (écart $(ecart_rms "$travail/vue.png" "$travail/attendue.png"))"
xdotool key --window "$libgr" Escape
boite_revenue "après Échap"
quitte

fixtures=$racine/tests/fixtures/photos
# Lue sans conversion, la photo Adobe RGB s'écarte de 9 % de son original.
montre_seule "Photo Adobe RGB : les couleurs de l'original sRGB" "$fixtures/adobe.jpg" \
    "$fixtures/couleurs-srgb.png" 0.02
convert "$fixtures/toile.gif[0]" -background "$fond" -flatten "$travail/toile.png"
montre_seule "GIF dont la première image ne couvre pas la toile" "$fixtures/toile.gif" \
    "$travail/toile.png" 0
# Un PNG animé dont l'image par défaut (noire) n'est pas de l'animation : sa première trame,
# à sa place ; l'attendue des essais unitaires est composée sur une autre couleur.
convert "$fixtures/attendu-toile-apng.png" -fill "$fond" -opaque "#3c78b4" "$travail/apng.png"
montre_seule "PNG animé (.apng), image par défaut hors de l'animation" "$fixtures/toile.apng" \
    "$travail/apng.png" 0
convert "$fixtures/alpha-masque.bmp" -background "$fond" -flatten "$travail/alpha.png"
montre_seule "Bitmap transparent en mode photo" "$fixtures/alpha-masque.bmp" \
    "$travail/alpha.png" 0.005
# Un logo blanc sur fond transparent, avec --photos (donc en plein écran) : blanc sur le noir
# de l'écran, pas un carré blanc. Ses bords adoucis s'y mêlent comme chez ImageMagick.
echo "Logo blanc sur transparence, --photos : blanc sur noir"
rm -rf "$travail/une" && mkdir "$travail/une"
convert -size 300x200 xc:none -fill white -draw "circle 150,100 150,20" \
    -draw "rectangle 20,160 280,180" PNG32:"$travail/une/logo.png"
convert -size 1024x768 xc:black "$travail/une/logo.png" -geometry +362+284 -composite \
    -scale "$((100 * echelle))%" "$travail/logo-attendu.png"
lance --photos --start "$travail/une"
attends 20 trouve LibGr || echec "la fenêtre d'affichage n'est pas apparue"
libgr=$(fenetre LibGr)
attends 20 proche "$travail/logo-attendu.png" 0.005 ||
    echec "le logo n'est pas blanc sur noir : écart $(ecart_rms "$travail/vue.png" "$travail/logo-attendu.png")"
couleur() {
    convert "$travail/vue.png" -crop "1x1+$1+$2" +repage \
        -format '%[fx:round(255*r)] %[fx:round(255*g)] %[fx:round(255*b)]' info:
}
[[ $(couleur $((512 * echelle)) $((384 * echelle))) == "255 255 255" &&
    $(couleur $((372 * echelle)) $((294 * echelle))) == "0 0 0" ]] ||
    echec "le centre du logo ou son coin transparent n'est pas de la bonne couleur"
echo "  blanc sur noir (écart $(ecart_rms "$travail/vue.png" "$travail/logo-attendu.png"))"
xdotool key --window "$libgr" Escape
fin_attendue 10 "après Échap"

# HEIC et AVIF, lus par libheif : à 30 dB au moins de l'attendue (écart RMS de 0,03).
montre_seule "HEIC tourné d'un quart de tour" "$fixtures/tournee.heic" \
    "$fixtures/attendu-tournee-heic.png" 0.03
montre_seule "AVIF Adobe RGB : les couleurs de l'original sRGB" "$fixtures/adobe.avif" \
    "$fixtures/couleurs-srgb.png" 0.03

# Une photo plus grande que l'écran, seule, avec --all-formats --fit : NOM PHOTO SEUIL, puis ce
# qu'ImageMagick fait avant de la réduire (le profil du fichier vers sRGB) ; l'attendue est sa
# réduction par moyenne des surfaces à la taille qui tient dans l'écran (1024 × 768).
montre_reduite() {
    local nom=$1 photo=$2 seuil=$3 l h
    shift 3
    echo "$nom"
    read -r l h < <(identify -quiet -format '%w %h\n' "$photo" | head -n 1)
    if ((l * 768 <= h * 1024)); then
        l=$(((2 * l * 768 + h) / (2 * h))) h=768
    else
        h=$(((2 * h * 1024 + l) / (2 * l))) l=1024
    fi
    convert -quiet "$photo" "$@" -scale "${l}x$h!" -strip "PNG24:$travail/attendue-reduite.png"
    rm -rf "$travail/une" && mkdir "$travail/une"
    cp "$photo" "$travail/une/"
    lance --all-formats --fit "$travail/une"
    boite_attendue
    lance_spectacle
    attends 30 reduite_proche "$travail/attendue-reduite.png" "$seuil" ||
        echec "$nom : $(psnr "$travail/vue.png" "$travail/attendue-reduite.png") dB" \
            "de l'attendue (seuil $seuil dB)"
    echo "  montrée en ${l} × $h, à $(psnr "$travail/vue.png" "$travail/attendue-reduite.png") dB"
    xdotool key --window "$libgr" Escape
    boite_revenue "après Échap"
    quitte
}

# Les photos du terrain : une photo de 256 couleurs, une page A4 à 300 dpi en fax G4, une
# photo CMJN et son profil (celui d'une photo d'essai, fait par lcms2), un JPEG sans son
# marqueur de fin.
grandes=$travail/grandes
mkdir "$grandes"
convert -seed 3 -size 282x188 plasma:fractal -resize '2256x1500!' -colors 256 \
    "PNG8:$grandes/palette.png"
montre_reduite "Photo de 256 couleurs, réduite" "$grandes/palette.png" 35
texte=$(for i in $(seq 90); do echo "Ligne $i : une page de fax, lettres fines 0123456789."; done)
convert -size 2480x3508 xc:white -font DejaVu-Sans -pointsize 30 -fill black \
    -annotate +60+80 "$texte" -monochrome -compress Group4 "$grandes/page.tif"
montre_reduite "Page A4 de fax G4, réduite en gris" "$grandes/page.tif" 30
srgb=$(find /usr/share/color/icc -name sRGB.icc | head -n 1)
convert "$fixtures/cmjn-profil.jpg" "$grandes/cmjn.icc"
convert -seed 5 -size 200x150 plasma:fractal -blur 0x1 -resize '1600x1200!' -profile "$srgb" \
    -profile "$grandes/cmjn.icc" -quality 92 "$grandes/cmjn.jpg"
montre_reduite "Photo CMJN et son profil" "$grandes/cmjn.jpg" 30 -profile "$srgb"
head -c -2 "$photo" >"$grandes/sans-fin.jpg"
montre_reduite "JPEG sans son marqueur de fin" "$grandes/sans-fin.jpg" 40
echo "Tout va bien."
