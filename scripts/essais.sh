#!/usr/bin/env bash
# Installe ce qui manque, construit Pivorelle et passe tous ses essais ; le statut
# de sortie est celui de ctest.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/installe-dependances.sh
cmake -S . -B build -G Ninja
cmake --build build
exec ctest --test-dir build --output-on-failure -j"$(nproc)"
