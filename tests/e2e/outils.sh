# shellcheck shell=bash disable=SC2034,SC2154
# Outils communs des essais de bout en bout, lus par « source » : un Xvfb à nous, le
# programme lancé dedans, des attentes bornées, les captures d'ImageMagick.
# Avant de le lire, le script pose « programme » (le chemin du programme).

# Chaque outil nommé est là, ou l'essai est ignoré (statut 77), qui dit le premier qui manque.
exige() {
    local outil
    for outil in "$@"; do
        command -v "$outil" >/dev/null || {
            echo "$outil manque (bash scripts/installe-dependances.sh --essais) : essai ignoré"
            exit 77
        }
    done
}

exige Xvfb xdotool xdpyinfo xprop xwininfo import compare convert

racine=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# Un bureau mis à l'échelle (QT_SCALE_FACTOR entier) : l'écran a d'autant plus de pixels,
# et les essais parlent en pixels du bureau, que l'on multiplie pour le serveur X.
echelle=${QT_SCALE_FACTOR:-1}
[[ $echelle =~ ^[1-9]$ ]] || {
    echo "QT_SCALE_FACTOR=$echelle : ces essais ne savent que les échelles entières"
    exit 1
}
ecran_l=$((1024 * echelle))
ecran_h=$((768 * echelle))
titre_boite="Pivorelle V1.0"
# Le fond d'une fenêtre d'affichage qui vient d'être préparée (la couleur « Base » de
# la palette de Qt) : nos images n'ont aucun pixel de cette couleur.
fond=white

travail=$(mktemp -d "${TMPDIR:-/tmp}/bout-en-bout-XXXXXX")
xvfb=
pid=
# shellcheck source=tests/e2e/bus.sh
source "$racine/tests/e2e/bus.sh"
# Le programme d'abord (qu'il ne voie pas son serveur tomber), puis tout ce que l'essai a
# lancé d'autre ; rien ne reste monté ni dans /tmp.
nettoie() {
    if [[ -n $pid ]]; then kill "$pid" 2>/dev/null || true; fi
    arrete_descendants
    local monte=0
    demonte_tout || monte=1
    rm -rf "$travail"
    ((monte == 0)) || exit 1
}
trap nettoie EXIT
# Qt y tient ses fichiers d'exécution ; sans lui, il s'en plaint à chaque démarrage.
export XDG_RUNTIME_DIR=$travail/xdg
mkdir -m 700 "$XDG_RUNTIME_DIR"

# Le dossier des captures pour la documentation (E2E_CAPTURES, relatif : depuis la
# racine du dépôt), ou rien.
captures=
if [[ -n ${E2E_CAPTURES:-} ]]; then
    captures=$E2E_CAPTURES
    [[ $captures == /* ]] || captures=$racine/$captures
    mkdir -p "$captures"
fi

# Range une capture sous ce nom quand on en demande.
documente() {
    [[ -n $captures ]] || return 0
    # Sans date ni heure : une capture aux mêmes pixels donne le même fichier.
    convert "$1" -strip "$captures/$2"
    echo "  capture : $captures/$2"
}

# L'heure en millisecondes, pour mesurer des durées.
maintenant() {
    date +%s%3N
}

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

# La taille de la fenêtre d'affichage, vide sans elle : quand chaque image a la sienne, elle dit
# laquelle est montrée.
taille_montree() {
    local g
    g=$(geometrie "$(fenetre LibGr)" 2>/dev/null || true)
    echo "${g%%+*}"
}

# Une image montrée, d'une autre taille que celle-ci.
change_de() {
    local t
    t=$(taille_montree)
    [[ $t =~ ^[0-9]+x[0-9]+$ && $t != "$1" ]]
}

# Ce qu'on a vu, pour comprendre un échec : les fenêtres, puis la sortie du programme.
montre_etat() {
    local id
    echo "--- fenêtres du serveur ${DISPLAY:-(aucun)}"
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

# Un gestionnaire de fenêtres sur le serveur, comme chez les utilisateurs : openbox, prêt
# quand il s'annonce sur la racine. Sans lui, l'essai est ignoré (statut 77).
gestionnaire=
gestionnaire_pret() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}
demarre_gestionnaire() {
    exige openbox
    openbox --sm-disable >"$travail/openbox.log" 2>&1 &
    gestionnaire=$!
    attends 10 gestionnaire_pret || echec "openbox n'a pas démarré : $(cat "$travail/openbox.log")"
    echo "openbox tourne"
}

# Toute fenêtre qu'un client fait paraître passe par le gestionnaire, qui la met dans sa
# liste : la guetter du lancement à la fin dit tout ce qui a paru, même un instant.
guet_clients=
guette_clients() {
    xprop -root -spy _NET_CLIENT_LIST >"$travail/clients.log" 2>&1 &
    guet_clients=$!
    attends 5 grep -q _NET_CLIENT_LIST "$travail/clients.log" || echec "xprop ne guette pas"
}

# Les fenêtres parues pendant le guet, en décimal, une par ligne.
clients_parus() {
    kill "$guet_clients" 2>/dev/null || true
    wait "$guet_clients" 2>/dev/null || true
    guet_clients=
    { grep -o '0x[0-9a-f]*' "$travail/clients.log" || true; } | sort -u | while read -r id; do
        echo $((id))
    done
}

# Le centre de l'écran guetté (tests/e2e/pixel.py) pendant au plus $1 secondes : chaque
# couleur nouvelle notée « R V B instant » dans $travail/couleurs (l'instant comme maintenant).
guet_couleurs=
guette_couleurs() {
    python3 "$racine/tests/e2e/pixel.py" $((512 * echelle)) $((384 * echelle)) "$1" --instants \
        >"$travail/couleurs" &
    guet_couleurs=$!
    attends 5 test -s "$travail/couleurs" || echec "pixel.py ne guette pas"
}

# Les couleurs montrées depuis l'instant $1 (celle qu'il y avait alors comprise), sans le
# noir ni le blanc (le fond qu'un effet efface avant de dévoiler), une fois par suite.
couleurs_depuis() {
    awk -v t="$1" '
        function montre(c) { if (c != "0 0 0" && c != "255 255 255" && c != p) { print c; p = c } }
        { c = $1 " " $2 " " $3 }
        $4 < t { avant = c; next }
        !vu { vu = 1; if (avant != "") montre(avant) }
        { montre(c) }
        END { if (!vu && avant != "") montre(avant) }
    ' "$travail/couleurs"
}

# L'instant du dernier changement d'image au centre (ni noir ni blanc).
derniere_vue() {
    awk '{ c = $1 " " $2 " " $3 } c != "0 0 0" && c != "255 255 255" && c != p { t = $4; p = c }
         END { printf "%.0f\n", t }' "$travail/couleurs"
}

vue_apres() {
    (($(derniere_vue) > $1))
}

# Attend l'image suivante, au plus $duree + 5 secondes, et rend l'instant où elle a paru ; le
# reste dit après quoi, pour l'échec.
image_suivante() {
    local avant
    avant=$(derniere_vue)
    attends $((duree + 5)) vue_apres "$avant" || echec "le diaporama ne change plus d'image (après $*)"
    derniere_vue
}

# La couleur du centre de l'écran, « R V B », à cet instant.
couleur_du_centre() {
    awk '{ c = $1 " " $2 " " $3 } END { print c }' "$travail/couleurs"
}

# Les faux services des essais (economiseur.py, portail.py…), lancés sur le bus de session de
# l'essai (bus.sh), arrêtés avant un autre ou avec l'essai ; le Python du système, celui de
# python3-dbus et python3-gi.
python_systeme=/usr/bin/python3
services=()
python_dbus_demande() {
    "$python_systeme" -c 'import dbus, gi' 2>/dev/null || {
        echo "python3-dbus ou python3-gi manque (bash scripts/installe-dependances.sh --essais) : essai ignoré"
        exit 77
    }
}

arrete_services() {
    local service
    for service in "${services[@]}"; do
        kill "$service" 2>/dev/null || true
        wait "$service" 2>/dev/null || true
    done
    services=()
}

# Un faux service (script, journal, argument), prêt quand il l'a noté.
lance_service() {
    : >"$2"
    "$python_systeme" "$racine/tests/e2e/$1" "$2" "$3" &
    services+=($!)
    attends 10 grep -q '^prêt$' "$2" || echec "$1 n'a pas démarré"
}

# L'inactivité du serveur X, en millisecondes (tests/e2e/inactivite.py).
inactivite() {
    "$python_systeme" "$racine/tests/e2e/inactivite.py"
}

inactif_depuis_plus_de() {
    (($(inactivite) > $1))
}

lance() {
    QT_QPA_PLATFORM=xcb "$programme" "$@" >"$travail/programme.log" 2>&1 &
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

# La place d'une fenêtre, en LARGEURxHAUTEUR+X+Y.
geometrie() {
    local X Y WIDTH HEIGHT
    eval "$(xdotool getwindowgeometry --shell "$1" 2>/dev/null | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
    echo "${WIDTH:-}x${HEIGHT:-}+${X:-}+${Y:-}"
}

# Où une fenêtre de cette taille (en pixels du bureau) est centrée sur l'écran, en pixels
# du serveur X.
centree() {
    local l=$((1024 - $1)) h=$((768 - $2))
    echo "$(($1 * echelle))x$(($2 * echelle))+$((l / 2 * echelle))+$((h / 2 * echelle))"
}

# Un rectangle LARGEURxHAUTEUR+X+Y du bureau en pixels du serveur X.
a_l_echelle() {
    local l h x y
    IFS='x+' read -r l h x y <<<"$1"
    echo "$((l * echelle))x$((h * echelle))+$((x * echelle))+$((y * echelle))"
}

# Sans gestionnaire de fenêtres, la géométrie est celle que le client a demandée.
verifie_geometrie() {
    local vue attendue
    vue=$(geometrie "$1")
    attendue=$(centree "$2" "$3")
    [[ $vue == "$attendue" ]] || echec "fenêtre $1 en $vue, attendue en $attendue"
}

# Un clic en coordonnées de la boîte, au centre du contrôle.
clique() {
    xdotool mousemove --window "$boite" $(($1 * echelle)) $(($2 * echelle)) click 1
}

capture() {
    import -window "$1" "$2"
}

# Le rapport signal sur bruit de crête d'une capture à l'attendue, en dB (« inf » pour deux
# images égales, 0 s'il y a erreur).
psnr() {
    local sortie
    sortie=$(compare -metric PSNR "$1" "$2" null: 2>&1) || true
    [[ $sortie =~ ^([0-9.]+|inf)$ ]] && echo "${BASH_REMATCH[1]}" || echo 0
}

# La fenêtre montre-t-elle l'attendue, de sa taille, à ce seuil en dB au moins ?
reduite_proche() {
    capture "$libgr" "$travail/vue.png" 2>/dev/null || return 1
    [[ $(identify -format '%wx%h' "$travail/vue.png") == "$(identify -format '%wx%h' "$1")" ]] ||
        return 1
    awk -v p="$(psnr "$travail/vue.png" "$1")" -v s="$2" 'BEGIN { exit !(p == "inf" || p >= s) }'
}

# La fenêtre d'affichage montre-t-elle exactement cette image ? La capture reste dans
# vue.png, pour dire l'écart quand l'attente échoue.
libgr_montre() {
    capture "$libgr" "$travail/vue.png" 2>/dev/null && identiques "$travail/vue.png" "$1"
}

# Le nombre de pixels qui diffèrent entre deux images (toute la taille s'il y a erreur).
ecarts() {
    local n
    n=$(compare -metric AE "$1" "$2" null: 2>&1) || true
    [[ $n =~ ^[0-9]+$ ]] && echo "$n" || echo 999999999
}

identiques() {
    (($(ecarts "$1" "$2") == 0))
}

boite_ou_fin() {
    trouve "$titre_boite" || termine
}

boite_attendue() {
    if ! attends 20 boite_ou_fin || termine; then
        echec "la boîte « $titre_boite » n'est pas apparue"
    fi
    boite=$(fenetre "$titre_boite")
    # Un gestionnaire la place où il veut : sa taille seule est à nous.
    if [[ -n $gestionnaire ]]; then
        local g
        g=$(geometrie "$boite")
        [[ ${g%%+*} == "$((252 * echelle))x$((268 * echelle))" ]] || echec "la boîte en $g"
    else
        verifie_geometrie "$boite" 252 268
    fi
}

termine() {
    kill -0 "$pid" 2>/dev/null && return 1
    return 0
}

# Le programme finit dans les $1 secondes, avec le statut 0 ; $2 dit après quoi.
fin_attendue() {
    attends "$1" termine || echec "le programme tourne encore $1 s $2"
    local statut=0
    wait "$pid" || statut=$?
    pid=
    ((statut == 0)) || echec "le programme a fini avec le statut $statut $2"
}

quitte() {
    clique $((81 + 45)) $((233 + 13))
    fin_attendue 10 "après « Quitter »"
}

# « Quitter » : le programme a fini dans la seconde, avec le statut 0.
quitte_vite() {
    local debut duree
    debut=$(maintenant)
    clique $((81 + 45)) $((233 + 13))
    fin_attendue 5 "après « Quitter »"
    duree=$(($(maintenant) - debut))
    ((duree <= 1000)) || echec "le programme n'a fini que $duree ms après « Quitter »"
    echo "  « Quitter » : le programme a fini en $duree ms"
}

lance_spectacle() {
    clique $((81 + 45)) $((157 + 13))
    attends 10 absente "$titre_boite" || echec "la boîte est restée visible après « Lancer »"
    attends 10 trouve LibGr || echec "la fenêtre d'affichage n'est pas apparue"
    libgr=$(fenetre LibGr)
}

# Échap (ou la fin du spectacle) ramène la boîte et cache la fenêtre d'affichage.
boite_revenue() {
    attends 10 trouve "$titre_boite" || echec "la boîte n'est pas revenue $1"
    absente LibGr || echec "la fenêtre d'affichage est restée visible $1"
    boite=$(fenetre "$titre_boite")
}

# La case est dans le cadre des paramètres (16, 8), son indicateur à sa gauche : on
# compare l'indicateur à ce qu'il était avant le clic.
case_indicateur="18x17+$((16 + 49))+$((8 + 104))"

# Un morceau de la boîte, en coordonnées de la boîte.
morceau() {
    capture "$boite" "$travail/boite.png" &&
        convert "$travail/boite.png" -crop "$(a_l_echelle "$1")" +repage "$2"
}

case_changee() {
    morceau "$case_indicateur" "$travail/apres.png" &&
        ! identiques "$travail/avant.png" "$travail/apres.png"
}

# Un clic sur « Machine rapide ». Le programme traite ses événements dans l'ordre : quand
# la case a changé d'aspect, tout ce qui a été tapé avant est traité et peint.
bascule_machine_rapide() {
    morceau "$case_indicateur" "$travail/avant.png"
    clique $((16 + 49 + 58)) $((8 + 104 + 8))
    attends 5 case_changee || echec "la case « Machine rapide » n'a pas changé d'aspect"
}

coche_machine_rapide() {
    bascule_machine_rapide
    echo "  « Machine rapide » est cochée"
}

# Tape une valeur dans la boîte numérique dont le texte est en (x, y) : tout
# sélectionner, taper, puis Tab, qui ramène la valeur dans ses bornes.
tape_valeur() {
    clique "$1" "$2"
    xdotool key ctrl+a
    xdotool type "$3"
    xdotool key Tab
}

# Une touche dans la boîte numérique dont le texte est en (x, y), puis Tab.
touche_valeur() {
    clique "$1" "$2"
    xdotool key "$3" Tab
}

# Ce que le guetteur a noté (« instant empreinte » à chaque changement de l'écran) : la
# durée de chaque vue restée plus de $2 ms, une par ligne, en ordre croissant. La première
# et la dernière vue, coupées par le guet, ne comptent pas.
vues_tenues() {
    awk -v seuil="$2" 'NR > 1 { d = $1 - t; if (NR > 2 && d > seuil) print d } { t = $1 }' "$1" |
        sort -n
}

# La médiane d'une colonne de nombres triés.
mediane() {
    awk '{ v[NR] = $1 } END { printf "%.0f\n", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }' "$1"
}

# Chaque essai a son bus de session, dès qu'il a ses outils.
demarre_bus
