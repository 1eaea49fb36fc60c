#!/usr/bin/env bash
# Essai de bout en bout de --order, sous openbox : --order name montre les images d'un dossier dans
# l'ordre naturel de leurs noms (« 2 » avant « 10 »), --order date des photos dans l'ordre
# de leurs dates de prise de vue (EXIF, sinon l'heure du fichier), qui n'est ni celui des
# noms ni celui des heures des fichiers ; après la dernière, la première revient.
# Utilisation : ordre.sh PIVORELLE
set -euo pipefail

programme=$(realpath "$1")
# shellcheck source=tests/e2e/outils.sh
source "$(dirname "$0")/outils.sh"

montree() {
    [[ $(taille_montree) =~ ^[0-9]+x[0-9]+$ ]]
}

# Les tailles montrées, l'une après l'autre, jusqu'à n.
suite() {
    local n=$1 vues t
    attends 10 montree || echec "aucune image montrée"
    t=$(taille_montree)
    vues=$t
    for ((i = 1; i < n; ++i)); do
        attends 15 change_de "$t" || echec "l'image $t est restée (vues : $vues)"
        t=$(taille_montree)
        vues="$vues $t"
    done
    echo "$vues"
}

verifie_suite() {
    local attendue=$1 vues
    shift
    lance "$@"
    boite_attendue
    lance_spectacle
    vues=$(suite "$(wc -w <<<"$attendue")")
    [[ $vues == "$attendue" ]] || echec "montrées : $vues ; attendues : $attendue"
    echo "  $vues"
    xdotool key --window "$(fenetre LibGr)" Escape
    boite_revenue "après Échap"
    quitte
}

par_nom() {
    echo "--order name"
    mkdir -p "$travail/noms/sous 2"
    convert -size 200x150 xc:tomato BMP3:"$travail/noms/img 10.bmp"
    convert -size 320x240 xc:gold BMP3:"$travail/noms/img 2.bmp"
    convert -size 400x100 xc:steelblue BMP3:"$travail/noms/img 1.bmp"
    convert -size 250x250 xc:orchid BMP3:"$travail/noms/sous 2/a.bmp"
    verifie_suite "400x100 320x240 200x150 250x250 400x100" --order name "$travail/noms"
}

# Trois JPEG : c.jpg pris en 2001, a.jpg en 2005, b.jpg sans EXIF, modifié en 2003 ; les
# heures des fichiers de c et a vont à rebours de leurs dates de prise de vue.
par_date() {
    echo "--order date"
    mkdir "$travail/dates"
    convert -size 200x150 xc:tomato -strip "$travail/dates/a.jpg"
    convert -size 320x240 xc:gold -strip "$travail/dates/b.jpg"
    convert -size 400x100 xc:steelblue -strip "$travail/dates/c.jpg"
    python3 - "$racine/tests/fixtures/fabrique-dates.py" "$travail/dates" <<'PY'
import importlib.util, sys
chargeur = importlib.util.spec_from_file_location("fabrique", sys.argv[1])
f = importlib.util.module_from_spec(chargeur)
chargeur.loader.exec_module(f)
for nom, date in (("a.jpg", "2005:01:01 12:00:00"), ("c.jpg", "2001:01:01 12:00:00")):
    chemin = sys.argv[2] + "/" + nom
    jpeg = open(chemin, "rb").read()
    open(chemin, "wb").write(f.jpeg_avec(jpeg, (b"\xe1", b"Exif\0\0" + f.exif(date))))
PY
    touch -d 2000-01-01 "$travail/dates/a.jpg"
    touch -d 2003-01-01 "$travail/dates/b.jpg"
    touch -d 2010-01-01 "$travail/dates/c.jpg"
    verifie_suite "400x100 320x240 200x150 400x100" --all-formats --order date "$travail/dates"
}

demarre_serveur
demarre_gestionnaire
par_nom
par_date
echo "Tout va bien."
