#!/usr/bin/env bash
# Longue course du décodeur de bitmaps : des mutants des fixtures (octets au hasard, champs
# aux extrêmes, fichiers coupés ou rallongés) sous AddressSanitizer et
# UndefinedBehaviorSanitizer, puis sous valgrind, qui voit les pixels jamais écrits ; enfin,
# sous valgrind aussi, la lecture du mode photo des toiles (GIF et WebP animés dont la
# première image ne couvre pas tout, bitmaps à alpha), dont chaque pixel est lu.
#
#   scripts/fuzz-bitmap.sh [MUTANTS_PAR_GRAINE] [GRAINES] [MUTANTS_VALGRIND]
#
# Par défaut 100 000 mutants pour chacune de 10 graines, puis 20 000 sous valgrind. La
# construction instrumentée est build-asan/, celle de scripts/essais.sh (FUZZ_BUILD pour
# une autre ; CXX=clang++ à sa première configuration pour clang), celle de
# valgrind est build/ (construite au besoin).
set -euo pipefail

racine=$(cd "$(dirname "$0")/.." && pwd)
parGraine=${1:-100000}
graines=${2:-10}
pourValgrind=${3:-20000}
instrumentee=${FUZZ_BUILD:-$racine/build-asan}
ordinaire=$racine/build
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8

command -v valgrind >/dev/null || {
    echo "valgrind manque (bash scripts/installe-dependances.sh --essais l'installe)" >&2
    exit 1
}
echo "Construction instrumentée dans $instrumentee"
cmake -S "$racine" -B "$instrumentee" -G Ninja -DPIVORELLE_ASSAINIE=ON >/dev/null
cmake --build "$instrumentee" -j8 --target tst_bitmap >/dev/null

journal=$(mktemp)
trap 'rm -f "$journal"' EXIT

duree() { awk -v a="$1" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }'; }

debut=$(date +%s.%N)
for ((graine = 1; graine <= graines; ++graine)); do
    if ! PIVORELLE_MUTANTS=$parGraine PIVORELLE_GRAINE=$graine \
        ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        "$instrumentee/tests/tst_bitmap" mutants >"$journal" 2>&1; then
        cat "$journal"
        echo "ÉCHEC sous les assainisseurs, graine $graine"
        exit 1
    fi
    grep -E "mutants,|runtime error" "$journal" || true
done
echo "Assainisseurs : $((parGraine * graines)) mutants ($graines graines) en $(duree "$debut") s, sans faute"

cmake -S "$racine" -B "$ordinaire" -G Ninja >/dev/null
cmake --build "$ordinaire" -j8 --target tst_bitmap tst_photos >/dev/null
debut=$(date +%s.%N)
if ! PIVORELLE_MUTANTS=$pourValgrind PIVORELLE_GRAINE=$((graines + 1)) \
    valgrind -q --error-exitcode=99 "$ordinaire/tests/tst_bitmap" mutants >"$journal" 2>&1; then
    head -60 "$journal"
    echo "ÉCHEC sous valgrind"
    exit 1
fi
grep -E "mutants," "$journal" || true
echo "Valgrind : $pourValgrind mutants en $(duree "$debut") s, sans faute"

debut=$(date +%s.%N)
if ! valgrind -q --error-exitcode=99 "$ordinaire/tests/tst_photos" toiles >"$journal" 2>&1; then
    head -60 "$journal"
    echo "ÉCHEC sous valgrind, toiles du mode photo"
    exit 1
fi
echo "Valgrind : les toiles du mode photo en $(duree "$debut") s, sans faute"
