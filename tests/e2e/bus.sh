# shellcheck shell=bash disable=SC2154
# Lu par outils.sh : le bus de session de l'essai, à lui seul. Sa configuration ne connaît que
# les services que l'essai y déclare (bus_service), jamais ceux du système ni de l'utilisateur :
# aucun portail, économiseur d'écran ou portail des documents installé n'y démarre, quel que
# soit le bureau de la machine. Le programme essayé ne voit jamais le bus de la session de qui
# lance les essais.

bus=
bus_dossier=$travail/bus

# Démarre le bus, ses services dans bus_dossier/services ; DBUS_SESSION_BUS_ADDRESS le nomme.
demarre_bus() {
    exige dbus-daemon
    mkdir -p "$bus_dossier/services"
    # Ni <standard_session_servicedirs/> ni <include> : rien d'autre que nos services.
    cat >"$bus_dossier/session.conf" <<FIN
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:path=$bus_dossier/prise</listen>
  <auth>EXTERNAL</auth>
  <servicedir>$bus_dossier/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
FIN
    # Le bus recueille les orphelins (PR_SET_CHILD_SUBREAPER) : un service qui se détache de
    # qui l'a lancé reste de sa descendance, et finit avec l'essai (arrete_descendants).
    /usr/bin/python3 -c 'import ctypes, os, sys
ctypes.CDLL(None).prctl(36, 1, 0, 0, 0)
os.execvp(sys.argv[1], sys.argv[1:])' dbus-daemon --config-file="$bus_dossier/session.conf" \
        --nofork --nopidfile </dev/null >"$travail/bus.log" 2>&1 &
    bus=$!
    # Hors des tâches du script : un « wait » d'essai n'attend pas le bus (il finit au nettoyage).
    disown "$bus"
    attends 10 test -S "$bus_dossier/prise" || {
        cat "$travail/bus.log"
        echo "ÉCHEC : le bus de session de l'essai n'a pas démarré"
        exit 1
    }
    export DBUS_SESSION_BUS_ADDRESS=unix:path=$bus_dossier/prise
    unset DBUS_SESSION_BUS_PID DBUS_SESSION_BUS_WINDOWID
}

# Déclare un service que le bus démarre à la demande : bus_service NOM COMMANDE.
bus_service() {
    printf '[D-BUS Service]\nName=%s\nExec=%s\n' "$1" "$2" >"$bus_dossier/services/$1.service"
    # Le bus relit ses dossiers de services : le nouveau est connu dès la réponse.
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.ReloadConfig >/dev/null
}

# Les processus vivants qui descendent de celui-ci, sauf le sous-shell qui les cherche et les
# siens.
descendants() {
    ps -e -o pid=,ppid=,stat= | awk -v racine="$1" -v moi="$BASHPID" '
        { parent[$1] = $2; mort[$1] = $3 ~ /^Z/ }
        END {
            for (p in parent) {
                if (p == moi || mort[p]) continue
                q = parent[p]
                while (q != racine && q != moi && q in parent && q > 1) q = parent[q]
                if (q == racine) print p
            }
        }'
}

# Ce que l'essai a lancé et qui tourne encore (services démarrés par le bus compris) finit
# avec lui : TERM, puis KILL à qui reste après 5 s.
arrete_descendants() {
    local restants i
    restants=$(descendants $$)
    [[ -n $restants ]] || return 0
    # shellcheck disable=SC2086
    kill $restants 2>/dev/null || true
    for ((i = 0; i < 50; i++)); do
        restants=$(descendants $$)
        [[ -n $restants ]] || break
        sleep 0.1
    done
    # shellcheck disable=SC2086
    [[ -z $restants ]] || kill -KILL $restants 2>/dev/null || true
    wait 2>/dev/null || true
}

# Rien ne reste monté dans le dossier de l'essai (un portail des documents y monterait FUSE) :
# démonté, et l'essai échoue de l'avoir trouvé.
demonte_tout() {
    local point reste=0
    while read -r point; do
        [[ $point == "$travail" || $point == "$travail"/* ]] || continue
        echo "ÉCHEC : $point était monté à la fin de l'essai"
        umount -l "$point" 2>/dev/null || fusermount -uz "$point" 2>/dev/null || true
        reste=1
    done < <(findmnt -rn -o TARGET 2>/dev/null)
    return $reste
}

# Le bus d'accessibilité d'AT-SPI, démarré à la demande comme sur un bureau, et lu par
# python3-pyatspi ; sans eux, l'essai est ignoré.
bus_accessibilite() {
    if ! /usr/bin/python3 -c 'import dbus, pyatspi' 2>/dev/null ||
        [[ ! -x /usr/libexec/at-spi-bus-launcher ]]; then
        echo "python3-pyatspi ou at-spi2-core manque (bash scripts/installe-dependances.sh --essais) : essai ignoré"
        exit 77
    fi
    # Ses réglages (« toolkit-accessibility ») en mémoire : aucun dconf, rien d'écrit.
    bus_service org.a11y.Bus "/usr/bin/env GSETTINGS_BACKEND=memory /usr/libexec/at-spi-bus-launcher"
}
