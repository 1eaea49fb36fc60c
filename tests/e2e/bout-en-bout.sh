#!/usr/bin/env bash
# Essai de bout en bout : le vrai programme dans un vrai serveur X (Xvfb), piloté à la
# souris et au clavier par xdotool, vu par les captures d'ImageMagick.
# Utilisation : bout-en-bout.sh PIVORELLE PIVORELLE-EXEMPLES
# Avec E2E_CAPTURES=DOSSIER (relatif : depuis la racine du dépôt), la boîte de réglages
# et une image montrée y sont rangées (diaporama.png, image.png).
set -euo pipefail

programme=$(realpath "$1")
fabrique_exemples=$(realpath "$2")
# shellcheck source=tests/e2e/outils.sh
source "$(dirname "$0")/outils.sh"

# _MOTIF_WM_HINTS = drapeaux, fonctions, décorations… : le drapeau des décorations
# (2) levé et aucune décoration.
sans_bord() {
    local champs
    champs=$(xprop -id "$1" _MOTIF_WM_HINTS | sed -n 's/.*= //p' | tr -d ' ')
    IFS=, read -r drapeaux _ decorations _ <<<"$champs"
    [[ -n $decorations ]] && ((drapeaux & 2)) && ((decorations == 0))
}

# Un diaporama d'une seule image : elle paraît entière, Échap ramène la boîte.
spectacle() {
    local rapide=$1
    echo "Diaporama d'une image (machine rapide : $rapide)"
    lance "$travail/une"
    boite_attendue
    [[ $rapide == oui ]] && coche_machine_rapide
    lance_spectacle
    verifie_geometrie "$libgr" 640 400
    sans_bord "$libgr" ||
        echec "la fenêtre d'affichage a un bord : $(xprop -id "$libgr" _MOTIF_WM_HINTS)"
    # Chaque image reste 3 s entière avant l'effet suivant : on la saisit à coup sûr. Sur
    # un bureau mis à l'échelle, chaque pixel de la photo en est un carré de l'écran.
    attends 60 libgr_montre "$attendue" || echec "l'image montrée n'est jamais la photo :" \
        "$(ecarts "$travail/vue.png" "$attendue") pixels diffèrent"
    echo "  la photo est montrée, pixel pour pixel"
    [[ $rapide == non && $echelle == 1 ]] && documente "$travail/vue.png" image.png
    xdotool key --window "$libgr" Escape
    boite_revenue "après Échap"
    echo "  Échap a ramené la boîte"
    quitte
}

demarre_serveur

echo "Ouverture et « Quitter »"
"$fabrique_exemples" "$travail/exemples"
lance "$travail/exemples"
boite_attendue
capture "$boite" "$travail/boite.png"
((echelle == 1)) && documente "$travail/boite.png" diaporama.png
quitte

mkdir "$travail/une"
photo=$travail/une/paysage.bmp
cp "$travail/exemples/paysage.bmp" "$photo"
attendue=$travail/attendue.png
convert "$photo" -scale "$((100 * echelle))%" "$attendue"
spectacle non
spectacle oui
echo "Tout va bien."
