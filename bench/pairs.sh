#!/usr/bin/env bash
# Banc des pairs : une photo de 24 Mpx (6000 × 4000, un plasma granuleux) ramenée à l'écran de
# 1920 × 1080 (1620 × 1080) par notre lecture (bench-photos --pointe FICHIER --fit : une
# lecture de LitImage dans un processus neuf, sans fenêtre) et par l'outil le plus rapide qui
# fait la même chose : vipsthumbnail pour le PNG (paquet libvips-tools, sortie au format de
# vips, qui ne coûte rien à écrire), dwebp -mt -resize pour le WebP (paquet webp). Processus
# entiers, lancés tour à tour ; le banc imprime la médiane de chacun et celle des rapports
# paire à paire (au plus 0,9 visé).
# Utilisation : pairs.sh BENCH-PHOTOS [PAIRES] [DOSSIER]
#   PAIRES : 15 par défaut ; DOSSIER : où garder les photos fabriquées (un dossier temporaire
#   par défaut). PAIRS_PROCESSEURS=0,1 : tout sur ces seuls processeurs (taskset).
set -euo pipefail

banc=$(realpath "$1")
paires=${2:-15}
travail=$(mktemp -d)
trap 'rm -rf "$travail"' EXIT
dossier=${3:-$travail}
for outil in convert cwebp dwebp vipsthumbnail; do
    command -v "$outil" >/dev/null || {
        echo "il manque $outil (paquets imagemagick, webp, libvips-tools)" >&2
        exit 77
    }
done
fixe=()
[[ -z ${PAIRS_PROCESSEURS:-} ]] || fixe=(taskset -c "$PAIRS_PROCESSEURS")

if [[ ! -e $dossier/photo.png || ! -e $dossier/photo.webp ]]; then
    echo "Fabrication de la photo de 6000 × 4000 dans $dossier"
    convert -seed 7 -size 6000x4000 plasma:fractal -blur 0x2 -attenuate 0.25 +noise Gaussian \
        -depth 8 "$dossier/photo.ppm"
    convert "$dossier/photo.ppm" -define png:compression-level=6 "$dossier/photo.png"
    cwebp -quiet -q 85 "$dossier/photo.ppm" -o "$dossier/photo.webp"
    rm "$dossier/photo.ppm"
fi

# Le temps écoulé d'une commande, en microsecondes.
duree() {
    local debut=$EPOCHREALTIME
    "${fixe[@]}" "$@" >/dev/null 2>&1
    local fin=$EPOCHREALTIME
    echo $(((${fin/./} - ${debut/./})))
}

mediane() {
    sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# NOM, puis la commande A, « -- », la commande B : un tour de chauffe, puis PAIRES paires.
paire() {
    local nom=$1
    shift
    local a=() b=()
    while [[ $1 != -- ]]; do
        a+=("$1")
        shift
    done
    shift
    b=("$@")
    duree "${a[@]}" >/dev/null
    duree "${b[@]}" >/dev/null
    : >"$travail/a"
    : >"$travail/b"
    : >"$travail/r"
    for ((i = 0; i < paires; ++i)); do
        local ta tb
        ta=$(duree "${a[@]}")
        tb=$(duree "${b[@]}")
        echo "$ta" >>"$travail/a"
        echo "$tb" >>"$travail/b"
        awk -v a="$ta" -v b="$tb" 'BEGIN { print a / b }' >>"$travail/r"
    done
    printf '%-6s notre lecture %6.1f ms, le pair %6.1f ms, rapport médian %.2f (de %.2f à %.2f)\n' \
        "$nom" "$(mediane <"$travail/a" | awk '{ print $1 / 1000 }')" \
        "$(mediane <"$travail/b" | awk '{ print $1 / 1000 }')" "$(mediane <"$travail/r")" \
        "$(sort -g "$travail/r" | head -n 1)" "$(sort -g "$travail/r" | tail -n 1)"
}

echo "$paires paires ${PAIRS_PROCESSEURS:+sur les processeurs $PAIRS_PROCESSEURS}"
paire PNG "$banc" --pointe "$dossier/photo.png" --fit -- \
    vipsthumbnail "$dossier/photo.png" -s 1920x1080 -o "$travail/vignette.v"
paire WebP "$banc" --pointe "$dossier/photo.webp" --fit -- \
    dwebp -mt -resize 1620 1080 "$dossier/photo.webp" -ppm -o "$travail/vignette.ppm"
