#!/usr/bin/env bash
# Essai de bout en bout de --choose : sans dossier, le sélecteur de dossiers paraît d'abord ;
# Échap l'annule et le programme finit sans rien dire (statut 0) ; un dossier tapé y est
# parcouru comme s'il avait été donné ; un dossier donné passe avant le sélecteur. Puis un
# dossier de photos seules, sans --photos : la sortie d'erreur le dit, la boîte garde son
# message d'origine.
# Utilisation : choix.sh PIVORELLE
set -euo pipefail

programme=$(realpath "$1")
# shellcheck source=tests/e2e/outils.sh
source "$(dirname "$0")/outils.sh"

titre_choix="Choisir le dossier des images"
demarre_serveur
mkdir "$travail/une" "$travail/ailleurs" "$travail/photos"
convert -size 300x200 gradient:red-blue BMP3:"$travail/une/degrade.bmp"
convert -size 40x30 xc:green "$travail/photos/a.jpg"
convert -size 40x30 xc:blue "$travail/photos/b.png"
# Le dossier courant n'a pas d'image : la boîte n'y trouverait rien.
cd "$travail/ailleurs"

# Qt peut refaire la fenêtre du sélecteur en la montrant : on la cherche jusqu'à ce que
# celle trouvée ait le clavier, où vont ensuite les touches (XTEST).
au_clavier() {
    choix=$(fenetre "$titre_choix")
    [[ -n $choix ]] && timeout 2 xdotool windowfocus --sync "$choix" 2>/dev/null &&
        [[ $(xdotool getwindowfocus 2>/dev/null) == "$choix" ]]
}
selecteur_au_clavier() {
    attends 10 au_clavier || echec "le sélecteur n'a pas le clavier"
}

echo "--choose, annulé par Échap"
lance --choose
attends 20 trouve "$titre_choix" || echec "le sélecteur de dossiers n'est pas apparu"
selecteur_au_clavier
echo "  le sélecteur « $titre_choix » est là, $(geometrie "$choix")"
trouve "$titre_boite" && echec "la boîte est apparue avant le choix"
xdotool key Escape
fin_attendue 10 "après Échap dans le sélecteur"
[[ ! -s $travail/programme.log ]] || echec "sortie après l'annulation : $(cat "$travail/programme.log")"
echo "  annulé : statut 0, rien sur la sortie"

echo "--choose, un dossier tapé dans le sélecteur"
lance --choose
attends 20 trouve "$titre_choix" || echec "le sélecteur de dossiers n'est pas apparu"
selecteur_au_clavier
xdotool type --delay 5 "$travail/une"
xdotool key Return
boite_attendue
lance_spectacle
verifie_geometrie "$libgr" 300 200
# Échap une fois l'image entière, comme les autres essais : pas pendant qu'elle paraît.
attends 20 libgr_montre "$travail/une/degrade.bmp" || echec "l'image de « une » n'est pas montrée"
echo "  la boîte puis l'image de « une », centrée, entière"
# Le sélecteur fermé, le clavier peut rester ailleurs : on le donne à l'image.
xdotool windowfocus --sync "$libgr" 2>/dev/null || true
xdotool key Escape
boite_revenue "après Échap"
quitte

echo "--choose avec un dossier : pas de sélecteur"
lance --choose "$travail/une"
boite_attendue
trouve "$titre_choix" && echec "le sélecteur est apparu malgré le dossier donné"
quitte
echo "  la boîte tout de suite"

echo "Des photos seules, sans --photos"
lance "$travail/photos"
boite_attendue
clique $((81 + 45)) $((157 + 13))
attends 10 trouve Erreur || echec "le message d'erreur n'est pas apparu"
erreur=$(fenetre Erreur)
# Le bouton « &OK » répond à Alt+O.
xdotool windowfocus --sync "$erreur" 2>/dev/null || true
xdotool key alt+o
attends 10 absente Erreur || echec "le message d'erreur est resté"
attendu="pivorelle : aucune image BMP, mais 2 photos (JPEG, PNG…) : pivorelle --photos les montre"
grep -qxF "$attendu" "$travail/programme.log" ||
    echec "la sortie d'erreur ne nomme pas --photos : $(cat "$travail/programme.log")"
echo "  $attendu"
quitte
echo "RÉUSSI"
