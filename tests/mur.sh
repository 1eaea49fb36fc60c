#!/usr/bin/env bash
# Le mur des couches (scripts/mur-des-couches.cmake) : il laisse passer les sources du
# projet ; dans une copie du projet, configurée pour de vrai, chaque faute plantée arrête la
# construction en la nommant : l'en-tête d'une couche que la cible ne lie pas elle-même, un
# en-tête qui montre une couche liée PRIVATE, une couche montrée pour rien, chaque forme d'un
# #include qui remonte ; un commentaire, une chaîne ou un nom à deux points ne sont pas pris
# pour une inclusion. Le dessin des couches suit les liens de la copie.
#   mur.sh <sources> <construction> <générateur>
set -euo pipefail
sources=$1
construction=$2
generateur=$3

cmake -DRACINE="$sources" -DLIENS="$construction/couches/liens.cmake" \
    -P "$sources/scripts/mur-des-couches.cmake"

copie=$(mktemp -d)
trap 'rm -rf "$copie"' EXIT
# Les sources seules : ni .git, ni les constructions (un dossier qui a un CMakeCache.txt).
exclus=(--exclude=./.git)
for dossier in "$sources"/*/; do
    if [[ -e $dossier/CMakeCache.txt ]]; then
        exclus+=("--exclude=./$(basename "$dossier")")
    fi
done
tar -C "$sources" "${exclus[@]}" -cf - . | tar -C "$copie" -xf -
if ! sortie=$(cmake -S "$copie" -B "$copie/build" -G "$generateur" 2>&1); then
    echo "$sortie"
    exit 1
fi

construit() { cmake --build "$copie/build" --target mur_des_couches 2>&1; }
passe() {
    local sortie
    if ! sortie=$(construit); then
        echo "refusé à tort ($1) :"
        echo "$sortie"
        exit 1
    fi
}

# Ce qui n'est pas une faute : un dossier sans CMakeLists.txt (les fichiers de moc d'une
# construction) n'est pas lu ; un commentaire, une chaîne, deux points dans un nom ; un
# en-tête d'une couche liée.
echo '#include "../../app/x.h"' >"$copie/build/moc_x.cpp"
cat >"$copie/app/sain.cpp" <<'FIN'
#include "app/a..b.h"
#include "images/commun/echeance.h"
// #include "../commentaire.h"
// #include "bitmap/octets.h"
const char *chemin = "../x";
FIN
passe "ce qui n'est pas une faute"
rm "$copie/app/sain.cpp"

# Plante une ligne dans un fichier de la copie (après « #pragma once » dans un en-tête), ou
# l'écrit s'il n'existe pas ; la construction doit échouer en nommant « attendu ».
refuse() {
    local fichier=$1 ligne=$2 attendu=$3
    local chemin="$copie/$fichier" garde="$copie/garde"
    if [[ -e $chemin ]]; then
        cp "$chemin" "$garde"
        if [[ $(head -n1 "$chemin") == '#pragma once' ]]; then
            { head -n1 "$garde"; printf '%s\n' "$ligne"; tail -n +2 "$garde"; } >"$chemin"
        else
            { printf '%s\n' "$ligne"; cat "$garde"; } >"$chemin"
        fi
    else
        printf '#pragma once\n%s\n' "$ligne" >"$chemin"
    fi
    local sortie
    if sortie=$(construit); then
        echo "non refusé : $fichier : $ligne"
        exit 1
    fi
    if ! grep -qF -- "$attendu" <<<"$sortie"; then
        echo "refusé sans le nommer ($attendu) :"
        echo "$sortie"
        exit 1
    fi
    if [[ -e $garde ]]; then
        cat "$garde" >"$chemin" # remis à l'heure : la construction le relit
        rm "$garde"
    else
        rm "$chemin"
    fi
}

# Une couche plus basse, liée plus loin (app lie images et commun, qui montrent bitmap).
refuse app/pilote.cpp '#include "bitmap/octets.h"' \
    'app/pilote.cpp : #include "bitmap/octets.h" (pivorelle_app ne lie pas pivorelle_bitmap)'
# Une couche plus haute ; un en-tête qu'aucune cible ne nomme, jugé par son dossier ; un outil.
refuse platform/langue.cpp '#include "app/options.h"' \
    'platform/langue.cpp : #include "app/options.h" (pivorelle_platform ne lie pas pivorelle_app)'
refuse display/neuf.h '#include "catalogue/catalogue.h"' \
    'display/neuf.h : #include "catalogue/catalogue.h" (pivorelle_display ne lie pas'
refuse tools/trace.cpp '#include "catalogue/catalogue.h"' \
    'tools/trace.cpp : #include "catalogue/catalogue.h" (pivorelle-trace ne lie pas'
# Un en-tête qui montre ce que sa couche lie PRIVATE.
refuse display/window.h '#include "platform/minuteries.h"' \
    'display/window.h : #include "platform/minuteries.h" (pivorelle_display lie pivorelle_platform par LIE)'
for inclusion in '#include "../display/window.h"' '  #  include <../platform/x.h>' \
    '#include "app/../display/window.h"' '#include "..\\display\\window.h"'; do
    refuse app/fautif.h "$inclusion" "app/fautif.h : ${inclusion#"${inclusion%%[! ]*}"}"
done

# Une couche montrée qu'aucun de ses en-têtes n'inclut.
liste="$copie/display/CMakeLists.txt"
cp "$liste" "$copie/garde"
sed -i 's/^    MONTRE Qt6::Widgets$/    MONTRE Qt6::Widgets pivorelle_platform/' "$liste"
grep -q 'MONTRE Qt6::Widgets pivorelle_platform' "$liste"
if sortie=$(construit) || ! grep -qF '  display : platform' <<<"$sortie"; then
    echo "une couche montrée pour rien passe :"
    echo "$sortie"
    exit 1
fi
cat "$copie/garde" >"$liste"
passe "la liste remise"

# Le dessin suit les liens : un lien de plus dans la copie, son document n'est plus juste.
dessin() {
    cmake -DLIENS="$copie/build/couches/liens.cmake" -DDOCUMENT="$copie/docs/architecture.md" \
        -P "$copie/scripts/dessin-des-couches.cmake" 2>&1
}
dessin >/dev/null
sed -i 's/^    MONTRE pivorelle_platform Qt6::Core Threads::Threads$/&\n    LIE pivorelle_bitmap/' \
    "$copie/catalogue/CMakeLists.txt"
passe "un lien de plus"
if sortie=$(dessin) || ! grep -qE '^ *catalogue +──> bitmap, platform\*$' <<<"$sortie"; then
    echo "le dessin ne suit pas les liens :"
    echo "$sortie"
    exit 1
fi
echo "mur des couches : tenu"
