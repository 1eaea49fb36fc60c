#!/usr/bin/env bash
# Essai de bout en bout de l'écran gardé éveillé. Un faux économiseur d'écran, sur un bus de
# session à nous (bus.sh), reçoit Inhibit au lancement du diaporama et UnInhibit
# du même ticket quand la boîte revient, sur chacun des deux objets que publient les
# bureaux ; pendant le diaporama l'inactivité du serveur X reste sous 2 s, et elle grandit
# de nouveau une fois la boîte revenue.
# Puis un faux portail du bureau sur le même bus : quand il répond, c'est lui qui reçoit
# Inhibit (l'inactivité, au nom de la fenêtre du diaporama), l'économiseur rien, et l'objet
# de la demande est fermé quand la boîte revient ; quand il refuse, l'économiseur prend le
# relais.
# Utilisation : veille.sh PIVORELLE PIVORELLE-EXEMPLES
set -euo pipefail

programme=$(realpath "$1")
fabrique_exemples=$(realpath "$2")
ici=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/e2e/outils.sh
source "$ici/outils.sh"

python_dbus_demande

journal=$travail/economiseur.log
portail=$travail/portail.log
demarre_service() {
    arrete_services
    lance_service economiseur.py "$journal" "$1"
}

demarre_serveur
"$fabrique_exemples" "$travail/exemples"
mkdir "$travail/une"
cp "$travail/exemples/paysage.bmp" "$travail/une/"
lance "$travail/une"
boite_attendue

for objet in /ScreenSaver /org/freedesktop/ScreenSaver; do
    echo "L'économiseur d'écran publié en $objet"
    demarre_service "$objet"
    lance_spectacle
    attends 10 grep -q '^Inhibit ' "$journal" || echec "aucun Inhibit au lancement : $(cat "$journal")"
    ligne=$(grep '^Inhibit ' "$journal")
    [[ $ligne == "Inhibit "*" Pivorelle / "* ]] || echec "Inhibit inattendu : $ligne"
    ticket=$(awk '{print $2}' <<<"$ligne")
    echo "  $ligne"

    # Aucune entrée pendant 5 s : seul le programme tient le serveur éveillé.
    pire=0
    fin=$(($(maintenant) + 5000))
    while (($(maintenant) < fin)); do
        vue=$(inactivite)
        ((vue > pire)) && pire=$vue
        sleep 0.2
    done
    ((pire < 2000)) || echec "le serveur X s'est dit inactif depuis $pire ms pendant le diaporama"
    echo "  pendant 5 s de diaporama, inactivité du serveur X au plus $pire ms"

    xdotool key --window "$libgr" Escape
    boite_revenue "après Échap"
    attends 10 grep -q "^UnInhibit $ticket\$" "$journal" ||
        echec "pas d'UnInhibit $ticket après le retour de la boîte : $(cat "$journal")"
    (($(grep -c '^Inhibit ' "$journal") == 1)) || echec "plus d'un Inhibit : $(cat "$journal")"
    echo "  UnInhibit $ticket quand la boîte est revenue"
done

echo "La boîte revenue, l'écran n'est plus tenu éveillé"
attends 10 inactif_depuis_plus_de 2500 || echec "l'inactivité reste sous 2,5 s hors du diaporama"
echo "  inactivité du serveur X : $(inactivite) ms"

# Un programme neuf : la fenêtre du diaporama n'existe pas encore quand il commence.
quitte
lance "$travail/une"
boite_attendue
echo "Un portail qui répond, et l'économiseur d'écran"
demarre_service /org/freedesktop/ScreenSaver
lance_service portail.py "$portail" accorde
for tour in premier second; do
    echo "  $tour diaporama"
    lance_spectacle
    attends 10 grep -q '^Inhibit ' "$portail" || echec "aucun Inhibit au portail : $(cat "$portail")"
    ligne=$(grep '^Inhibit ' "$portail")
    demande=$(awk '{print $2}' <<<"$ligne")
    attendue="Inhibit $demande fenêtre=x11:$(printf %x "$libgr") drapeaux=8 raison=Diaporama en cours"
    [[ $ligne == "$attendue" ]] || echec "Inhibit inattendu : « $ligne », attendu « $attendue »"
    echo "  $ligne"
    xdotool key --window "$libgr" Escape
    boite_revenue "après Échap"
    attends 10 grep -qx "Close $demande" "$portail" ||
        echec "la demande $demande n'est pas fermée au retour de la boîte : $(cat "$portail")"
    echo "  Close $demande quand la boîte est revenue"
    (($(grep -c '^Inhibit ' "$portail") == 1)) || echec "plus d'un Inhibit : $(cat "$portail")"
    : >"$portail"
done
grep -q '^Inhibit ' "$journal" && echec "l'économiseur a reçu Inhibit malgré le portail"
echo "  l'économiseur n'a rien reçu"

echo "Un portail qui refuse Inhibit : l'économiseur d'écran prend le relais"
demarre_service /org/freedesktop/ScreenSaver
lance_service portail.py "$portail" refuse
lance_spectacle
attends 10 grep -q '^Inhibit ' "$journal" || echec "aucun Inhibit après le refus : $(cat "$portail")"
grep -q '^refusé ' "$portail" || echec "le portail n'a pas été demandé : $(cat "$portail")"
echo "  $(grep '^refusé ' "$portail")"
ticket=$(awk '/^Inhibit / {print $2}' "$journal")
echo "  $(grep '^Inhibit ' "$journal")"
xdotool key --window "$libgr" Escape
boite_revenue "après Échap"
attends 10 grep -q "^UnInhibit $ticket\$" "$journal" ||
    echec "pas d'UnInhibit $ticket après le retour de la boîte : $(cat "$journal")"
echo "  UnInhibit $ticket quand la boîte est revenue"
arrete_services
quitte
echo "Tout va bien."
