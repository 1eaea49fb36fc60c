#!/usr/bin/env bash
# Essai de bout en bout du diaporama sous weston sans écran (headless, rendu par pixman,
# captures par weston-screenshooter) : nativement, la fenêtre d'affichage est une surface
# transparente sur tout l'écran, chaque image à sa place centrée et le bureau autour ; avec
# --xwayland, le programme passe par le serveur X de weston, ses fenêtres à leur place, et
# Échap y ramène la boîte. Aucune capture ne garde une trace de l'image précédente. Sans
# clavier sous weston, « Lancer » se presse par AT-SPI (tests/e2e/lecteur.py).
# Utilisation : wayland-affichage.sh PIVORELLE [--xwayland]
set -euo pipefail

programme=$(realpath "$1")
variante=${2:-}
ici=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/e2e/outils.sh
source "$ici/outils.sh"
python=/usr/bin/python3
exige weston weston-screenshooter
if [[ $variante == --xwayland ]]; then
    exige Xwayland
fi
bus_accessibilite
export HOME=$travail/maison
mkdir -p "$HOME"

ecran_l=1280
ecran_h=800
weston=
trap '[[ -n $weston ]] && kill "$weston" 2>/dev/null; nettoie' EXIT
prise=wayland-affichage
options=()
[[ $variante == --xwayland ]] && options=(--xwayland)
# --debug : le protocole des captures.
weston --backend=headless-backend.so --use-pixman --width=$ecran_l --height=$ecran_h \
    --socket="$prise" --idle-time=0 --debug "${options[@]}" >"$travail/weston.log" 2>&1 &
weston=$!
attends 10 test -S "$XDG_RUNTIME_DIR/$prise" || {
    cat "$travail/weston.log"
    echec "weston n'a pas ouvert sa prise"
}
export WAYLAND_DISPLAY=$prise
unset DISPLAY
if [[ $variante == --xwayland ]]; then
    serveur_x() {
        grep -o 'xserver listening on display :[0-9]*' "$travail/weston.log" | grep -o ':[0-9]*$'
    }
    attends 10 serveur_x >/dev/null || { cat "$travail/weston.log"; echec "pas de serveur X"; }
    export DISPLAY=$(serveur_x)
    echo "weston sur $prise, son serveur X sur $DISPLAY"
else
    echo "weston sur $prise"
fi
"$python" "$ici/lecteur.py" active >/dev/null || echec "le bus d'accessibilité ne répond pas"

# Deux aplats de couleurs pures, que rien d'autre à l'écran ne porte.
mkdir "$travail/images"
convert -size 320x240 xc:'#ff0000' BMP3:"$travail/images/rouge.bmp"
convert -size 500x300 xc:'#0000ff' BMP3:"$travail/images/bleue.bmp"
declare -A attendue=(
    [ff0000]=320x240+$(((ecran_l - 320) / 2))+$(((ecran_h - 240) / 2))
    [0000ff]=500x300+$(((ecran_l - 500) / 2))+$(((ecran_h - 300) / 2))
)

if [[ $variante == --xwayland ]]; then
    env QT_QPA_PLATFORM=xcb "$programme" --shuffle "$travail/images" >"$travail/programme.log" 2>&1 &
else
    env -u QT_QPA_PLATFORM WAYLAND_DEBUG=client "$programme" --shuffle "$travail/images" \
        >"$travail/programme.log" 2>&1 &
fi
pid=$!
if [[ $variante != --xwayland ]]; then
    echo "La boîte « A propos », fille de la boîte de réglages"
    "$python" "$ici/lecteur.py" apropos >/dev/null || echec "« A propos » par AT-SPI"
    grep -q 'xdg_toplevel@[0-9]*\.set_parent(xdg_toplevel@[0-9]*)' "$travail/programme.log" ||
        echec "la boîte « A propos » n'a pas de mère pour le compositeur"
    echo "  xdg_toplevel.set_parent : le compositeur l'ouvre sur la boîte"
fi
"$python" "$ici/lecteur.py" lance >/dev/null || echec "« Lancer » par AT-SPI"

# Une capture de tout l'écran, et la place de chaque couleur en LARGEURxHAUTEUR+X+Y.
mkdir "$travail/captures"
capture() {
    rm -f "$travail/captures/"*.png
    (cd "$travail/captures" && weston-screenshooter >/dev/null 2>&1) || return 1
    ls "$travail/captures/"*.png 2>/dev/null | head -n 1
}
place() {
    convert "$1" -alpha off -fill black +opaque "#$2" -format '%@' info: 2>/dev/null
}
vues=()
toutes_vues() {
    local fichier rouge bleue
    fichier=$(capture) || return 1
    rouge=$(place "$fichier" ff0000)
    bleue=$(place "$fichier" 0000ff)
    echo "  capture : rouge $rouge, bleue $bleue${DISPLAY:+ ; X : $(xdotool search --onlyvisible --name '^LibGr$' getwindowgeometry 2>/dev/null | tr -s '\n ' ' ')}"
    for couleur in ff0000 0000ff; do
        if [[ $(place "$fichier" $couleur) == "${attendue[$couleur]}" ]]; then
            autre=$([[ $couleur == ff0000 ]] && echo 0000ff || echo ff0000)
            # L'image entière, seule : rien de l'autre ne reste derrière elle.
            [[ $(place "$fichier" $autre) == 0x0+* ]] || echec "l'image précédente reste visible"
            [[ " ${vues[*]} " == *" $couleur "* ]] || {
                vues+=("$couleur")
                documente "$fichier" "wayland${variante#--}-$couleur.png"
            }
        fi
    done
    ((${#vues[@]} == 2))
}
echo "Le diaporama : chaque image à sa place centrée"
attends 30 toutes_vues || echec "les deux images ne se sont pas montrées à leur place"
if [[ $variante == --xwayland ]]; then
    # Sans écran, weston n'a pas de clavier et ne donne le focus à personne : la touche est
    # envoyée à la fenêtre elle-même.
    echo "Échap : la boîte revient"
    xdotool key --window "$(fenetre LibGr)" Escape 2>/dev/null
    attends 10 trouve "$titre_boite" || echec "la boîte n'est pas revenue après Échap"
    echo "  « $titre_boite » de nouveau à l'écran"
fi
echo "Tout va bien."
