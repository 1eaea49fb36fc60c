#!/bin/bash
# Banc du parcours : « pivorelle --list » face à « find -iname '*.bmp' » sur un
# arbre d'environ 100 000 entrées (2 000 dossiers sur 6 niveaux au plus, 5 000
# bitmaps en casses mêlées, le reste d'autres fichiers), cache chaud ; puis sur un seul
# processeur face au plancher (un fil, openat et getdents64), et avec 1 ms d'attente par
# lecture de dossier, comme sur un partage réseau (une bibliothèque chargée par LD_PRELOAD).
# Utilisation : bench/parcours.sh [PROGRAMME] [RÉPÉTITIONS]
# PARCOURS_AVANT=PROGRAMME ajoute un autre programme (une version précédente) aux mesures.
# hyperfine mesure s'il est là (apt-get install hyperfine) ; sinon, ou avec
# PARCOURS_BOUCLE=1, une simple boucle chronométrée.
set -euo pipefail

programme=${1:-${PIVORELLE:-build/pivorelle}}
repetitions=${2:-20}
[[ -x $programme ]] || { echo "programme introuvable : $programme" >&2; exit 2; }
programme=$(realpath "$programme")
bancs=$(dirname "$programme")/bench
plancher=${PARCOURS_PLANCHER:-$bancs/bench-plancher-parcours}
lenteur=${PARCOURS_LENTEUR:-$bancs/libbench-lenteur.so}
avant=${PARCOURS_AVANT:+$(realpath "$PARCOURS_AVANT")}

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
if [[ -x $plancher ]]; then
    diff <("$programme" --list "$arbre" | sort) <("$plancher" "$arbre" | sort) > /dev/null ||
        { echo "pivorelle et le plancher ne trouvent pas les mêmes images" >&2; exit 1; }
fi
if [[ -n $avant ]]; then
    cmp -s <("$programme" --list "$arbre") <("$avant" --list "$arbre") ||
        { echo "pivorelle ne donne pas la liste d'avant, dans le même ordre" >&2; exit 1; }
    echo "la même liste que le programme d'avant, dans le même ordre"
fi

# Durée moyenne en secondes d'une commande, sortie jetée.
moyenne_boucle() {
    local debut fin n=$1
    shift
    "$@" > /dev/null
    debut=$(date +%s.%N)
    for ((i = 0; i < n; i++)); do "$@" > /dev/null; done
    fin=$(date +%s.%N)
    awk -v d="$debut" -v f="$fin" -v n="$n" 'BEGIN { print (f - d) / n }'
}

moyenne() {
    local n=$1
    shift
    if [[ -z ${PARCOURS_BOUCLE:-} ]] && command -v hyperfine > /dev/null; then
        local json
        json=$(mktemp)
        hyperfine -N --warmup 2 --runs "$n" --export-json "$json" "${*@Q}" > /dev/null
        python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["results"][0]["mean"])' \
            "$json"
        rm -f "$json"
    else
        moyenne_boucle "$n" "$@"
    fi
}

ligne() { awk -v t="$2" -v nom="$1" 'BEGIN { printf "%-46s %8.1f ms\n", nom, t * 1000 }'; }
rapport() {
    awk -v a="$2" -v b="$3" -v nom="$1" -v but="$4" 'BEGIN {
        r = a / b; printf "%-46s %8.2f   (objectif %s %s : %s)\n", nom, r, but < 2 ? "≤" : "≥", but,
        (but < 2 ? r <= but : r >= but) ? "tenu" : "manqué" }'
}

echo
echo "1. Cache chaud, tous les processeurs"
t_pivorelle=$(moyenne "$repetitions" "$programme" --list "$arbre")
t_find=$(moyenne "$repetitions" find "$arbre" -iname '*.bmp')
ligne "pivorelle --list" "$t_pivorelle"
ligne "find -iname" "$t_find"
rapport "rapport pivorelle / find" "$t_pivorelle" "$t_find" 0.35
if [[ -n $avant ]]; then
    t_avant=$(moyenne "$repetitions" "$avant" --list "$arbre")
    ligne "avant : pivorelle --list" "$t_avant"
    awk -v a="$t_avant" -v b="$t_find" 'BEGIN { printf "%-46s %8.2f\n", "avant : rapport à find", a / b }'
fi

if [[ -x $plancher ]] && command -v taskset > /dev/null; then
    echo
    echo "2. Un seul processeur (taskset -c 0), face au plancher"
    vide=$(mktemp -d)
    t_un=$(moyenne "$repetitions" taskset -c 0 "$programme" --list "$arbre")
    t_plancher=$(moyenne "$repetitions" taskset -c 0 "$plancher" "$arbre")
    t_demarrage=$(moyenne "$repetitions" taskset -c 0 "$programme" --list "$vide")
    t_rien=$(moyenne "$repetitions" taskset -c 0 "$plancher" "$vide")
    rmdir "$vide"
    ligne "pivorelle --list" "$t_un"
    ligne "plancher (un fil, openat + getdents64)" "$t_plancher"
    rapport "rapport pivorelle / plancher" "$t_un" "$t_plancher" 1.0
    ligne "pivorelle --list d'un dossier vide" "$t_demarrage"
    ligne "plancher d'un dossier vide" "$t_rien"
    awk -v a="$t_un" -v b="$t_plancher" -v c="$t_demarrage" -v d="$t_rien" 'BEGIN {
        printf "%-46s %8.2f\n", "le même, démarrages ôtés", (a - c) / (b - d) }'
    if [[ -n $avant ]]; then
        t_avant=$(moyenne "$repetitions" taskset -c 0 "$avant" --list "$arbre")
        ligne "avant : pivorelle --list" "$t_avant"
        awk -v a="$t_avant" -v b="$t_plancher" 'BEGIN { printf "%-46s %8.2f\n", "avant : rapport au plancher", a / b }'
    fi
fi

if [[ -f $lenteur ]]; then
    echo
    echo "3. Une lecture de dossier attend 1 ms (LD_PRELOAD=$(basename "$lenteur"))"
    lents=3
    t_lent=$(LD_PRELOAD=$lenteur moyenne_boucle "$lents" "$programme" --list "$arbre")
    ligne "pivorelle --list" "$t_lent"
    if [[ -n $avant ]]; then
        t_avant=$(LD_PRELOAD=$lenteur moyenne_boucle "$lents" "$avant" --list "$arbre")
        ligne "avant : pivorelle --list" "$t_avant"
        rapport "avant / après" "$t_avant" "$t_lent" 6
    fi
fi
