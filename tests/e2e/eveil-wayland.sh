#!/usr/bin/env bash
# Essai de bout en bout de l'écran gardé éveillé sous Wayland : un compositeur wlroots sans
# écran (sway, headless), qui ne connaît que le protocole d'inhibition de l'inactivité, et
# swayidle réglé à 2 s. La boîte seule laisse le compositeur s'endormir ; pendant un
# diaporama de 7 s (deux changements d'image, sur la seule surface du diaporama), il reste
# éveillé ; la boîte revenue, il s'endort de nouveau. Les touches passent par wtype (le
# clavier virtuel de wlroots).
# Utilisation : eveil-wayland.sh PIVORELLE PIVORELLE-EXEMPLES
set -euo pipefail
programme=$(realpath "$1")
fabrique_exemples=$(realpath "$2")
ici=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/e2e/outils.sh
source "$ici/outils.sh"
exige sway swayidle wtype

compositeur=
veilleur=
arrete() {
    local p
    for p in $veilleur $compositeur; do
        kill "$p" 2>/dev/null || true
        wait "$p" 2>/dev/null || true
    done
}
trap 'arrete; nettoie' EXIT

# sway refuse de tourner en root : il tourne alors sous nobody, dans un dossier à lui ; le
# programme le joint par le chemin de sa prise.
session=$travail/session
mkdir -m 700 "$session"
printf 'output HEADLESS-1 resolution 1024x768\nxwayland disable\n' >"$session/config"
sous=()
if (($(id -u) == 0)); then
    chown nobody "$session" "$session/config"
    chmod o+x "$travail" # qu'il puisse y traverser jusqu'au sien
    sous=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
env -i PATH="$PATH" HOME="$session" XDG_RUNTIME_DIR="$session" WLR_BACKENDS=headless \
    WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman "${sous[@]}" sway -c "$session/config" \
    >"$travail/sway.log" 2>&1 &
compositeur=$!
prise_prete() {
    compgen -G "$session/wayland-*[0-9]" >/dev/null
}
attends 10 prise_prete || { cat "$travail/sway.log"; echo "ÉCHEC : sway n'a pas démarré"; exit 1; }
prise=$(compgen -G "$session/wayland-*[0-9]" | head -n 1)
export WAYLAND_DISPLAY=$prise
echo "sway sur $prise"

journal=$travail/veille.log
: >"$journal"
swayidle -w timeout 2 "echo inactif >>'$journal'" resume "echo actif >>'$journal'" \
    >"$travail/swayidle.log" 2>&1 &
veilleur=$!

# La dernière nouvelle du veilleur.
etat() {
    tail -n 1 "$journal"
}
endormi() {
    [[ $(etat) == inactif ]]
}
touche() {
    # La pause laisse au clavier virtuel le temps d'entrer dans la fenêtre.
    wtype -s 300 "$@"
}

"$fabrique_exemples" "$travail/exemples"
mkdir "$travail/une"
cp "$travail/exemples/paysage.bmp" "$travail/une/"
env -u DISPLAY -u QT_QPA_PLATFORM WAYLAND_DEBUG=client "$programme" "$travail/une" \
    >"$travail/programme.log" 2>&1 &
pid=$!
boite_montree() {
    grep -q 'set_title("Pivorelle V1.0")' "$travail/programme.log"
}
attends 20 boite_montree || echec "la boîte n'a pas paru sous sway"

echo "La boîte seule : le compositeur s'endort"
attends 10 endormi || echec "le compositeur ne s'endort pas : $(cat "$journal")"
echo "  swayidle : $(etat)"

echo "Le diaporama (Alt+L)"
touche -M alt l -m alt
if ! attends 10 grep -q 'set_title("LibGr")' "$travail/programme.log"; then
    # sway lui-même tombé (vu dans une racine debootstrap minimale, au clavier virtuel) : ce
    # bureau ne peut pas faire l'essai ; le dire plutôt que d'en accuser le programme.
    if ! kill -0 "$compositeur" 2>/dev/null; then
        tail -n 20 "$travail/sway.log"
        echo "sway est tombé sous le clavier virtuel : essai ignoré"
        exit 77
    fi
    echec "le diaporama n'a pas commencé"
fi
debut=$(wc -l <"$journal")
fin=$(($(maintenant) + 7000))
while (($(maintenant) < fin)); do
    tail -n +$((debut + 1)) "$journal" | grep -q inactif &&
        echec "le compositeur s'est endormi pendant le diaporama : $(cat "$journal")"
    sleep 0.2
done
# Une seule surface pour tout le diaporama, jamais cachée d'une image à l'autre.
surfaces=$(grep -c 'create_inhibitor' "$travail/programme.log")
((surfaces == 1)) || echec "$surfaces inhibitions pour la seule surface du diaporama"
echo "  7 s sans sommeil, une inhibition sur la surface du diaporama"

echo "Échap : la boîte revient, le compositeur s'endort de nouveau"
touche -k Escape
dialogue_revenu() {
    [[ $(grep -o 'set_title("[^"]*")' "$travail/programme.log" | tail -n 1) == 'set_title("Pivorelle V1.0")' ]]
}
attends 10 dialogue_revenu || echec "la boîte n'est pas revenue"
(($(grep -c 'create_inhibitor' "$travail/programme.log") ==
    $(grep -c 'zwp_idle_inhibitor_v1@[0-9]*\.destroy' "$travail/programme.log"))) ||
    echec "une inhibition tient encore après le retour de la boîte"
attends 10 endormi || echec "le compositeur reste éveillé après le diaporama : $(cat "$journal")"
echo "  swayidle : $(etat)"
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=
echo "Tout va bien."
