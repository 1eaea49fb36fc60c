#!/usr/bin/env bash
# Banc de la première image : le temps entre le lancement et l'instant où la photo couvre le
# centre de l'écran (tests/e2e/pixel.py regarde ce pixel), pour le vrai programme en mode bitmap
# (--start --effects 1 : ni boîte, ni effet qui dévoile peu à peu) et pour feh (paquet feh),
# lancés tour à tour sur un bitmap de 24 bits de 4000 × 3000, dans un Xvfb de cette taille.
# D'autres constructions du programme peuvent se mêler aux tours.
# Utilisation : premiere.sh PIVORELLE [PAIRES] [AUTRE-PIVORELLE…]
set -euo pipefail

programme=$(realpath "$1")
paires=${2:-9}
autres=("${@:3}")
ici=$(dirname "$(realpath "$0")")
# shellcheck source=tests/e2e/outils.sh
source "$ici/../tests/e2e/outils.sh"
command -v feh >/dev/null || {
    echo "feh manque (apt-get install feh)" >&2
    exit 77
}
ecran_l=4000
ecran_h=3000
mkdir -p "$travail/photos"
convert -size 4000x3000 'xc:rgb(200,30,90)' BMP3:"$travail/photos/photo.bmp"
demarre_serveur

# L'instant (ms après le lancement) où le centre prend la couleur de la photo.
premiere() {
    python3 "$ici/../tests/e2e/pixel.py" 2000 1500 3 "$@" | awk '!vu && $1 == 200 && $2 == 30 && $3 == 90 { print $4; vu = 1 }'
}

noms=(pivorelle feh)
commandes=("$programme --start --effects 1 $travail/photos" "feh $travail/photos/photo.bmp")
for k in "${!autres[@]}"; do
    noms+=("autre-$((k + 1))")
    commandes+=("$(realpath "${autres[$k]}") --start --effects 1 $travail/photos")
done
for ((i = 0; i <= paires; ++i)); do
    for k in "${!noms[@]}"; do
        read -r -a commande <<<"${commandes[$k]}"
        t=$(premiere "${commande[@]}")
        # Le premier tour chauffe le cache des fichiers et des bibliothèques.
        ((i == 0)) || echo "$t" >>"$travail/${noms[$k]}"
    done
done
for nom in "${noms[@]}"; do
    sort -g "$travail/$nom" >"$travail/$nom.trie"
    echo "$nom : médiane $(mediane "$travail/$nom.trie") ms ; $(tr '\n' ' ' <"$travail/$nom.trie")"
done
