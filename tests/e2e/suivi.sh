#!/usr/bin/env bash
# Essai de bout en bout de --watch, sous openbox : pendant le diaporama (--order name), une image copiée
# dans le dossier paraît à son tour, une image effacée le quitte sans aucun message.
# Utilisation : suivi.sh PIVORELLE
set -euo pipefail

programme=$(realpath "$1")
# shellcheck source=tests/e2e/outils.sh
source "$(dirname "$0")/outils.sh"

montre() {
    [[ $(taille_montree) == "$1" ]]
}

mkdir -p "$travail/suivi/sous"
convert -size 200x150 xc:tomato BMP3:"$travail/suivi/a.bmp"
convert -size 320x240 xc:gold BMP3:"$travail/suivi/b.bmp"
convert -size 400x100 xc:steelblue BMP3:"$travail/c-a-venir.bmp"
convert -size 250x250 xc:orchid BMP3:"$travail/d-a-venir.bmp"

demarre_serveur
demarre_gestionnaire
echo "--watch --order name"
lance --watch --order name "$travail/suivi"
boite_attendue
lance_spectacle
attends 15 montre 200x150 || echec "a.bmp n'est pas montrée"
# Copiée sous un autre nom puis renommée, comme le ferait un programme soigneux ; l'autre
# dans un sous-dossier, copiée droit.
cp "$travail/c-a-venir.bmp" "$travail/suivi/.c.tmp"
mv "$travail/suivi/.c.tmp" "$travail/suivi/c.bmp"
cp "$travail/d-a-venir.bmp" "$travail/suivi/sous/d.bmp"
attends 30 montre 400x100 || echec "c.bmp, copiée pendant le diaporama, n'est jamais montrée"
echo "  c.bmp copiée pendant le diaporama : montrée"
attends 30 montre 250x250 || echec "sous/d.bmp, copiée pendant le diaporama, n'est jamais montrée"
echo "  sous/d.bmp copiée dans un sous-dossier : montrée"
attends 30 montre 200x150 || echec "a.bmp n'est pas revenue"
rm "$travail/suivi/b.bmp"
# Deux tours sans b : a, c, d, a, c, d.
for t in 1 2; do
    for taille in 400x100 250x250 200x150; do
        attends 30 montre "$taille" || echec "$taille attendue au tour $t (montrée : $(taille_montree))"
        if montre 320x240; then echec "b.bmp, effacée, est encore montrée"; fi
    done
done
echo "  b.bmp effacée : plus montrée, deux tours"
rm -r "$travail/suivi/sous"
attends 30 montre 200x150 || echec "a.bmp n'est pas revenue"
for t in 1 2; do
    for taille in 400x100 200x150; do
        attends 30 montre "$taille" || echec "$taille attendue au tour $t (montrée : $(taille_montree))"
        if montre 250x250; then echec "sous/d.bmp, partie avec son dossier, est encore montrée"; fi
    done
done
echo "  le sous-dossier effacé : ses images ne sont plus montrées"
[[ -n $(fenetre "$titre_boite") ]] && echec "la boîte est revenue"
[[ -s $travail/programme.log ]] && echec "le programme a parlé : $(cat "$travail/programme.log")"
echo "  aucun message"
xdotool key --window "$(fenetre LibGr)" Escape
boite_revenue "après Échap"
quitte
echo "Tout va bien."
