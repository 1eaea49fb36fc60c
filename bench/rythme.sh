#!/usr/bin/env bash
# Banc du rythme, sur l'écran : combien de temps chaque image reste entière. Un dossier de
# photos PNG de 6000 × 4000, le vrai programme avec --all-formats --fit dans un Xvfb de
# 1024 × 768, la durée de 3 s de la boîte, « Lancer » ; le guetteur regarde l'écran
# entier et note chaque changement. Une vue qui tient plus d'une seconde est une image
# entière : le banc imprime leurs durées, leur médiane, et la mémoire résidente du
# programme pendant le diaporama.
# Utilisation : rythme.sh PIVORELLE PIVORELLE-GUETTEUR [SECONDES] [DOSSIER]
#   SECONDES : la durée du guet (40 par défaut) ; DOSSIER : où garder les photos fabriquées
#   (par défaut un dossier temporaire, refait à chaque fois).
#   RYTHME_FORMAT=heic : six HEIC de 6000 × 4000 de qualité 80 (16 à 17 Mo, le grain d'un
#   appareil photo) au lieu des PNG ; RYTHME_OPTIONS : les options du programme
#   (« --all-formats --fit » par défaut, « --photos » par exemple) ; RYTHME_PROCESSEURS : les
#   seuls processeurs du programme (« 0,1 »), le serveur X et le guetteur restant où le script
#   tourne (taskset -c 2-5 bash rythme.sh… : ils ne lui prennent rien).
set -euo pipefail

programme=$(realpath "$1")
guetteur=$(realpath "$2")
secondes=${3:-40}
# shellcheck source=tests/e2e/outils.sh
source "$(dirname "$0")/../tests/e2e/outils.sh"
photos=${4:-$travail/photos}

format=${RYTHME_FORMAT:-png}
read -r -a options <<<"${RYTHME_OPTIONS:---all-formats --fit}"
if ! ls "$photos"/g*."$format" >/dev/null 2>&1; then
    echo "Fabrication de 6 photos ${format^^} de 6000 × 4000 dans $photos"
    mkdir -p "$photos"
    # ImageMagick borne la taille d'une image à 128 Mpx : ici, 256.
    politique=$(mktemp -d)
    printf '<policymap><policy domain="resource" name="area" value="256MP"/></policymap>\n' \
        >"$politique/policy.xml"
    for i in 1 2 3 4 5 6; do
        if [[ $format == heic ]]; then
            MAGICK_CONFIGURE_PATH=$politique convert -seed "$i" -size 1500x1000 plasma:fractal \
                -blur 0x2 -resize '6000x4000!' -attenuate 0.18 +noise Gaussian -quality 80 \
                "$photos/g$i.heic" &
        else
            convert -seed "$i" -size 600x400 plasma:fractal -resize '6000x4000!' \
                -attenuate 0.2 +noise Gaussian -depth 8 "$photos/g$i.png" &
        fi
    done
    wait
    rm -rf "$politique"
fi

# La mémoire résidente du programme (Ko), relevée toutes les 0,5 s pendant le guet.
releve_memoire() {
    while kill -0 "$pid" 2>/dev/null; do
        awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null || true
        sleep 0.5
    done
}

demarre_serveur
lance "${options[@]}" "$photos"
[[ -z ${RYTHME_PROCESSEURS:-} ]] || taskset -a -p -c "$RYTHME_PROCESSEURS" "$pid" >/dev/null
boite_attendue
lance_spectacle
releve_memoire >"$travail/memoire" &
releveur=$!
"$guetteur" "$secondes" >"$travail/vues"
pointe=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status")
kill "$releveur" 2>/dev/null || true
xdotool key --window "$libgr" Escape
boite_revenue "après Échap"
quitte

echo "Programme : $programme"
vues_tenues "$travail/vues" 1000 >"$travail/entieres"
n=$(wc -l <"$travail/entieres")
((n > 0)) || echec "aucune image n'est restée entière plus d'une seconde"
echo "Images entières vues : $n ; durées (ms) : $(tr '\n' ' ' <"$travail/entieres")"
echo "Médiane : $(mediane "$travail/entieres") ms ; plus courte $(head -n 1 "$travail/entieres") ms ;" \
    "plus longue $(tail -n 1 "$travail/entieres") ms"
sort -n "$travail/memoire" | awk '{ v[NR] = $1 } END {
    printf "Mémoire résidente pendant le diaporama : médiane %d Ko, de %d à %d Ko\n",
           v[int((NR + 1) / 2)], v[1], v[NR]
}'
echo "Pointe de mémoire résidente (VmHWM) : $pointe Ko"
