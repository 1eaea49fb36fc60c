#!/usr/bin/env bash
# Essai de bout en bout sous un vrai gestionnaire de fenêtres (openbox) : Alt+F4 pendant
# le diaporama le finit comme Échap, le programme continue ; Alt+F4 sur la boîte de
# réglages finit le programme, comme « Quitter ».
# Utilisation : gestionnaire.sh PIVORELLE PIVORELLE-EXEMPLES
set -euo pipefail

programme=$(realpath "$1")
fabrique_exemples=$(realpath "$2")
# shellcheck source=tests/e2e/outils.sh
source "$(dirname "$0")/outils.sh"

command -v openbox >/dev/null || {
    echo "openbox manque (bash scripts/installe-dependances.sh) : essai ignoré"
    exit 77
}

a_le_clavier() {
    [[ $(xdotool getwindowfocus 2>/dev/null) == "$1" ]]
}

gestionnaire_pret() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

demarre_serveur
openbox --sm-disable >"$travail/openbox.log" 2>&1 &
gestionnaire=$!
attends 10 gestionnaire_pret || echec "openbox n'a pas démarré : $(cat "$travail/openbox.log")"
echo "openbox tourne"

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
attends 10 termine || echec "le programme tourne encore après Alt+F4 sur la boîte"
statut=0
wait "$pid" || statut=$?
pid=
((statut == 0)) || echec "le programme a fini avec le statut $statut"
echo "  le programme a fini, statut 0"
kill "$gestionnaire" 2>/dev/null || true
echo "Tout va bien."
