#!/usr/bin/env bash
# Refait la galerie des effets (docs/effets/effet-NN.png) depuis le vrai code.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target pivorelle-galerie
build/tools/pivorelle-galerie docs/effets
ls docs/effets
