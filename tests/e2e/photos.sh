#!/usr/bin/env bash
# Essai de bout en bout du mode photo : une grande photo JPEG avec --all-formats --fit
# paraît entière, réduite à l'écran, dans une fenêtre centrée à sa taille réduite.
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
echo "Tout va bien."
