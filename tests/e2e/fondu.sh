#!/usr/bin/env bash
# Essai de bout en bout du fondu (--effects 27) à l'horloge : entre deux images unies, rouge
# et bleue, le pixel du centre de l'écran, guetté sans relâche, passe par leurs mélanges
# pendant la durée du fondu (une seconde, ou celle de --fade), à 0,2 s près, quelle que soit la
# machine : aussi sur deux processeurs pris par deux boucles sans fin. Plusieurs images mêlées
# par fondu, pas une coupure.
# Utilisation : fondu.sh PIVORELLE
set -euo pipefail

programme=$(realpath "$1")
# shellcheck source=tests/e2e/outils.sh
source "$(dirname "$0")/outils.sh"

# La charge : deux boucles sans fin sur les deux premiers processeurs permis, finies avec
# l'essai.
charge=()
arrete_charge() {
    local p
    for p in "${charge[@]}"; do kill "$p" 2>/dev/null || true; done
    charge=()
}
trap 'arrete_charge; nettoie' EXIT
coeurs=$(/usr/bin/python3 -c 'import os; print(",".join(map(str, sorted(os.sched_getaffinity(0))[:2])))')

# Ce que le guet a vu (« R V B MS ») : pour chaque passage d'une couleur pure à l'autre, sa
# durée en ms (du premier mélange à l'autre couleur) et le nombre de mélanges vus. Un mélange
# du rouge et du bleu n'a pas de vert, et rouge et bleu y font 255 à l'arrondi près.
passages() {
    awk '{ c = $1 " " $2 " " $3 }
         c == "255 0 0" || c == "0 0 255" {
             if (avant != "" && c != avant && quitte >= 0) print $4 - quitte, melanges
             avant = c; quitte = -1; melanges = 0; next
         }
         $2 == 0 && $1 + $3 >= 253 && $1 + $3 <= 256 {
             if (avant != "") { if (quitte < 0) quitte = $4; melanges++ }
             next
         }
         { avant = "" }' "$1"
}

# Un diaporama de fondus : NOM DUREE_MS GUET_S PASSAGES_MIN CHARGE [OPTION...]. Il faut au
# moins PASSAGES_MIN passages, chacun de DUREE_MS à 200 ms près, avec au moins un mélange
# par 40 ms.
passe() {
    local nom=$1 duree=$2 guet=$3 minimum=$4 charge_voulue=$5
    shift 5
    echo "$nom"
    if [[ $charge_voulue == oui ]]; then
        for _ in 1 2; do
            taskset -c "$coeurs" bash -c 'while :; do :; done' &
            charge+=($!)
        done
    fi
    lance --start --fullscreen --effects 27 --order name --duration 1 "$@" "$travail/deux"
    [[ $charge_voulue == oui ]] && taskset -a -p -c "$coeurs" "$pid" >/dev/null
    attends 20 trouve LibGr || echec "la fenêtre d'affichage n'est pas apparue"
    libgr=$(fenetre LibGr)
    /usr/bin/python3 "$(dirname "$0")/pixel.py" "$((512 * echelle))" "$((384 * echelle))" \
        "$guet" >"$travail/couleurs"
    arrete_charge
    xdotool key --window "$libgr" Escape
    fin_attendue 10 "après Échap"
    passages "$travail/couleurs" >"$travail/passages"
    local n
    n=$(wc -l <"$travail/passages")
    echo "  $n passage(s) du rouge au bleu ou du bleu au rouge, durée (ms) et mélanges vus :" \
        "$(tr '\n' ';' <"$travail/passages")"
    ((n >= minimum)) || echec "$n passage(s) vu(s) en $guet s, $minimum attendu(s) :" \
        "$(tr '\n' ' ' <"$travail/couleurs")"
    awk -v d="$duree" '{ if ($1 < d - 200 || $1 > d + 200 || $2 < d / 40) exit 1 }' \
        "$travail/passages" || echec "un fondu ne dure pas $duree ms à 200 ms près, ou saute"
}

mkdir "$travail/deux"
convert -size 400x300 xc:'#ff0000' BMP3:"$travail/deux/a-rouge.bmp"
convert -size 400x300 xc:'#0000ff' BMP3:"$travail/deux/b-bleu.bmp"
demarre_serveur
demarre_gestionnaire
passe "--effects 27 : une seconde" 1000 6 2 non
passe "le même, sur les processeurs $coeurs pris par deux boucles sans fin" 1000 6 2 oui
passe "--fade 2.5, sur les mêmes processeurs chargés" 2500 7 1 oui --fade 2.5
echo "Tout va bien."
