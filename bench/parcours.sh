#!/bin/bash
# Banc du parcours : « pivorelle --list » face à « find -iname '*.bmp' » sur un
# arbre d'environ 100 000 entrées (2 000 dossiers sur 6 niveaux au plus, 5 000
# bitmaps en casses mêlées, le reste d'autres fichiers), cache chaud.
# Utilisation : bench/parcours.sh [PROGRAMME] [RÉPÉTITIONS]
# hyperfine mesure s'il est là (apt-get install hyperfine) ; sinon, ou avec
# PARCOURS_BOUCLE=1, une simple boucle chronométrée.
set -euo pipefail

programme=${1:-${PIVORELLE:-build/pivorelle}}
repetitions=${2:-20}
[[ -x $programme ]] || { echo "programme introuvable : $programme" >&2; exit 2; }
programme=$(realpath "$programme")

arbre=$(mktemp -d "${TMPDIR:-/tmp}/parcours-XXXXXX")
trap 'rm -rf "$arbre"' EXIT

# Le plan de l'arbre, tiré une fois pour toutes (graine fixe) : dossiers puis fichiers.
awk -v dossiers=2000 -v bitmaps=5000 -v autres=93000 'BEGIN {
    srand(42)
    chemin[0] = "."; niveau[0] = 0; ouverts = 1; ouvert[0] = 0
    for (i = 1; i <= dossiers; i++) {
        p = ouvert[int(rand() * ouverts)]
        chemin[i] = chemin[p] "/Dossier " i; niveau[i] = niveau[p] + 1
        print "D " chemin[i]
        if (niveau[i] < 6) ouvert[ouverts++] = i
    }
    split("bmp BMP Bmp", ext, " ")
    for (i = 1; i <= bitmaps; i++)
        print "F " chemin[int(rand() * (dossiers + 1))] "/Image " i "." ext[1 + i % 3]
    split("txt jpg png bmpx bmp.txt", autre, " ")
    for (i = 1; i <= autres; i++)
        print "F " chemin[int(rand() * (dossiers + 1))] "/fichier-" i "." autre[1 + i % 5]
}' > "$arbre.plan"
(
    cd "$arbre"
    sed -n 's/^D //p' "$arbre.plan" | tr '\n' '\0' | xargs -0 mkdir -p
    sed -n 's/^F //p' "$arbre.plan" | tr '\n' '\0' | xargs -0 touch
)
rm -f "$arbre.plan"
echo "arbre : $(find "$arbre" -mindepth 1 | wc -l) entrées dans $arbre"

# Les deux doivent trouver les mêmes chemins.
diff <("$programme" --list "$arbre" | sort) <(find "$arbre" -iname '*.bmp' | sort) > /dev/null ||
    { echo "pivorelle et find ne trouvent pas les mêmes images" >&2; exit 1; }
compte=$("$programme" --list "$arbre" | wc -l)
echo "images trouvées : $compte par l'un comme par l'autre"

liste=("$programme" --list "$arbre")
trouve=(find "$arbre" -iname '*.bmp')

# Durée moyenne en secondes d'une commande, sortie jetée.
moyenne_boucle() {
    local debut fin
    "$@" > /dev/null
    debut=$(date +%s.%N)
    for ((i = 0; i < repetitions; i++)); do "$@" > /dev/null; done
    fin=$(date +%s.%N)
    awk -v d="$debut" -v f="$fin" -v n="$repetitions" 'BEGIN { print (f - d) / n }'
}

if [[ -z ${PARCOURS_BOUCLE:-} ]] && command -v hyperfine > /dev/null; then
    json=$(mktemp)
    hyperfine -N --warmup 3 --runs "$repetitions" --export-json "$json" \
        -n pivorelle "${liste[*]@Q}" -n find "${trouve[*]@Q}" > /dev/null
    read -r t_pivorelle t_find < <(python3 -c '
import json, sys
r = {x["command"]: x["mean"] for x in json.load(open(sys.argv[1]))["results"]}
print(r["pivorelle"], r["find"])' "$json")
    rm -f "$json"
else
    t_pivorelle=$(moyenne_boucle "${liste[@]}")
    t_find=$(moyenne_boucle "${trouve[@]}")
fi

awk -v p="$t_pivorelle" -v f="$t_find" 'BEGIN {
    printf "pivorelle --list : %.1f ms\n", p * 1000
    printf "find -iname      : %.1f ms\n", f * 1000
    printf "rapport pivorelle / find : %.2f\n", p / f
}'
