#!/usr/bin/env bash
# Essai de bout en bout sur deux écrans : un seul serveur X (Xvfb, 2304 × 768) partagé en
# deux moniteurs RandR, G (1280 × 768 en 0, 0, le principal) et D (1024 × 768 en 1280, 0),
# que Qt voit comme deux écrans. Sans option, tout reste sur le principal ; --screen 2 met
# la boîte et l'image sur D, et l'image reprend sa place quand D change de taille ;
# --screen 3 est refusé ; sous openbox, --screen 2 --fullscreen couvre D seul.
# Utilisation : ecrans.sh PIVORELLE
set -euo pipefail

programme=$(realpath "$1")
# shellcheck source=tests/e2e/outils.sh
source "$(dirname "$0")/outils.sh"

exige xrandr openbox
((echelle == 1)) || {
    echo "cet essai parle en pixels du serveur : sans QT_SCALE_FACTOR"
    exit 77
}

ecran_l=2304
ecran_h=768
demarre_serveur

# Le moniteur D, à cette taille, à droite de G.
moniteur_d() {
    xrandr --delmonitor D >/dev/null 2>&1 || true
    xrandr --setmonitor D "$1/270x$2/200+1280+0" none
}
# G prend la sortie du serveur (sinon elle reste un troisième moniteur, sur les deux).
xrandr --setmonitor '*G' 1280/340x768/190+0+0 screen >/dev/null
moniteur_d 1024 768
xrandr --listmonitors
[[ $(xrandr --listmonitors | head -n 1) == "Monitors: 2" ]] || echec "pas deux moniteurs"

mkdir "$travail/une"
convert -size 300x200 gradient:red-blue BMP3:"$travail/une/degrade.bmp"

# La fenêtre de ce titre est-elle à cette place (LARGEURxHAUTEUR+X+Y) ?
placee() {
    [[ $(geometrie "$(fenetre "$1")") == "$2" ]]
}

attends_place() {
    attends 10 placee "$1" "$2" ||
        echec "« $1 » en $(geometrie "$(fenetre "$1")"), attendue en $2 ($3)"
    echo "  « $1 » en $2 ($3)"
}

demarre_sur() {
    lance "$@" "$travail/une"
    if ! attends 20 boite_ou_fin || termine; then
        echec "la boîte n'est pas apparue"
    fi
    boite=$(fenetre "$titre_boite")
}

echo "Sans option : l'écran principal"
demarre_sur
attends_place "$titre_boite" 252x268+514+250 "centrée sur G"
lance_spectacle
attends_place LibGr 300x200+490+284 "centrée sur G"
attends 20 libgr_montre "$travail/une/degrade.bmp" || echec "l'image n'est pas montrée"
xdotool key --window "$libgr" Escape
boite_revenue "après Échap"
quitte

echo "--screen 2 : la boîte et l'image sur D"
# --keys et Espace : la pause garde l'image, qu'aucune suivante ne viendrait replacer.
demarre_sur --screen 2 --keys
attends_place "$titre_boite" 252x268+1666+250 "centrée sur D"
lance_spectacle
attends_place LibGr 300x200+1642+284 "centrée sur D"
xdotool key --window "$libgr" space
echo "D passe en 800 × 600 pendant l'image"
moniteur_d 800 600
attends_place LibGr 300x200+1530+200 "recentrée sur D"
moniteur_d 1024 768
attends_place LibGr 300x200+1642+284 "recentrée sur D revenu"
xdotool key --window "$libgr" Escape
boite_revenue "après Échap"
quitte

echo "--screen 2 --fit : réduite à la taille de D, pas de G"
mkdir "$travail/grande"
convert -size 2000x1000 gradient:yellow-purple BMP3:"$travail/grande/large.bmp"
lance --screen 2 --fit "$travail/grande"
if ! attends 20 boite_ou_fin || termine; then
    echec "la boîte n'est pas apparue"
fi
boite=$(fenetre "$titre_boite")
lance_spectacle
# 2000 × 1000 dans 1024 × 768 : 1024 × 512 (dans G, ce serait 1280 × 640).
attends_place LibGr 1024x512+1280+128 "réduite pour D"
# Un effet sur 1024 colonnes peut durer : la place suffit, le programme est arrêté.
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=

echo "--screen 2 --choose : le sélecteur au centre de D, le pointeur sur G"
xdotool mousemove 100 100
lance --screen 2 --choose
attends 20 trouve "Choisir le dossier des images" || echec "le sélecteur n'est pas apparu"
IFS='x+' read -r l h x y <<<"$(geometrie "$(fenetre "Choisir le dossier des images")")"
((x == 1280 + (1024 - l) / 2 && y == (768 - h) / 2)) ||
    echec "le sélecteur en ${l}x$h+$x+$y, pas au centre de D"
echo "  le sélecteur en ${l}x$h+$x+$y, au centre de D"
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=

echo "--screen 3 : il n'y en a que deux"
statut=0
QT_QPA_PLATFORM=xcb "$programme" --screen 3 "$travail/une" >"$travail/programme.log" 2>&1 ||
    statut=$?
((statut == 2)) || echec "--screen 3 a fini avec le statut $statut"
attendu=$'pivorelle : l\'écran 3 n\'existe pas : il n\'y en a que 2\nEssayez « pivorelle --help ».'
[[ $(cat "$travail/programme.log") == "$attendu" ]] ||
    echec "--screen 3 a dit : $(cat "$travail/programme.log")"
echo "  statut 2 : $(head -n 1 "$travail/programme.log")"

echo "--screen 2 --fullscreen sous openbox"
demarre_gestionnaire
import -window root "$travail/bureau.png"
demarre_sur --screen 2 --fullscreen --keys
lance_spectacle
attends_place LibGr 1024x768+1280+0 "D entier"
xdotool key --window "$libgr" space
xprop -id "$libgr" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN ||
    echec "pas en plein écran pour openbox : $(xprop -id "$libgr" _NET_WM_STATE)"

# D en noir avec l'image au centre ; G tel qu'avant le diaporama.
ecrans_montrent() {
    import -window root "$travail/racine.png" 2>/dev/null &&
        convert "$travail/racine.png" -crop "$1+1280+0" +repage "$travail/d.png" &&
        convert "$travail/racine.png" -crop 1280x768+0+0 +repage "$travail/g.png" &&
        convert "$travail/bureau.png" -crop 1280x768+0+0 +repage "$travail/g-avant.png" &&
        convert -size "$1" xc:black "$travail/une/degrade.bmp" -geometry "$2" -composite \
            "$travail/d-attendu.png" &&
        identiques "$travail/d.png" "$travail/d-attendu.png" &&
        identiques "$travail/g.png" "$travail/g-avant.png"
}
attends 10 ecrans_montrent 1024x768 +362+284 ||
    echec "D n'est pas l'image sur le noir, ou G a changé" \
        "($(ecarts "$travail/d.png" "$travail/d-attendu.png") et" \
        "$(ecarts "$travail/g.png" "$travail/g-avant.png") pixels diffèrent)"
echo "  capture : D noir, l'image en +362+284 de D ; G inchangé"
documente "$travail/racine.png" ecrans-plein-ecran.png
echo "D passe en 800 × 600 pendant l'image"
moniteur_d 800 600
attends_place LibGr 800x600+1280+0 "D entier"
attends 10 ecrans_montrent 800x600 +250+200 ||
    echec "D réduit ne montre pas l'image recentrée" \
        "($(ecarts "$travail/d.png" "$travail/d-attendu.png") pixels diffèrent)"
echo "  capture : l'image recentrée en +250+200 de D"
xdotool key --window "$libgr" Escape
boite_revenue "après Échap"
quitte
echo "RÉUSSI"
