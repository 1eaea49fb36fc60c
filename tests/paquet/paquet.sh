#!/usr/bin/env bash
# Construit le paquet Debian et le fait juger par lintian (aucune erreur, aucun
# avertissement, aucune remarque de durcissement), puis l'installe pour de vrai avec
# apt-get, vérifie le programme installé et ses pages de manuel, et le désinstalle.
# Sans lintian, le jugement est sauté en le disant ; sans root (ni sudo sans mot de
# passe), l'installation l'est aussi et l'essai est déclaré ignoré.
set -euo pipefail
construction=$1
lintian=oui

travail=$(mktemp -d)
nettoie() { rm -rf "$travail"; }
trap nettoie EXIT
cpack --config "$construction/CPackConfig.cmake" -B "$travail" >/dev/null
paquet=$(ls "$travail"/pivorelle_1.0_*.deb)
echo "paquet : $(basename "$paquet")"
dpkg-deb -f "$paquet" Depends | grep -q 'libqt6widgets6' || { echo "dépendance Qt manquante"; exit 1; }
# libheif et libde265 se chargent au premier HEIF : nommées par le paquet, non liées ; les
# lecteurs liés (libpng, libjpeg, libtiff, libwebp, libjxl, LibRaw), que dpkg-shlibdeps trouve.
for bibliotheque in libheif1 libde265-0 libpng16-16 libjpeg62-turbo libtiff6 libwebp7 libjxl0.7 \
    libraw20; do
    dpkg-deb -f "$paquet" Depends | grep -q "$bibliotheque" || { echo "$bibliotheque manquante"; exit 1; }
done
# La description est le texte de packaging/description.txt tel qu'écrit (guillemets
# compris), sous le résumé : jamais d'entités HTML.
attendue=$(sed -e 's/^$/./' -e 's/^/ /' "$(dirname "$0")/../../packaging/description.txt")
if [[ $(dpkg-deb -f "$paquet" Description | tail -n +2) != "$attendue" ]]; then
    echo "description du paquet abîmée :"
    dpkg-deb -f "$paquet" Description
    exit 1
fi

if command -v lintian >/dev/null; then
    # Les remarques (I:) sont montrées pour y voir celles du durcissement.
    verdict=0
    avis=$(lintian --fail-on error,warning --display-info "$paquet" 2>&1) || verdict=$?
    echo "$avis"
    ((verdict == 0)) || { echo "lintian : erreur ou avertissement"; exit 1; }
    if grep -q 'hardening-' <<<"$avis"; then
        echo "lintian : programme construit sans durcissement"
        exit 1
    fi
else
    echo "lintian absent : jugement du paquet sauté"
    lintian=non
fi

if [ "$(id -u)" -eq 0 ]; then
    root=()
elif sudo -n true 2>/dev/null; then
    root=(sudo -n)
else
    echo "ni root ni sudo : installation sautée, essai ignoré"
    exit 77
fi
if dpkg -s pivorelle >/dev/null 2>&1; then
    echo "un paquet pivorelle est déjà installé : installation sautée pour ne pas y toucher"
    exit 77
fi

trap '"${root[@]}" dpkg -r pivorelle >/dev/null 2>&1 || true; nettoie' EXIT
# Une autre installation en cours (la machine est partagée) : on attend son verrou, borné.
DEBIAN_FRONTEND=noninteractive "${root[@]}" apt-get install -y --no-install-recommends \
    -o DPkg::Lock::Timeout=120 "$paquet" >/dev/null
test "$(/usr/bin/pivorelle --version)" = "Pivorelle 1.0"
# Les deux modes d'emploi, tels qu'écrits, à côté du programme : « Aide » les y cherche.
for mode_d_emploi in LisezMoi.txt ReadMe.txt; do
    cmp "$(dirname "$0")/../../$mode_d_emploi" "/usr/lib/pivorelle/$mode_d_emploi"
done
test -x /usr/lib/pivorelle/pivorelle
test -f /usr/share/applications/pivorelle.desktop
test -f /usr/share/icons/hicolor/32x32/apps/pivorelle.png
test -f /usr/share/metainfo/org.example.pivorelle.metainfo.xml
test -f /usr/share/doc/pivorelle/copyright
# Le programme installé parcourt un dossier sans écran.
exemple=$travail/exemple
mkdir -p "$exemple/sous"
printf 'x' > "$exemple/sous/a.BMP"
test "$(/usr/bin/pivorelle --list "$exemple")" = "$exemple/sous/a.BMP"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate /usr/share/applications/pivorelle.desktop
fi
# Installé, le programme ne devient pas celui qui ouvre les dossiers (xdg-open DOSSIER
# lancerait un diaporama) : on le demande à xdg-mime comme un bureau sans préférence, dans
# une maison neuve, après la mise à jour du cache des types que fait le paquet.
if command -v xdg-mime >/dev/null; then
    mkdir -p "$travail/maison"
    dossiers=$(env -i PATH="$PATH" HOME="$travail/maison" xdg-mime query default inode/directory)
    echo "xdg-mime, les dossiers : « $dossiers »"
    if grep -qi pivorelle <<<"$dossiers"; then
        echo "Pivorelle ouvre les dossiers : $dossiers"
        exit 1
    fi
else
    echo "xdg-mime absent (paquet xdg-utils) : les dossiers ne sont pas vérifiés"
fi

if command -v hardening-check >/dev/null; then
    # La marque CET de l'exécutable ne peut pas tenir sur Debian 12 : les fichiers de
    # démarrage de la glibc (crt1.o, crti.o) ne la portent pas et l'éditeur de liens
    # l'ôte alors, quoique chaque fonction du programme ait son endbr64. /usr/bin/ls
    # échoue de même : seul ce point est écarté.
    hardening-check --nocfprotection /usr/lib/pivorelle/pivorelle
else
    echo "hardening-check absent (paquet devscripts) : durcissement jugé par lintian seul"
fi

# man trouve les pages comme un utilisateur les demande.
test "$(LC_ALL=C.UTF-8 man -w pivorelle)" = /usr/share/man/man1/pivorelle.1.gz
LC_ALL=C.UTF-8 MANWIDTH=80 man pivorelle 2>/dev/null | grep -q 'EXIT STATUS'
test "$(LC_ALL=C.UTF-8 man -L fr -w pivorelle)" = /usr/share/man/fr/man1/pivorelle.1.gz
# Avec LANG=fr_FR.UTF-8, man ne cherche les pages françaises que si la locale existe :
# sinon setlocale échoue et man retombe sur l'anglais. Faute de locale installée, on en
# fabrique une à part (LOCPATH), sans toucher au système.
francais=oui
if ! locale -a 2>/dev/null | grep -qix 'fr_FR.utf-\?8'; then
    mkdir -p "$travail/locales"
    if localedef -i fr_FR -f UTF-8 "$travail/locales/fr_FR.UTF-8" >/dev/null 2>&1; then
        export LOCPATH=$travail/locales
    else
        echo "pas de locale fr_FR.UTF-8 (paquet locales) : man par LANG=fr_FR.UTF-8 sauté"
        francais=non
    fi
fi
if [[ $francais == oui ]]; then
    test "$(env -u LC_ALL -u LANGUAGE LANG=fr_FR.UTF-8 man -w pivorelle)" = \
        /usr/share/man/fr/man1/pivorelle.1.gz
    env -u LC_ALL -u LANGUAGE LANG=fr_FR.UTF-8 MANWIDTH=80 man pivorelle 2>/dev/null |
        grep -q 'CODE DE RETOUR'
fi
echo "paquet installé et vérifié"
if [[ $lintian == non ]]; then
    echo "lintian absent : essai ignoré"
    exit 77
fi
