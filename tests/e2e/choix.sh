#!/usr/bin/env bash
# Essai de bout en bout de --choose. Sans portail sur le bus de l'essai, le sélecteur de Qt
# paraît d'abord ; Échap l'annule et le programme finit sans rien dire (statut 0) ; un dossier
# tapé y est parcouru comme s'il avait été donné ; un dossier donné passe avant le sélecteur.
# Puis un faux portail du bureau (portail.py), démarré par le bus à la demande : OpenFile le
# reçoit (directory, le titre dans la langue du programme, le dossier de départ) et c'est lui
# qui choisit, un dossier au nom à encoder parcouru comme donné ; annulé, statut 0 sans rien
# dire ; une réponse qui n'est pas un dossier d'ici, le message et le statut 1 ; un portail
# trop ancien pour les dossiers, ou qui s'en va sans répondre, laisse paraître celui de Qt.
# Enfin un dossier de photos seules, sans --photos : la sortie d'erreur le dit, la boîte garde
# son message d'origine.
# Utilisation : choix.sh PIVORELLE
set -euo pipefail

programme=$(realpath "$1")
# shellcheck source=tests/e2e/outils.sh
source "$(dirname "$0")/outils.sh"
# Le faux portail est en Python, avec python3-dbus et python3-gi.
python_dbus_demande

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

# Le faux portail que le bus démarrera à la prochaine demande : sa réponse, la version de son
# sélecteur (portail.py).
portail=$travail/portail.log
declare_portail() {
    : >"$portail"
    bus_service org.freedesktop.portal.Desktop \
        "$python_systeme $racine/tests/e2e/portail.py $portail accorde '$1' ${2:-3}"
}
# Ce que le bus demande à son démon : la réponse seule.
au_bus() {
    dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        "org.freedesktop.DBus.$1" string:org.freedesktop.portal.Desktop 2>/dev/null
}
portail_parti() {
    [[ $(au_bus NameHasOwner) == *false* ]]
}
# Le portail de l'essai d'avant (il a servi aussi l'écran gardé éveillé) s'en va : le bus
# démarrera le nouveau à la demande suivante.
arrete_portail() {
    local lui
    lui=$(au_bus GetConnectionUnixProcessID | awk '{print $2}')
    [[ -z $lui ]] || kill "$lui" 2>/dev/null || true
    attends 10 portail_parti || echec "le faux portail ne s'en va pas"
}
demande_recue() {
    grep -q '^OpenFile ' "$portail"
}

echo "Le portail choisit un dossier au nom à encoder"
choisi="$travail/Été 100 % #1"
mkdir "$choisi"
convert -size 200x120 gradient:green-yellow BMP3:"$choisi/vert.bmp"
declare_portail "$choisi"
lance --choose
boite_attendue
demande=$(grep '^OpenFile ' "$portail") || echec "OpenFile n'est pas arrivé : $(cat "$portail")"
attendue="OpenFile fenêtre= titre=$titre_choix directory=True modal=True départ=$travail/ailleurs"
[[ $demande == "$attendue demande="* ]] ||
    echec "OpenFile inattendu : « $demande », attendu « $attendue … »"
echo "  $demande"
trouve "$titre_choix" && echec "le sélecteur de Qt a paru malgré le portail"
lance_spectacle
verifie_geometrie "$libgr" 200 120
attends 20 libgr_montre "$choisi/vert.bmp" || echec "l'image du dossier choisi n'est pas montrée"
echo "  $(grep '^réponse ' "$portail") : son image montrée"
xdotool windowfocus --sync "$libgr" 2>/dev/null || true
xdotool key Escape
boite_revenue "après Échap"
quitte
arrete_portail

echo "Le portail annulé, sous l'interface anglaise"
declare_portail annule
LC_ALL='' LC_MESSAGES='' LANG=en_US.UTF-8 lance --choose
fin_attendue 10 "après l'annulation au portail"
[[ ! -s $travail/programme.log ]] || echec "sortie après l'annulation : $(cat "$travail/programme.log")"
grep -q '^OpenFile fenêtre= titre=Choose the pictures folder directory=True ' "$portail" ||
    echec "OpenFile sans le titre anglais : $(cat "$portail")"
echo "  titre « Choose the pictures folder » ; annulé : statut 0, rien sur la sortie"
arrete_portail

echo "Le portail rend autre chose qu'un dossier d'ici"
declare_portail uri:http://example.org/photos
lance --choose
attends 10 termine || echec "le programme tourne encore après la réponse du portail"
statut=0
wait "$pid" || statut=$?
pid=
((statut == 1)) || echec "statut $statut après une réponse étrangère, au lieu de 1"
message="pivorelle : le sélecteur du bureau n'a pas rendu un dossier de cette machine"
[[ $(cat "$travail/programme.log") == "$message" ]] ||
    echec "sortie inattendue : $(cat "$travail/programme.log")"
echo "  $message (statut 1)"
arrete_portail

# Un portail qui s'en va sans répondre, ou trop ancien pour « directory » (interrogé sur sa
# version, il ne reçoit pas OpenFile ; le dernier, il reste jusqu'à la fin de l'essai) : à
# Qt de proposer un dossier. Chaque ligne : la réponse, la version, OpenFile reçu ou non.
for cas in "part 3 oui" "uri:file:///ne/sert/pas 2 non"; do
    read -r reponse version recue <<<"$cas"
    echo "Un portail (réponse $reponse, version $version), puis le sélecteur de Qt"
    declare_portail "$reponse" "$version"
    lance --choose
    attends 20 trouve "$titre_choix" || echec "le sélecteur de Qt n'est pas apparu"
    selecteur_au_clavier
    xdotool key Escape
    fin_attendue 10 "après Échap dans le sélecteur"
    [[ $(demande_recue && echo oui || echo non) == "$recue" ]] ||
        echec "OpenFile reçu : $recue attendu ; journal : $(cat "$portail")"
    echo "  OpenFile reçu : $recue ; le sélecteur de Qt, Échap, statut 0"
done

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
