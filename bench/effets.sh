#!/bin/bash
# Banc des effets : chaque effet face à l'effet 1, en processus entiers de pivorelle-trace
# (mire fabriquée, fenêtre préparée, effet joué, trace écrite, image vérifiée), vitesse 1,
# sur 3840 × 2160 puis 1920 × 1080. L'heure est fixée : les effets au hasard se rejouent à
# l'identique. Les lancers de l'effet et de l'effet 1 alternent, et le rapport retenu est la
# médiane des rapports lancer à lancer : une charge passagère touche les deux.
# Utilisation : bench/effets.sh [PIVORELLE-TRACE] [PASSES]     # par défaut build/tools/…, 5
set -euo pipefail

trace=${1:-build/tools/pivorelle-trace}
passes=${2:-5}
[[ -x $trace ]] || { echo "outil de trace introuvable : $trace" >&2; exit 2; }

# Durée d'un lancer, en secondes.
lancer() {
    local debut fin
    debut=$(date +%s.%N)
    "$trace" "$1" "$2" "$3" "$2" "$3" 1 --time 12:00:00.00 > /dev/null 2>&1
    fin=$(date +%s.%N)
    awk -v d="$debut" -v f="$fin" 'BEGIN { print f - d }'
}

mediane() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Le nombre d'effets, celui de la table : un numéro hors d'elle ne dévoile rien.
nombre=0
while [[ $("$trace" $((nombre + 1)) 1 1 1 1 1 2> /dev/null) == *reveal* ]]; do
    nombre=$((nombre + 1))
done

for taille in "3840 2160" "1920 1080"; do
    read -r w h <<< "$taille"
    echo "$w × $h, vitesse 1 : chaque effet face à l'effet 1 (médiane de $passes paires)"
    pire=0
    for effet in $(seq 2 "$nombre"); do
        rapports=() durees=()
        lancer 1 "$w" "$h" > /dev/null
        for ((i = 0; i < passes; i++)); do
            un=$(lancer 1 "$w" "$h")
            lui=$(lancer "$effet" "$w" "$h")
            durees+=("$lui")
            rapports+=("$(awk -v a="$lui" -v b="$un" 'BEGIN { print a / b }')")
        done
        r=$(printf '%s\n' "${rapports[@]}" | mediane)
        d=$(printf '%s\n' "${durees[@]}" | mediane)
        awk -v e="$effet" -v d="$d" -v r="$r" 'BEGIN { printf "  effet %2d  %7.1f ms  %5.2f\n", e, d * 1000, r }'
        pire=$(awk -v a="$pire" -v b="$r" 'BEGIN { print (b > a ? b : a) }')
    done
    awk -v p="$pire" 'BEGIN { printf "  le plus lent : %.2f fois l'\''effet 1 (objectif ≤ 1,5 : %s)\n\n", p,
                              p <= 1.5 ? "tenu" : "manqué" }'
done
