#!/usr/bin/env bash
# Essai de bout en bout : des bitmaps écrits par ImageMagick dans ses variantes, montrés par
# le vrai programme avec les couleurs de ce qu'ImageMagick y a écrit.
# Utilisation : bitmaps.sh PIVORELLE PIVORELLE-EXEMPLES
set -euo pipefail

programme=$(realpath "$1")
fabrique_exemples=$(realpath "$2")
# shellcheck source=tests/e2e/outils.sh
source "$(dirname "$0")/outils.sh"

# Une variante : NOM, le format d'ImageMagick (BMP2, BMP3, BMP), puis ses options.
montre() {
    local nom=$1 format=$2
    shift 2
    echo "Variante : $nom"
    rm -rf "$travail/une" && mkdir "$travail/une"
    local bitmap=$travail/une/image.bmp
    convert "$travail/source.png" "$@" "$format:$bitmap"
    local temoin=$travail/temoin.png
    convert "$bitmap" -alpha off "PNG24:$temoin"
    lance "$travail/une"
    boite_attendue
    lance_spectacle
    attends 30 libgr_montre "$temoin" || echec "$nom : l'image montrée n'est pas celle d'ImageMagick :" \
        "$(ecarts "$travail/vue.png" "$temoin") pixels diffèrent"
    echo "  montrée, pixel pour pixel"
    xdotool key --window "$libgr" Escape
    boite_revenue "après Échap"
    quitte
}

demarre_serveur
"$fabrique_exemples" "$travail/exemples"
# Un morceau d'un de nos paysages, d'une largeur qui n'est pas un multiple de 4.
convert "$travail/exemples/paysage.bmp" -crop 37x29+300+150 +repage "$travail/source.png"

montre "RLE8, 37 pixels de large" BMP3 -colors 200 -type Palette -compress RLE
montre "16 bits RGB565" BMP -define bmp:subtype=RGB565
montre "OS/2, 4 bits" BMP2 -colors 16 -type Palette
montre "32 bits à alpha" BMP -alpha set -channel A -evaluate set 50% +channel
echo "Tout va bien."
