#!/usr/bin/env bash
# Installe ce qui manque pour construire et lancer Pivorelle (aucun outil des essais : voir
# scripts/essais.sh), le construit, fabrique un dossier d'images d'exemple et lance le
# programme dessus.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/installe-dependances.sh
cmake -S . -B build -G Ninja
cmake --build build
# Les exemples sont refaits à chaque fois : le dossier ne tient que des images à nous.
build/tools/pivorelle-exemples exemples
exec build/pivorelle exemples
