#!/usr/bin/env bash
# Longue course du mode photo : des mutants des photos d'essai et des photos hostiles (octets
# au hasard, champs aux extrêmes, parties répétées ou ôtées, fichiers coupés ou rallongés),
# lus comme le programme les lit (LitImage, avec et sans --fit), sous AddressSanitizer et
# UndefinedBehaviorSanitizer, puis sous valgrind, qui voit les pixels jamais écrits.
#
#   scripts/fuzz-photos.sh [MUTANTS_PAR_FORMAT] [GRAINES] [MUTANTS_VALGRIND_PAR_FORMAT]
#
# Chaque graine lit des mutants de chaque format de la table. Par défaut 3 000 mutants de
# chaque format pour chacune de 10 graines, puis 300 de chaque sous valgrind. La
# construction instrumentée est build-asan/, celle de scripts/essais.sh (FUZZ_BUILD pour
# une autre ; CXX=clang++ à sa première configuration pour clang), celle de
# valgrind est build/ (construite au besoin). Les graines tournent sur tous les processeurs.
set -euo pipefail

racine=$(cd "$(dirname "$0")/.." && pwd)
parGraine=${1:-3000}
graines=${2:-10}
pourValgrind=${3:-300}
instrumentee=${FUZZ_BUILD:-$racine/build-asan}
ordinaire=$racine/build
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 QT_LOGGING_RULES='qt.*=false'
# Une graine dure bien plus que les cinq minutes que Qt Test laisse à une fonction.
export QTEST_FUNCTION_TIMEOUT=86400000
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}

command -v valgrind >/dev/null || {
    echo "valgrind manque (bash scripts/installe-dependances.sh --essais l'installe)" >&2
    exit 1
}
echo "Construction instrumentée dans $instrumentee"
cmake -S "$racine" -B "$instrumentee" -G Ninja -DPIVORELLE_ASSAINIE=ON >/dev/null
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
    grep -E " mutants de " "$journaux/$graine" || true
done
((echec == 0)) || exit 1
echo "Assainisseurs : $parGraine mutants de chaque format pour chacune des $graines graines en $(duree "$debut") s, sans faute"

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
grep -E " mutants de " "$journaux/valgrind" || true
echo "Valgrind : $pourValgrind mutants de chaque format en $(duree "$debut") s, sans faute"
