#!/usr/bin/env bash
# Essai de bout en bout de la première image lente : la fenêtre d'affichage paraît vide dès
# que la lecture de la première image se fait attendre, et Échap, un clic ou « Quitter » y
# valent. Les lectures du fichier sont ralenties par une bibliothèque chargée dans le
# programme (LD_PRELOAD) : lente mais interrompue à la lecture suivante (200 ms chacune), ou
# bloquée 30 s dans un seul appel, que rien n'interrompt ; le programme finit quand même.
# Sous openbox enfin, Alt+F4 sur la fenêtre vide ramène la boîte.
# Utilisation : premiere-lente.sh PIVORELLE LECTURE-LENTE.SO
set -euo pipefail

programme=$(realpath "$1")
lenteur=$(realpath "$2")
# shellcheck source=tests/e2e/outils.sh
source "$(dirname "$0")/outils.sh"

# La fenêtre est-elle toute de cette couleur ?
unie() {
    capture "$libgr" "$travail/vue.png" 2>/dev/null || return 1
    convert -size "$(identify -format '%wx%h' "$travail/vue.png")" "xc:$1" "$travail/unie.png" &&
        identiques "$travail/vue.png" "$travail/unie.png"
}

# Lancer, puis la fenêtre vide dans la seconde.
lance_premiere_lente() {
    local debut
    debut=$(maintenant)
    lance_spectacle
    apparue=$(($(maintenant) - debut))
    ((apparue <= 1000)) || echec "la fenêtre d'affichage n'a paru qu'après $apparue ms"
    attends 2 unie "$1" || echec "la fenêtre d'affichage n'est pas vide, de couleur $1"
    # Une seconde après Lancer, la première image n'est toujours pas là.
    sleep "$(awk -v d="$debut" -v m="$(maintenant)" 'BEGIN { r = (d + 1000 - m) / 1000; print (r > 0 ? r : 0) }')"
    unie "$1" || echec "l'image est venue : la lecture n'a pas été lente"
}

# Arrêter par cette commande (xdotool), la boîte revenue dans la demi-seconde.
arrete() {
    local debut duree
    debut=$(maintenant)
    "$@"
    boite_revenue "après « $* »"
    duree=$(($(maintenant) - debut))
    ((duree <= 500)) || echec "la boîte n'est revenue que $duree ms après « $* »"
    echo "  « $* » : la boîte revenue en $duree ms"
}

demarre_serveur
mkdir "$travail/photos"
convert -seed 4 -size 1600x1200 plasma:fractal -attenuate 0.3 +noise Gaussian -quality 95 \
    "$travail/photos/photo-lente.jpg"

echo "Lecture lente, interrompue à la lecture suivante (--all-formats)"
LD_PRELOAD=$lenteur LECTURE_LENTE_MS=200 lance --all-formats "$travail/photos"
boite_attendue
lance_premiere_lente "$fond"
verifie_geometrie "$libgr" 431 277
echo "  fenêtre vide en $apparue ms, centrée, de la couleur de la fenêtre"
arrete xdotool key Escape
lance_premiere_lente "$fond"
arrete xdotool mousemove --window "$libgr" 20 20 click 1
quitte_vite

echo "Lecture bloquée 30 s dans un seul appel (--photos)"
LD_PRELOAD=$lenteur LECTURE_LENTE_MS=30000 lance --photos "$travail/photos"
boite_attendue
lance_premiere_lente black
[[ $(geometrie "$libgr") == "$(a_l_echelle 1024x768+0+0)" ]] ||
    echec "fenêtre d'affichage en $(geometrie "$libgr"), pas sur tout l'écran"
echo "  tout l'écran en noir en $apparue ms"
arrete xdotool key Escape
# Un nouveau diaporama pendant que la lecture d'avant est bloquée : sa fenêtre, son Échap.
lance_premiere_lente black
arrete xdotool key Escape
quitte_vite

# Alt+F4 demande un gestionnaire de fenêtres : openbox, s'il est là.
command -v openbox >/dev/null || {
    echo "openbox manque : Alt+F4 n'est pas essayé. Tout le reste va bien."
    exit 0
}
a_le_clavier() {
    [[ $(xdotool getwindowfocus 2>/dev/null) == "$libgr" ]]
}
echo "Alt+F4 sur la fenêtre vide, sous openbox"
demarre_gestionnaire
LD_PRELOAD=$lenteur LECTURE_LENTE_MS=30000 lance --all-formats "$travail/photos"
attends 20 trouve "$titre_boite" || echec "la boîte « $titre_boite » n'est pas apparue"
boite=$(fenetre "$titre_boite")
lance_premiere_lente "$fond"
attends 5 a_le_clavier || echec "la fenêtre vide n'a pas le clavier"
arrete xdotool key alt+F4
termine && echec "le programme a fini après Alt+F4 sur la fenêtre vide"
quitte_vite
echo "Tout va bien."
