#!/usr/bin/env bash
# Essai de bout en bout : le vrai programme dans un vrai serveur X (Xvfb), piloté à la
# souris et au clavier par xdotool, vu par les captures d'ImageMagick.
# Utilisation : bout-en-bout.sh PIVORELLE PIVORELLE-EXEMPLES
# Avec E2E_CAPTURES=DOSSIER (relatif : depuis la racine du dépôt), la capture de la
# boîte de réglages y est rangée sous le nom diaporama.png.
set -euo pipefail

programme=$(realpath "$1")
fabrique_exemples=$(realpath "$2")
racine=$(cd "$(dirname "$0")/../.." && pwd)

for outil in Xvfb xdotool xdpyinfo xprop xwininfo import compare convert; do
    command -v "$outil" >/dev/null || {
        echo "$outil manque (bash scripts/installe-dependances.sh) : essai ignoré"
        exit 77
    }
done

ecran_l=1024
ecran_h=768
titre_boite="Pivorelle V1.0"

travail=$(mktemp -d "${TMPDIR:-/tmp}/bout-en-bout-XXXXXX")
xvfb=
pid=
nettoie() {
    if [[ -n $pid ]]; then kill "$pid" 2>/dev/null || true; fi
    if [[ -n $xvfb ]]; then kill "$xvfb" 2>/dev/null || true; fi
    wait 2>/dev/null || true
    rm -rf "$travail"
}
trap nettoie EXIT
# Qt y tient ses fichiers d'exécution ; sans lui, il s'en plaint à chaque démarrage.
export XDG_RUNTIME_DIR=$travail/xdg
mkdir -m 700 "$XDG_RUNTIME_DIR"

# Attend qu'une commande réussisse : un essai toutes les 0,1 s, au plus $1 secondes.
attends() {
    local limite=$(($1 * 10)) i
    shift
    for ((i = 0; i < limite; i++)); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

# Ce qu'on a vu, pour comprendre un échec : les fenêtres, puis la sortie du programme.
montre_etat() {
    local id
    echo "--- fenêtres du serveur $DISPLAY"
    for id in $(xdotool search --name '' 2>/dev/null); do
        printf '%s « %s » %s\n' "$id" "$(xdotool getwindowname "$id" 2>/dev/null)" \
            "$(xwininfo -id "$id" 2>/dev/null |
                awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
                     /Width:/ {w=$NF} /Height:/ {h=$NF} /Map State/ {m=$NF}
                     END {print w "x" h "+" x "+" y, m}')"
    done
    echo "--- sortie du programme"
    cat "$travail/programme.log" 2>/dev/null || true
}

echec() {
    echo "ÉCHEC : $*"
    montre_etat
    exit 1
}

# Le numéro d'écran est à nous quand le verrou qu'on y trouve est celui de notre Xvfb.
# Un Xvfb mort (numéro pris entre-temps) finit l'attente aussi : on passe au suivant.
serveur_pret() {
    kill -0 "$xvfb" 2>/dev/null || return 0
    xdpyinfo -display ":$1" >/dev/null 2>&1 &&
        [[ $(tr -d ' ' <"/tmp/.X$1-lock" 2>/dev/null) == "$xvfb" ]]
}

demarre_serveur() {
    local n
    for n in $(seq 90 199); do
        [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] && continue
        # -noreset : sinon le serveur se remet à zéro au départ de son dernier client, et
        # le programme suivant peut arriver pendant ce temps-là.
        Xvfb ":$n" -screen 0 "${ecran_l}x${ecran_h}x24" -nolisten tcp -noreset \
            >"$travail/xvfb.log" 2>&1 &
        xvfb=$!
        if attends 10 serveur_pret "$n" && kill -0 "$xvfb" 2>/dev/null; then
            export DISPLAY=":$n"
            echo "Xvfb sur $DISPLAY"
            return
        fi
        kill "$xvfb" 2>/dev/null || true
        wait "$xvfb" 2>/dev/null || true
        xvfb=
    done
    cat "$travail/xvfb.log"
    echo "ÉCHEC : aucun Xvfb n'a pu démarrer"
    exit 1
}

lance() {
    QT_QPA_PLATFORM=xcb "$programme" "$1" >"$travail/programme.log" 2>&1 &
    pid=$!
}

# L'identifiant de la fenêtre visible de ce titre (exact), ou rien.
fenetre() {
    xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1
}

trouve() {
    fenetre "$1" | grep -q .
}

absente() {
    ! trouve "$1"
}

# Sans gestionnaire de fenêtres, la géométrie est celle que le client a demandée.
verifie_geometrie() {
    local id=$1 l=$2 h=$3 X Y WIDTH HEIGHT
    eval "$(xdotool getwindowgeometry --shell "$id" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
    local x=$(((ecran_l - l) / 2)) y=$(((ecran_h - h) / 2))
    [[ $WIDTH == "$l" && $HEIGHT == "$h" && $X == "$x" && $Y == "$y" ]] ||
        echec "fenêtre $id en ${WIDTH}x$HEIGHT+$X+$Y, attendue en ${l}x$h+$x+$y"
}

# Un clic en coordonnées de la boîte, au centre du contrôle.
clique() {
    xdotool mousemove --window "$boite" "$1" "$2" click 1
}

capture() {
    import -window "$1" "$2"
}

identiques() {
    [[ $(compare -metric AE "$1" "$2" null: 2>&1) == 0 ]]
}

boite_ou_fin() {
    trouve "$titre_boite" || termine
}

boite_attendue() {
    if ! attends 20 boite_ou_fin || termine; then
        echec "la boîte « $titre_boite » n'est pas apparue"
    fi
    boite=$(fenetre "$titre_boite")
    verifie_geometrie "$boite" 252 268
}

termine() {
    kill -0 "$pid" 2>/dev/null && return 1
    return 0
}

quitte() {
    clique $((81 + 45)) $((233 + 13))
    attends 10 termine || echec "le programme tourne encore après « Quitter »"
    local statut=0
    wait "$pid" || statut=$?
    pid=
    ((statut == 0)) || echec "le programme a fini avec le statut $statut"
}

# L'image montrée est-elle enfin la photo entière ?
photo_montree() {
    capture "$libgr" "$travail/vue.png" 2>/dev/null && identiques "$travail/vue.png" "$photo"
}

# _MOTIF_WM_HINTS = drapeaux, fonctions, décorations… : le drapeau des décorations
# (2) levé et aucune décoration.
sans_bord() {
    local champs
    champs=$(xprop -id "$1" _MOTIF_WM_HINTS | sed -n 's/.*= //p' | tr -d ' ')
    IFS=, read -r drapeaux _ decorations _ <<<"$champs"
    [[ -n $decorations ]] && ((drapeaux & 2)) && ((decorations == 0))
}

# La case est dans le cadre des paramètres (16, 8), son indicateur à sa gauche : on
# compare l'indicateur à ce qu'il était avant le clic.
case_indicateur="18x17+$((16 + 49))+$((8 + 104))"

indicateur() {
    capture "$boite" "$travail/boite.png" &&
        convert "$travail/boite.png" -crop "$case_indicateur" +repage "$1"
}

case_changee() {
    indicateur "$travail/apres.png" && ! identiques "$travail/avant.png" "$travail/apres.png"
}

coche_machine_rapide() {
    indicateur "$travail/avant.png"
    clique $((16 + 49 + 58)) $((8 + 104 + 8))
    attends 5 case_changee || echec "la case « Machine rapide » n'a pas changé d'aspect"
    echo "  « Machine rapide » est cochée"
}

# Un diaporama d'une seule image : elle paraît entière, Échap ramène la boîte.
spectacle() {
    local rapide=$1
    echo "Diaporama (machine rapide : $rapide)"
    lance "$travail/une"
    boite_attendue
    [[ $rapide == oui ]] && coche_machine_rapide
    clique $((81 + 45)) $((157 + 13))
    attends 10 absente "$titre_boite" || echec "la boîte est restée visible après « Lancer »"
    attends 10 trouve LibGr || echec "la fenêtre d'affichage n'est pas apparue"
    libgr=$(fenetre LibGr)
    verifie_geometrie "$libgr" 200 150
    sans_bord "$libgr" ||
        echec "la fenêtre d'affichage a un bord : $(xprop -id "$libgr" _MOTIF_WM_HINTS)"
    # Chaque image reste 3 s entière avant l'effet suivant : on la saisit à coup sûr.
    attends 60 photo_montree || echec "l'image montrée n'est jamais la photo :" \
        "$(compare -metric AE "$travail/vue.png" "$photo" null: 2>&1) pixels diffèrent"
    echo "  la photo est montrée, pixel pour pixel"
    xdotool key --window "$libgr" Escape
    attends 10 trouve "$titre_boite" || echec "la boîte n'est pas revenue après Échap"
    absente LibGr || echec "la fenêtre d'affichage est restée visible après Échap"
    boite=$(fenetre "$titre_boite")
    echo "  Échap a ramené la boîte"
    quitte
}

demarre_serveur

echo "Ouverture et « Quitter »"
"$fabrique_exemples" "$travail/exemples"
lance "$travail/exemples"
boite_attendue
if [[ -n ${E2E_CAPTURES:-} ]]; then
    captures=$E2E_CAPTURES
    [[ $captures == /* ]] || captures=$racine/$captures
    mkdir -p "$captures"
    capture "$boite" "$captures/diaporama.png"
    echo "  capture : $captures/diaporama.png"
fi
quitte

mkdir "$travail/une"
photo=$travail/une/photo.bmp
convert -size 200x150 gradient:red-blue BMP3:"$photo"
spectacle non
spectacle oui
echo "Tout va bien."
