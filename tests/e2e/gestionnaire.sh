#!/usr/bin/env bash
# Essai de bout en bout sous un vrai gestionnaire de fenêtres (openbox) : Alt+F4 pendant
# le diaporama le finit comme Échap, le programme continue ; Alt+F4 sur la boîte de
# réglages finit le programme, comme « Quitter ». Puis --photos : la fenêtre d'affichage en
# plein écran pour le gestionnaire aussi, Droite qui change d'image, Alt+F4 qui arrête.
# Utilisation : gestionnaire.sh PIVORELLE PIVORELLE-EXEMPLES
set -euo pipefail

programme=$(realpath "$1")
fabrique_exemples=$(realpath "$2")
# shellcheck source=tests/e2e/outils.sh
source "$(dirname "$0")/outils.sh"

a_le_clavier() {
    [[ $(xdotool getwindowfocus 2>/dev/null) == "$1" ]]
}

demarre_serveur
demarre_gestionnaire

"$fabrique_exemples" "$travail/exemples"
mkdir "$travail/une"
cp "$travail/exemples/paysage.bmp" "$travail/une/"
lance "$travail/une"
attends 20 trouve "$titre_boite" || echec "la boîte « $titre_boite » n'est pas apparue"
boite=$(fenetre "$titre_boite")

echo "Alt+F4 pendant le diaporama"
attends 10 a_le_clavier "$boite" || echec "la boîte n'a pas le clavier"
lance_spectacle
attends 10 a_le_clavier "$libgr" || echec "la fenêtre d'affichage n'a pas le clavier"
xdotool key alt+F4
boite_revenue "après Alt+F4"
termine && echec "le programme a fini après Alt+F4 sur la fenêtre d'affichage"
echo "  la boîte est revenue, le programme tourne"

echo "Un second diaporama, fini par Échap"
attends 10 a_le_clavier "$boite" || echec "la boîte revenue n'a pas le clavier"
lance_spectacle
attends 10 a_le_clavier "$libgr" || echec "la fenêtre d'affichage n'a pas le clavier"
xdotool key Escape
boite_revenue "après Échap"
echo "  Échap a ramené la boîte"

echo "Alt+F4 sur la boîte de réglages"
attends 10 a_le_clavier "$boite" || echec "la boîte n'a pas le clavier"
xdotool key alt+F4
fin_attendue 10 "après Alt+F4 sur la boîte"
echo "  le programme a fini, statut 0"

echo "--photos sous le gestionnaire"
mkdir "$travail/deux"
cp "$travail/exemples/paysage.bmp" "$travail/deux/"
convert -size 300x500 gradient:red-blue -depth 8 "$travail/deux/degrade.png"
lance --photos "$travail/deux"
attends 20 trouve "$titre_boite" || echec "la boîte « $titre_boite » n'est pas apparue"
boite=$(fenetre "$titre_boite")
attends 10 a_le_clavier "$boite" || echec "la boîte n'a pas le clavier"
lance_spectacle
attends 10 a_le_clavier "$libgr" || echec "la fenêtre d'affichage n'a pas le clavier"
xprop -id "$libgr" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN ||
    echec "la fenêtre d'affichage n'est pas en plein écran : $(xprop -id "$libgr" _NET_WM_STATE)"
[[ $(geometrie "$libgr") == "$(a_l_echelle 1024x768+0+0)" ]] ||
    echec "la fenêtre d'affichage en $(geometrie "$libgr"), pas sur tout l'écran"
# L'effet fini, deux captures de suite sont pareilles.
image_finie() {
    capture "$libgr" "$travail/avant.png" 2>/dev/null && sleep 0.3 &&
        capture "$libgr" "$travail/apres.png" 2>/dev/null &&
        identiques "$travail/avant.png" "$travail/apres.png"
}
attends 10 image_finie || echec "l'image ne finit pas de paraître"
xdotool key space Right
change_d_image() {
    capture "$libgr" "$travail/apres.png" 2>/dev/null &&
        ! identiques "$travail/avant.png" "$travail/apres.png"
}
attends 5 change_d_image || echec "Droite n'a pas changé d'image"
echo "  plein écran pour openbox ; en pause, Droite change d'image"
xdotool key alt+F4
boite_revenue "après Alt+F4"
echo "  Alt+F4 a ramené la boîte"
quitte

echo "Tout va bien."
