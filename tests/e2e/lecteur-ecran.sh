#!/usr/bin/env bash
# Essai de bout en bout des lecteurs d'écran : le vrai programme dans Xvfb, sur un bus de
# session à nous (bus.sh) avec son bus d'accessibilité (at-spi2-core), lu par
# AT-SPI comme le lit un lecteur d'écran (tests/e2e/lecteur.py) : chaque contrôle de la boîte
# de réglages et de la boîte « A propos » a son rôle, son nom et sa description (le cadre de
# « A propos » aussi), en français puis en anglais, les boîtes numériques sont nommées et
# étiquetées par leur légende ; « A propos... » et « Ok » se pressent par leurs actions.
# Pendant le diaporama, sa fenêtre porte le nom du fichier de chaque image, sans son dossier,
# en texte simple.
# Utilisation : lecteur-ecran.sh PIVORELLE PIVORELLE-EXEMPLES
set -euo pipefail

programme=$(realpath "$1")
fabrique_exemples=$(realpath "$2")
ici=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/e2e/outils.sh
source "$ici/outils.sh"

# Le Python du système, celui de python3-pyatspi.
python=/usr/bin/python3
bus_accessibilite
# Le bus d'accessibilité et ses réglages restent dans notre dossier.
export HOME=$travail/maison
mkdir -p "$HOME"

demarre_serveur
"$python" "$ici/lecteur.py" active || echec "le bus d'accessibilité ne répond pas"
"$fabrique_exemples" "$travail/exemples"
# Les deux boîtes dans chaque langue : la locale du programme, celle des tables de lecteur.py.
for ligne in "C.UTF-8 fr" "en_US.UTF-8 en"; do
    read -r locale langue <<<"$ligne"
    LC_ALL='' LC_MESSAGES='' LANG=$locale lance "$travail/exemples"
    boite_attendue
    echo "La boîte de réglages, sous LANG=$locale"
    "$python" "$ici/lecteur.py" boite "$langue" || echec "la boîte de réglages lue par AT-SPI"
    echo "La boîte « A propos », sous LANG=$locale"
    "$python" "$ici/lecteur.py" apropos "$langue" || echec "la boîte « A propos » lue par AT-SPI"
    quitte
done

echo "La fenêtre du diaporama, nommée par son image"
mkdir -p "$travail/deux/sous"
cp "$travail/exemples/paysage.bmp" "$travail/deux/sous/"
# Un nom de fichier qui se lirait comme du texte riche.
cp "$travail/exemples/Soir.Bmp" "$travail/deux/<b>Soir &amp; nuit.bmp"
lance --shuffle "$travail/deux"
boite_attendue
"$python" "$ici/lecteur.py" lance || echec "« Lancer » par AT-SPI"
"$python" "$ici/lecteur.py" image paysage.bmp "<b>Soir &amp; nuit.bmp" ||
    echec "la fenêtre du diaporama lue par AT-SPI"
xdotool key Escape
attends 10 trouve "$titre_boite" || echec "la boîte n'est pas revenue après Échap"
quitte
echo "Tout va bien."
