#!/usr/bin/env bash
# Essai de bout en bout du cadre photo qui attend au lieu de finir (--photos --start --watch),
# sous openbox. Un dossier vide : l'écran noir, une ligne sur la sortie d'erreur, aucune boîte ;
# la première photo copiée est montrée. Une photo copiée pendant le diaporama est montrée la
# suivante, puis prend sa place dans l'ordre. Le dossier effacé : l'écran redevient noir, rien
# de parti ne revient ; refait, ses nouvelles photos sont montrées. Un dossier qui n'existe pas
# encore est attendu de même. Échap finit, statut 0 ; jamais une autre fenêtre que celle du
# diaporama.
# Utilisation : attente.sh PIVORELLE
set -euo pipefail

programme=$(realpath "$1")
# shellcheck source=tests/e2e/outils.sh
source "$(dirname "$0")/outils.sh"

rouge="255 0 0" vert="0 255 0" bleu="0 0 255" jaune="255 255 0" violet="128 0 128"
orange="255 165 0"

# Une photo de cette couleur, faite hors du dossier puis copiée dedans.
photo() {
    convert -size 320x240 "xc:$1" "PNG24:$travail/fabrique.png"
    cp "$travail/fabrique.png" "$2"
}

montre() {
    [[ $(couleur_du_centre) == "$1" ]]
}

# La sortie du programme a tant de lignes, toutes celle-ci.
seule_ligne() {
    [[ $(grep -c . "$travail/programme.log") == "$1" && $(sort -u "$travail/programme.log") == "$2" ]]
}

# Les couleurs montrées depuis l'instant $1, en une ligne.
suite_depuis() {
    couleurs_depuis "$1" | tr '\n' ',' | sed 's/,$//'
}

a_montre() {
    (($(couleurs_depuis "$1" | wc -l) >= $2))
}

cadre_lance() {
    lance --photos --start --watch --order name --effects 1 --duration 3 "$1"
    attends 10 trouve LibGr || echec "la fenêtre du diaporama n'est pas apparue"
    libgrs+=("$(fenetre LibGr)")
}

fin_par_echap() {
    xdotool key --window "$(fenetre LibGr)" Escape
    fin_attendue 10 "après Échap"
}

demarre_serveur
demarre_gestionnaire
guette_couleurs 85
guette_clients
libgrs=()

echo "--photos --start --watch sur un dossier vide"
mkdir "$travail/cadre"
cadre_lance "$travail/cadre"
attends 5 montre "0 0 0" || echec "l'écran n'est pas noir (le centre : $(couleur_du_centre))"
attente="pivorelle : Aucune image n'a été trouvée ! Le diaporama attend qu'il en arrive dans $travail/cadre."
attends 5 seule_ligne 1 "$attente" || echec "la ligne de l'attente manque"
photo red "$travail/cadre/a.png"
attends 15 montre "$rouge" || echec "la photo copiée n'est pas montrée"
echo "  l'écran noir, une ligne ; la photo copiée est montrée"

echo "une photo copiée pendant le diaporama est la suivante"
photo lime "$travail/cadre/b.png"
photo blue "$travail/cadre/c.png"
t=$(maintenant)
attends 30 a_montre "$t" 3 || echec "b et c ne sont pas montrées : $(suite_depuis "$t")"
attends 15 montre "$rouge" || echec "a n'est pas revenue"
t=$(maintenant)
photo yellow "$travail/cadre/z.png"
attends 30 a_montre "$t" 6 || echec "la suite s'arrête : $(suite_depuis "$t")"
suite=$(couleurs_depuis "$t" | head -n 6 | tr '\n' ',')
[[ $suite == "$rouge,$jaune,$vert,$bleu,$jaune,$rouge," ]] ||
    echec "la neuve n'est pas montrée d'abord, puis à sa place : $suite"
echo "  a, puis z (la neuve), b, c, z à sa place, a"

echo "le dossier effacé, puis refait"
rm -r "$travail/cadre"
attends 10 montre "0 0 0" || echec "l'écran n'est pas redevenu noir (le centre : $(couleur_du_centre))"
t=$(maintenant)
attends 5 seule_ligne 2 "$attente" || echec "la ligne de l'attente manque : $(cat "$travail/programme.log")"
mkdir "$travail/cadre"
photo purple "$travail/cadre/neuve.png"
attends 20 montre "$violet" || echec "la photo du dossier refait n'est pas montrée"
[[ $(suite_depuis "$t") == "$violet" ]] || echec "des photos parties ont reparu : $(suite_depuis "$t")"
echo "  l'écran noir, une ligne ; refait, sa photo est montrée, rien de parti"
fin_par_echap

echo "--photos --start --watch sur un dossier qui n'existe pas encore"
cadre_lance "$travail/cle/photos"
attends 5 montre "0 0 0" || echec "l'écran n'est pas noir (le centre : $(couleur_du_centre))"
absent="pivorelle : Le répertoire $travail/cle/photos n'existe pas ! Le diaporama l'attend."
attends 5 seule_ligne 1 "$absent" || echec "la ligne de l'attente manque : $(cat "$travail/programme.log")"
mkdir -p "$travail/cle/photos"
photo orange "$travail/cle/photos/a.png"
attends 20 montre "$orange" || echec "la photo du dossier venu n'est pas montrée"
echo "  l'écran noir, une ligne ; venu, sa photo est montrée"
fin_par_echap

parus=$(clients_parus)
attendus=$(printf '%s\n' "${libgrs[@]}" | sort -u)
[[ $(sort -u <<<"$parus") == "$attendus" ]] ||
    echec "d'autres fenêtres que celles du diaporama ($attendus) ont paru : $parus"
echo "  aucune autre fenêtre que celle du diaporama"
echo "Tout va bien."
