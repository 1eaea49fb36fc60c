#!/usr/bin/env bash
# Essai de bout en bout des commandes de la boîte : « A propos... », puis « Aide » dans
# chaque langue, qui ouvre le mode d'emploi de la sienne.
# Utilisation : commandes.sh PIVORELLE PIVORELLE-EXEMPLES
# Avec E2E_CAPTURES=DOSSIER, la boîte « A propos » y est rangée (apropos.png).
# Avec E2E_LANGUE=en (et une locale anglaise), « A propos... » en anglais, plus l'aide et une
# faute ; les langues de « Aide » sont essayées sans lui.
set -euo pipefail

programme=$(realpath "$1")
fabrique_exemples=$(realpath "$2")
# shellcheck source=tests/e2e/outils.sh
source "$(dirname "$0")/outils.sh"

titre_apropos="A propos de Pivorelle"
if [[ ${E2E_LANGUE:-} == en ]]; then
    titre_apropos="About Pivorelle"
    echo "En anglais ($(locale 2>/dev/null | grep -E '^(LANG|LC_ALL|LC_MESSAGES)=' | tr '\n' ' '))"
    "$programme" --help | cmp - "$racine/tests/fixtures/aide-en.txt" ||
        echec "--help n'est pas l'aide anglaise (tests/fixtures/aide-en.txt)"
    faute=$("$programme" --bof 2>&1) && echec "--bof accepté"
    [[ $faute == $'pivorelle: unknown option \'--bof\'\nTry \'pivorelle --help\'.' ]] ||
        echec "faute en anglais attendue, lue : $faute"
    echo "  --help et « unknown option » en anglais"
fi

# Un éditeur de texte de remplacement, premier sur le chemin du programme : il écrit
# le nombre de ses arguments, puis chacun sur sa ligne.
fabrique_editeur() {
    mkdir "$travail/bin"
    cat >"$travail/bin/xdg-open" <<FIN
#!/bin/sh
{ echo "\$#"; for argument in "\$@"; do echo "\$argument"; done; } >"$travail/ouvert.tmp"
mv "$travail/ouvert.tmp" "$travail/ouvert.txt"
FIN
    chmod +x "$travail/bin/xdg-open"
}

a_le_clavier() {
    [[ $(xdotool getwindowfocus 2>/dev/null) == "$1" ]]
}

a_propos() {
    echo "« A propos... »"
    clique $((142 + 45)) $((195 + 13))
    attends 10 trouve "$titre_apropos" || echec "la boîte « $titre_apropos » n'est pas apparue"
    local apropos
    apropos=$(fenetre "$titre_apropos")
    verifie_geometrie "$apropos" 322 294
    echo "  « $titre_apropos » paraît centrée, en 322 × 294"
    capture "$apropos" "$travail/apropos.png"
    documente "$travail/apropos.png" apropos.png
    # Elle prend le clavier : Entrée tapée pour de bon (Qt détruit sa fenêtre en la
    # cachant, un événement envoyé à la fenêtre elle-même perdrait son relâchement).
    attends 5 a_le_clavier "$apropos" || echec "« $titre_apropos » n'a pas pris le clavier"
    xdotool key Return
    attends 10 absente "$titre_apropos" || echec "Entrée n'a pas fermé « $titre_apropos »"
    trouve "$titre_boite" || echec "la boîte « $titre_boite » a disparu avec « A propos »"
    echo "  Entrée l'a fermée"
}

# « Aide » dans chaque langue : la locale du programme, le mode d'emploi qu'elle ouvre.
aides=(
    "fr_FR.UTF-8 LisezMoi.txt"
    "en_US.UTF-8 ReadMe.txt"
)

# L'éditeur reçoit un seul argument : ce mode d'emploi, à côté du programme.
aide() {
    local attendu
    attendu=$(dirname "$programme")/$1
    echo "« Aide »"
    rm -f "$travail/ouvert.txt"
    clique $((21 + 45)) $((195 + 13))
    attends 10 test -e "$travail/ouvert.txt" || echec "« Aide » n'a pas lancé xdg-open"
    printf '1\n%s\n' "$attendu" | cmp -s - "$travail/ouvert.txt" ||
        echec "xdg-open a reçu $(head -n 1 "$travail/ouvert.txt") argument(s) :" \
            "$(tail -n +2 "$travail/ouvert.txt"), au lieu de 1 : $attendu"
    absente Erreur || echec "« Aide » a montré un message d'erreur"
    trouve "$titre_boite" || echec "la boîte « $titre_boite » a disparu avec « Aide »"
    echo "  xdg-open a reçu le seul argument $attendu"
}

lance_avec_editeur() {
    PATH=$travail/bin:$PATH lance "$travail/exemples"
    boite_attendue
}

demarre_serveur
fabrique_editeur
"$fabrique_exemples" "$travail/exemples"
lance_avec_editeur
a_propos
# Après « A propos », la boîte reprend les commandes : « Aide » le montre.
if [[ ${E2E_LANGUE:-} == en ]]; then aide ReadMe.txt; else aide LisezMoi.txt; fi
quitte
[[ ${E2E_LANGUE:-} == en ]] || for ligne in "${aides[@]}"; do
    read -r locale mode_d_emploi <<<"$ligne"
    echo "Sous LANG=$locale"
    LC_ALL='' LC_MESSAGES='' LANG=$locale lance_avec_editeur
    aide "$mode_d_emploi"
    quitte
done
echo "Tout va bien."
