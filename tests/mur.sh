#!/usr/bin/env bash
# Le mur des couches (scripts/mur-des-couches.cmake) : il laisse passer les sources du
# projet, et refuse chaque forme d'un #include qui remonte, plantée dans une copie, sans
# prendre un commentaire, une chaîne ou un nom à deux points pour une inclusion.
set -euo pipefail
mur=$1
racine=$2

cmake -DRACINE="$racine" -P "$mur"

copie=$(mktemp -d)
trap 'rm -rf "$copie"' EXIT
mkdir -p "$copie/app" "$copie/build"
touch "$copie/app/CMakeLists.txt"
# Un dossier sans CMakeLists.txt (une construction, et ses fichiers de moc) n'est pas lu.
echo '#include "../../app/x.h"' >"$copie/build/moc_x.cpp"
cat >"$copie/app/sain.cpp" <<'FIN'
#include "app/a..b.h"
#include "display/window.h"
// #include "../commentaire.h"
const char *chemin = "../x";
FIN
cmake -DRACINE="$copie" -P "$mur"

for inclusion in '#include "../display/window.h"' '  #  include <../platform/x.h>' \
    '#include "app/../display/window.h"' '#include "..\\display\\window.h"'; do
    printf '#pragma once\n%s\n' "$inclusion" >"$copie/app/fautif.h"
    if sortie=$(cmake -DRACINE="$copie" -P "$mur" 2>&1); then
        echo "non refusé : $inclusion"
        exit 1
    fi
    if ! grep -qF "app/fautif.h : ${inclusion#"${inclusion%%[! ]*}"}" <<<"$sortie"; then
        echo "refusé sans le nommer : $inclusion"
        echo "$sortie"
        exit 1
    fi
done
echo "mur des couches : tenu"
