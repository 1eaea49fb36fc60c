#!/usr/bin/env bash
# Installe le projet dans un dossier temporaire (cmake --install, sans root) et fait
# juger ce qu'il pose par les outils de Debian : desktop-file-validate pour l'entrée de
# bureau, appstreamcli pour l'entrée AppStream et l'arbre installé, man pour les deux
# pages de manuel, qui doivent se lire sans un avertissement.
set -euo pipefail
construction=$1

for outil in desktop-file-validate appstreamcli man gzip; do
    if ! command -v "$outil" >/dev/null; then
        echo "$outil absent (scripts/installe-dependances.sh --essais l'installe) : essai ignoré"
        exit 77
    fi
done

travail=$(mktemp -d)
trap 'rm -rf "$travail"' EXIT
racine=$travail/racine
cmake --install "$construction" --prefix "$racine/usr" >/dev/null
partage=$racine/usr/share

echo "== entrée de bureau"
bureau=$partage/applications/pivorelle.desktop
avis=$(desktop-file-validate "$bureau" 2>&1) || { echo "$avis"; exit 1; }
# Même un avertissement laisse le statut à 0 : la moindre remarque compte.
[[ -z $avis ]] || { echo "$avis"; exit 1; }
# Aucun type : l'entrée ne doit jamais devenir celle qui ouvre les dossiers.
if grep -q '^MimeType=' "$bureau"; then
    echo "l'entrée de bureau réclame des types : $(grep '^MimeType=' "$bureau")"
    exit 1
fi
grep -qx 'Exec=pivorelle --choose %f' "$bureau" ||
    { echo "Exec ne passe pas le dossier, ou n'offre pas le sélecteur"; exit 1; }
grep -qx 'Exec=pivorelle --photos --choose %f' "$bureau" ||
    { echo "l'action « Diaporama de photos » ne prend pas --photos"; exit 1; }

echo "== entrée AppStream"
metainfo=$partage/metainfo/org.example.pivorelle.metainfo.xml
for verdict in "appstreamcli validate --no-net --no-color $metainfo" \
               "appstreamcli validate-tree --no-net --no-color $racine"; do
    # validate-tree vérifie en plus que l'entrée de bureau nommée est bien installée.
    avis=$($verdict 2>&1) || { echo "$verdict :"; echo "$avis"; exit 1; }
    if grep -E '^(E|W):' <<<"$avis"; then
        echo "$verdict : erreur ou avertissement"
        exit 1
    fi
done
grep -q '<launchable type="desktop-id">pivorelle.desktop</launchable>' "$metainfo" ||
    { echo "l'entrée AppStream ne lance pas pivorelle.desktop"; exit 1; }

echo "== pages de manuel"
for page in "$partage/man/man1/pivorelle.1.gz" "$partage/man/fr/man1/pivorelle.1.gz"; do
    LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$page" \
        >"$travail/page.txt" 2>"$travail/avis.txt"
    if [[ -s $travail/avis.txt ]]; then
        echo "$page :"
        cat "$travail/avis.txt"
        exit 1
    fi
    grep -q -- '--list' "$travail/page.txt" || { echo "$page : page vide ?"; exit 1; }
done
grep -q '^NOM' "$travail/page.txt" || { echo "la page française n'est pas en français"; exit 1; }

echo "== compression reproductible"
# gzip -n n'écrit ni nom ni date : les octets ne dépendent que du texte.
source=$(cd "$(dirname "$0")/../.." && pwd)
comprime() { gzip -9n -c "$1"; }
cmp <(comprime "$source/packaging/changelog") "$partage/doc/pivorelle/changelog.gz"
cmp <(comprime "$source/packaging/man/pivorelle.1") "$partage/man/man1/pivorelle.1.gz"
cmp <(comprime "$source/packaging/man/fr/pivorelle.1") "$partage/man/fr/man1/pivorelle.1.gz"
test -f "$partage/doc/pivorelle/copyright"
for mode_d_emploi in LisezMoi.txt ReadMe.txt; do
    cmp "$source/$mode_d_emploi" "$racine/usr/lib/pivorelle/$mode_d_emploi"
done
echo "documents installés et validés"
