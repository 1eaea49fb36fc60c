#!/usr/bin/env bash
# Essai de bout en bout du rythme : des photos PNG de 6000 × 4000 (une demi-seconde ou plus
# de lecture chacune) avec --all-formats --fit, une seconde chacune. L'image suivante se lit
# pendant que l'autre est montrée : chacune reste entière sa seconde, pas sa seconde plus
# sa lecture. Le guetteur regarde l'écran ; la borne est large, le banc (bench/rythme.sh)
# donne les chiffres fins. --shuffle : la même photo deux fois de suite, dévoilée d'un coup,
# ne changerait pas l'écran et compterait pour deux secondes.
# Utilisation : rythme.sh PIVORELLE PIVORELLE-GUETTEUR
set -euo pipefail

programme=$(realpath "$1")
guetteur=$(realpath "$2")
# shellcheck source=tests/e2e/outils.sh
source "$(dirname "$0")/outils.sh"

mkdir "$travail/photos"
for i in 1 2 3; do
    convert -seed "$i" -size 600x400 plasma:fractal -resize '6000x4000!' \
        -attenuate 0.2 +noise Gaussian -depth 8 "$travail/photos/g$i.png" &
done
wait

demarre_serveur
lance --all-formats --fit --shuffle "$travail/photos"
boite_attendue
tape_valeur $((16 + 156 + 12)) $((8 + 28 + 13)) 1
lance_spectacle
"$guetteur" 9 >"$travail/vues"
xdotool key --window "$(fenetre LibGr)" Escape
boite_revenue "après Échap"
quitte

vues_tenues "$travail/vues" 500 >"$travail/entieres"
n=$(wc -l <"$travail/entieres")
((n >= 3)) || echec "$n image(s) entière(s) vue(s) en 9 s : $(tr '\n' ' ' <"$travail/entieres")"
m=$(mediane "$travail/entieres")
echo "  $n images entières, durées (ms) : $(tr '\n' ' ' <"$travail/entieres") ; médiane $m ms"
((m >= 950 && m <= 1300)) || echec "chaque image reste entière $m ms (médiane), pas une seconde"
echo "Tout va bien."
