#!/usr/bin/env bash
# Le cadre photo sur la durée : « pivorelle --start --watch --photos --duration 1 » pendant
# CADRE_MINUTES minutes (30 par défaut), dans Xvfb sous openbox, pendant qu'on ajoute et
# qu'on efface des photos : une ajoutée toutes les 2 s (copiée droit ou renommée, comme font
# les programmes soigneux), une effacée toutes les 3 s, et chaque minute un sous-dossier de
# trois photos ajouté, celui d'avant effacé avec elles. Chaque photo a sa couleur, jamais
# reprise : le centre de l'écran dit laquelle est montrée.
# Relevés : la mémoire résidente, les descripteurs et les fils toutes les 10 s. Réussi quand
# ils restent plats (la médiane du dernier tiers au plus 10 % au-dessus de celle du premier),
# que le programme ne dit rien, qu'aucune photo ne paraît plus d'une seconde après son
# effacement (le temps que le guet la voie) et qu'Échap le finit avec le statut 0. Dit aussi
# combien des photos ajoutées ont paru.
# Utilisation : bench/cadre.sh build/pivorelle
set -euo pipefail

programme=$(realpath "$1")
# shellcheck source=tests/e2e/outils.sh
source "$(dirname "$0")/../tests/e2e/outils.sh"
minutes=${CADRE_MINUTES:-30}
dossier=$travail/cadre
mkdir -p "$dossier" "$travail/fabrique"

# La couleur de la photo n, et l'inverse : 40 000 couleurs, ni noires ni blanches.
couleur() { echo "rgb($((40 + $1 % 200)),$((40 + $1 / 200 % 200)),90)"; }

# Fabriquée hors du dossier, puis copiée droit (paire) ou renommée dedans (impaire).
ajoute() {
    local n=$1 vers=$2
    convert -size 640x480 "xc:$(couleur "$n")" "PNG24:$travail/fabrique/p$n.png"
    if ((n % 2)); then
        mv "$travail/fabrique/p$n.png" "$vers/p$n.png"
    else
        cp "$travail/fabrique/p$n.png" "$vers/p$n.png"
        rm "$travail/fabrique/p$n.png"
    fi
    echo "$(maintenant) ajoute $n" >>"$travail/journal"
}

efface() {
    local f
    for f in "$@"; do
        rm -f "$f"
        f=${f##*/p}
        echo "$(maintenant) efface ${f%.png}" >>"$travail/journal"
    done
}

# Le rythme des changements du dossier, une seconde à la fois.
remue() {
    local n=20 s=0 sous=0 victime
    while :; do
        sleep 1
        s=$((s + 1))
        if ((s % 2 == 0)); then
            ajoute "$n" "$dossier"
            n=$((n + 1))
        fi
        if ((s % 3 == 0)); then
            victime=$(find "$dossier" -maxdepth 1 -name 'p*.png' | shuf -n 1)
            [[ -n $victime ]] && efface "$victime"
        fi
        if ((s % 60 == 0)); then
            sous=$((sous + 1))
            mkdir "$dossier/sous$sous"
            for _ in 1 2 3; do
                ajoute "$n" "$dossier/sous$sous"
                n=$((n + 1))
            done
            if ((sous > 1)); then
                efface "$dossier/sous$((sous - 1))"/p*.png
                rmdir "$dossier/sous$((sous - 1))"
            fi
        fi
    done
}

releve() {
    while kill -0 "$pid" 2>/dev/null; do
        echo "$(maintenant) $(awk '/^VmRSS/ { r = $2 } /^Threads/ { f = $2 } END { print r, f }' \
            "/proc/$pid/status") $(find "/proc/$pid/fd" -mindepth 1 | wc -l)" >>"$travail/memoire"
        sleep 10
    done
}

for ((n = 0; n < 20; n++)); do ajoute "$n" "$dossier"; done
demarre_serveur
demarre_gestionnaire
debut=$(maintenant)
lance --start --watch --photos --duration 1 "$dossier"
attends 20 trouve LibGr || echec "la fenêtre d'affichage n'est pas apparue"
libgr=$(fenetre LibGr)
echo "$minutes minutes de cadre photo"
python3 "$racine/tests/e2e/pixel.py" 512 384 $((minutes * 60)) |
    while read -r r v b _; do echo "$(maintenant) $r $v $b"; done >"$travail/vues" &
guet=$!
remue &
remueur=$!
releve &
releveur=$!
wait "$guet"
kill "$remueur"
kill -0 "$pid" 2>/dev/null || echec "le programme s'est arrêté en route"
xdotool key --window "$(fenetre LibGr)" Escape
fin_attendue 10 "après Échap"
wait "$releveur" 2>/dev/null || true

python3 - "$travail" "$debut" <<'FIN'
import statistics, sys
travail, debut = sys.argv[1], int(sys.argv[2])
ajouts, effaces, vues = {}, {}, []
for ligne in open(f"{travail}/journal"):
    t, quoi, n = ligne.split()
    (ajouts if quoi == "ajoute" else effaces)[int(n)] = int(t)
for ligne in open(f"{travail}/vues"):
    t, r, v, b = map(int, ligne.split())
    if b == 90 and 40 <= r < 240 and 40 <= v < 240:
        vues.append((t, (r - 40) + 200 * (v - 40)))
vues_de = {}
for t, n in vues:
    vues_de.setdefault(n, []).append(t)
apres = [t - effaces[n] for t, n in vues if n in effaces and t > effaces[n]]
perimees = [d for d in apres if d > 1000]
nouvelles = [n for n in ajouts if n >= 20]
vues_nouvelles = [n for n in nouvelles if n in vues_de]
attentes = [min(vues_de[n]) - ajouts[n] for n in vues_nouvelles]
print(f"  {len(vues)} photos montrées, {len(nouvelles)} ajoutées, {len(effaces)} effacées")
print(f"  ajoutées montrées : {len(vues_nouvelles)} ; première vue {statistics.median(attentes) / 1000:.0f} s "
      f"après l'ajout (médiane)" if attentes else "  aucune ajoutée montrée")
print(f"  montrées après leur effacement : {len(apres)} (au plus {max(apres, default=0)} ms après) ;"
      f" plus d'une seconde après : {len(perimees)}")
mesures = [tuple(map(int, l.split())) for l in open(f"{travail}/memoire")]
tiers = max(1, len(mesures) // 3)
for nom, i in (("mémoire résidente (Kio)", 1), ("fils", 2), ("descripteurs", 3)):
    avant = statistics.median(m[i] for m in mesures[:tiers])
    fin = statistics.median(m[i] for m in mesures[-tiers:])
    pointe = max(m[i] for m in mesures)
    print(f"  {nom} : {avant:.0f} au premier tiers, {fin:.0f} au dernier, pointe {pointe}")
    if fin > avant * 1.1 + 2:
        sys.exit(f"ÉCHEC : {nom} monte de {avant:.0f} à {fin:.0f}")
if perimees:
    sys.exit("ÉCHEC : des photos effacées ont paru plus d'une seconde après")
if not vues_nouvelles:
    sys.exit("ÉCHEC : aucune photo ajoutée n'a paru")
FIN
[[ -s $travail/programme.log ]] && echec "le programme a parlé : $(head -c 2000 "$travail/programme.log")"
echo "  aucun message ; Échap : statut 0"
echo "Tout va bien."
