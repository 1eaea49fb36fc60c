#!/usr/bin/env bash
# Essai de bout en bout des formats d'aujourd'hui : un JPEG XL, le CR2 d'un Canon EOS 450D, un
# SVG et une icône sont retenus par --list --all-formats, puis montrés chacun dans le vrai
# programme : le JPEG XL comme libjxl le décode (djxl), le CR2 par son aperçu, à la taille de la
# photo réduite à l'écran, en 3:2 (l'aperçu que simple_dcraw en tire), le SVG comme le dessine
# rsvg-convert, l'icône par sa plus grande image.
# Utilisation : formats.sh PIVORELLE
set -euo pipefail

programme=$(realpath "$1")
# shellcheck source=tests/e2e/outils.sh
source "$(dirname "$0")/outils.sh"

exige djxl simple_dcraw

fixtures=$racine/tests/fixtures/photos

# Une photo seule dans son dossier : NOM PHOTO ATTENDUE SEUIL, puis les options.
montre() {
    local nom=$1 photo=$2 attendue=$3 seuil=$4
    shift 4
    echo "$nom"
    rm -rf "$travail/une" && mkdir "$travail/une"
    cp "$photo" "$travail/une/"
    lance --all-formats "$@" "$travail/une"
    boite_attendue
    lance_spectacle
    attends 30 reduite_proche "$attendue" "$seuil" ||
        echec "$nom : $(psnr "$travail/vue.png" "$attendue") dB de l'attendue (seuil $seuil dB)"
    echo "  montrée en $(identify -format '%wx%h' "$attendue"), à $(psnr "$travail/vue.png" "$attendue") dB"
    xdotool key --window "$libgr" Escape
    boite_revenue "après Échap"
    quitte
}

demarre_serveur

mkdir "$travail/formats"
for f in grande.jxl canon.cr2 bon.svg bon.ico; do
    cp "$fixtures/$f" "$travail/formats/"
done
[[ $("$programme" --list "$travail/formats") == "" ]] || echec "un format trouvé sans --all-formats"
attendus=$(printf '%s\n' "$travail"/formats/* | sort)
[[ $("$programme" --list --all-formats "$travail/formats" | sort) == "$attendus" ]] ||
    echec "--list --all-formats ne donne pas les quatre photos"
echo "--list --all-formats retient le JPEG XL, le CR2, le SVG et l'icône"

# 2400 × 1200 sur l'écran de 1024 × 768 : 1024 × 512, réduite comme ImageMagick réduit ce que
# djxl décode.
djxl "$fixtures/grande.jxl" "$travail/djxl.png" --quiet
convert "$travail/djxl.png" -scale '1024x512!' -strip "PNG24:$travail/attendue-jxl.png"
montre "JPEG XL (--fit)" "$fixtures/grande.jxl" "$travail/attendue-jxl.png" 35 --fit

# L'aperçu de 4272 × 2848 que porte le CR2, réduit à 1024 × 683 : la photo entière, en 3:2.
cp "$fixtures/canon.cr2" "$travail/canon.cr2"
simple_dcraw -e "$travail/canon.cr2"
convert "$travail/canon.cr2.thumb.jpg" -scale '1024x683!' -strip "PNG24:$travail/attendue-cr2.png"
montre "CR2 d'un Canon EOS 450D (--fit)" "$fixtures/canon.cr2" "$travail/attendue-cr2.png" 35 --fit

montre "SVG, à sa taille" "$fixtures/bon.svg" "$fixtures/attendu-svg.png" 40
montre "Icône, sa plus grande image" "$fixtures/bon.ico" "$fixtures/attendu-ico.png" 40
echo "Tout va bien."
