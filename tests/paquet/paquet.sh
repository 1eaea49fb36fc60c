#!/usr/bin/env bash
# Construit le paquet Debian, l'installe pour de vrai avec apt-get, vérifie le
# programme installé, puis le désinstalle. Demande d'être root (ou sudo sans mot de
# passe) : sinon l'essai est déclaré ignoré.
set -euo pipefail
construction=$1
if [ "$(id -u)" -eq 0 ]; then
    root=()
elif sudo -n true 2>/dev/null; then
    root=(sudo -n)
else
    echo "ni root ni sudo : essai ignoré"
    exit 77
fi
if dpkg -s pivorelle >/dev/null 2>&1; then
    echo "un paquet pivorelle est déjà installé : essai ignoré pour ne pas y toucher"
    exit 77
fi

travail=$(mktemp -d)
trap '"${root[@]}" dpkg -r pivorelle >/dev/null 2>&1 || true; rm -rf "$travail"' EXIT
cpack --config "$construction/CPackConfig.cmake" -B "$travail" >/dev/null
paquet=$(ls "$travail"/pivorelle_1.0_*.deb)
echo "paquet : $(basename "$paquet")"
dpkg-deb -f "$paquet" Depends | grep -q 'libqt6widgets6' || { echo "dépendance Qt manquante"; exit 1; }

DEBIAN_FRONTEND=noninteractive "${root[@]}" apt-get install -y --no-install-recommends "$paquet" >/dev/null
test "$(/usr/bin/pivorelle --version)" = "Pivorelle 1.0"
test -f /usr/lib/pivorelle/LisezMoi.txt
test -x /usr/lib/pivorelle/pivorelle
test -f /usr/share/applications/pivorelle.desktop
test -f /usr/share/icons/hicolor/32x32/apps/pivorelle.png
# Le programme installé parcourt un dossier sans écran.
exemple=$travail/exemple
mkdir -p "$exemple/sous"
printf 'x' > "$exemple/sous/a.BMP"
test "$(/usr/bin/pivorelle --list "$exemple")" = "$exemple/sous/a.BMP"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate /usr/share/applications/pivorelle.desktop
fi
echo "paquet installé et vérifié"
