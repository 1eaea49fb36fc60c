#!/usr/bin/env bash
# Les essais du réservoir de fils du programme (ses tâches, leur annulation, l'arrêt, le
# travail partagé), du pilote (les lectures, leurs annulations), du rangement (ses dates), du
# parcours (ses éclaireurs), du suivi de --watch (sa tâche, inotify) et de la fenêtre (le fondu
# partagé en bandes) sous ThreadSanitizer. La construction
# instrumentée va dans build-tsan/ (TSAN_BUILD pour une autre). Qt n'est pas instrumenté :
# ses propres accès sont ignorés (ignore_noninstrumented_modules) ; scripts/tsan.supp dirait
# les passages qu'il ne voit pas. Tout signalement fait échouer le script.
set -euo pipefail

racine=$(cd "$(dirname "$0")/.." && pwd)
instrumentee=${TSAN_BUILD:-$racine/build-tsan}
cmake -S "$racine" -B "$instrumentee" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS="-fsanitize=thread -O1 -g" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" \
    >/dev/null
essais=(tst_reservoir tst_pilote tst_ordre tst_catalogue tst_suivi tst_libgr)
cmake --build "$instrumentee" --target "${essais[@]}" >/dev/null
for essai in "${essais[@]}"; do
    QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 \
        TSAN_OPTIONS="ignore_noninstrumented_modules=1 halt_on_error=1 suppressions=$racine/scripts/tsan.supp" \
        "$instrumentee/tests/$essai"
done
