#!/usr/bin/env bash
# Installe ce qui manque (les outils des essais compris), construit Pivorelle à l'ordinaire
# dans build/ et sous AddressSanitizer et UndefinedBehaviorSanitizer dans build-asan/ (GCC)
# et build-asan-clang/ (clang, construit seulement), puis passe tous les essais dans la
# première, les essais rapides et une course bornée de mutants (chaque format de la table, le
# décodeur de bitmaps) dans la deuxième. Toute faute que voient les assainisseurs arrête
# l'essai en échec ; le statut de sortie est celui des deux ctest.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/installe-dependances.sh --essais
cmake -S . -B build -G Ninja
cmake --build build
cmake -S . -B build-asan -G Ninja -DPIVORELLE_ASSAINIE=ON
cmake --build build-asan
# Le même arbre instrumenté se construit aussi avec clang (ses essais sont ceux de GCC).
CXX=clang++ cmake -S . -B build-asan-clang -G Ninja -DPIVORELLE_ASSAINIE=ON
cmake --build build-asan-clang
statut=0
ctest --test-dir build --output-on-failure -j"$(nproc)" || statut=1
ctest --test-dir build-asan --output-on-failure -j"$(nproc)" -L 'unit|fuzz' || statut=1
exit $statut
