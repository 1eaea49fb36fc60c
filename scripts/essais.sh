#!/usr/bin/env bash
# Installe ce qui manque (les outils des essais compris), construit Pivorelle deux fois, à
# l'ordinaire dans build/ et sous AddressSanitizer et UndefinedBehaviorSanitizer dans
# build-asan/, puis passe tous les essais dans la première, les essais rapides et une course
# bornée de mutants (chaque format de la table, le décodeur de bitmaps) dans la seconde.
# Toute faute que voient les assainisseurs arrête l'essai en échec ; le statut de sortie est
# celui des deux ctest.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/installe-dependances.sh --essais
cmake -S . -B build -G Ninja
cmake --build build
cmake -S . -B build-asan -G Ninja -DPIVORELLE_ASSAINIE=ON
cmake --build build-asan
statut=0
ctest --test-dir build --output-on-failure -j"$(nproc)" || statut=1
ctest --test-dir build-asan --output-on-failure -j"$(nproc)" -L 'unit|fuzz' || statut=1
exit $statut
