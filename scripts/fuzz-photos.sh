#!/usr/bin/env bash
# Longue course du mode photo : des mutants des photos d'essai et des photos hostiles (octets
# au hasard, champs aux extrêmes, parties répétées ou ôtées, fichiers coupés ou rallongés),
# lus comme le programme les lit (LitImage, avec et sans --fit), sous AddressSanitizer et
# UndefinedBehaviorSanitizer, puis sous valgrind, qui voit les pixels jamais écrits.
#
#   scripts/fuzz-photos.sh [MUTANTS_PAR_GRAINE] [GRAINES] [MUTANTS_VALGRIND]
#
# Par défaut 20 000 mutants pour chacune de 10 graines, puis 2 000 sous valgrind. La
# construction instrumentée va dans build-fuzz/ (FUZZ_BUILD pour une autre), celle de
# valgrind est build/ (construite au besoin). Les graines tournent sur tous les processeurs.
set -euo pipefail

racine=$(cd "$(dirname "$0")/.." && pwd)
parGraine=${1:-20000}
graines=${2:-10}
pourValgrind=${3:-2000}
instrumentee=${FUZZ_BUILD:-$racine/build-fuzz}
ordinaire=$racine/build
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 QT_LOGGING_RULES='qt.*=false'
# Une graine dure bien plus que les cinq minutes que Qt Test laisse à une fonction.
export QTEST_FUNCTION_TIMEOUT=86400000
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}

echo "Construction instrumentée dans $instrumentee"
cmake -S "$racine" -B "$instrumentee" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer" \
    >/dev/null
cmake --build "$instrumentee" -j8 --target tst_mutants >/dev/null

journaux=$(mktemp -d)
trap 'rm -rf "$journaux"' EXIT

duree() { awk -v a="$1" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }'; }

debut=$(date +%s.%N)
pids=()
for ((graine = 1; graine <= graines; ++graine)); do
    PIVORELLE_MUTANTS=$parGraine PIVORELLE_GRAINE=$graine PIVORELLE_GARDE="$journaux/mutant-$graine" \
        ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$racine/scripts/lsan.supp" \
        UBSAN_OPTIONS=print_stacktrace=1 "$instrumentee/tests/tst_mutants" mutants >"$journaux/$graine" 2>&1 &
    pids+=($!)
done
echec=0
for ((graine = 1; graine <= graines; ++graine)); do
    if ! wait "${pids[graine - 1]}"; then
        grep -E -A30 "FAIL|ERROR|runtime error|Assertion|signal" "$journaux/$graine" | head -60 || true
        cp "$journaux/mutant-$graine" "$instrumentee/mutant-$graine"
        echo "ÉCHEC sous les assainisseurs, graine $graine : le mutant est $instrumentee/mutant-$graine"
        echec=1
    fi
    grep -E "mutants," "$journaux/$graine" || true
done
((echec == 0)) || exit 1
echo "Assainisseurs : $((parGraine * graines)) mutants ($graines graines) en $(duree "$debut") s, sans faute"

cmake -S "$racine" -B "$ordinaire" -G Ninja >/dev/null
cmake --build "$ordinaire" -j8 --target tst_mutants >/dev/null
debut=$(date +%s.%N)
# Les blocs de code de libdav1d (AVIF) passent la mémoire que valgrind 3.19 prend pour les
# traduire (« VEX temporary storage exhausted ») : des blocs plus courts.
if ! PIVORELLE_MUTANTS=$pourValgrind PIVORELLE_GRAINE=$((graines + 1)) \
    valgrind -q --error-exitcode=99 --vex-guest-max-insns=25 "$ordinaire/tests/tst_mutants" mutants \
        >"$journaux/valgrind" 2>&1; then
    grep -E -A30 "^==[0-9]+== [A-Z]|impossible|FAIL" "$journaux/valgrind" | head -80 || true
    echo "ÉCHEC sous valgrind"
    exit 1
fi
grep -E "mutants," "$journaux/valgrind" || true
echo "Valgrind : $pourValgrind mutants en $(duree "$debut") s, sans faute"
