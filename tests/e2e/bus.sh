# shellcheck shell=bash
# Lu par « source » en tête d'un essai qui veut un bus de session à lui, avec ses arguments :
# le script se relance une fois sous dbus-run-session, le premier argument le disant ; il
# l'ôte ensuite par « shift ».
if [[ ${1:-} != --dans-le-bus ]]; then
    command -v dbus-run-session >/dev/null || {
        echo "dbus-run-session manque (bash scripts/installe-dependances.sh) : essai ignoré"
        exit 77
    }
    exec dbus-run-session -- bash "$0" --dans-le-bus "$@"
fi
