#!/usr/bin/env bash
# Installe ce qu'il faut pour construire Pivorelle et le lancer sur une Debian 12 neuve ;
# avec --essais, ce qu'il faut de plus pour passer ses essais. Rien à faire (et pas d'apt)
# quand tout est déjà là.
#
#   scripts/installe-dependances.sh [--essais]
set -euo pipefail

# Ce que construire et lancer le programme demandent : bash scripts/demarre.sh.
paquets=(
    g++ cmake ninja-build          # compilation
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev
    libgl-dev                      # demandé par la configuration CMake de Qt6Gui
    pkgconf libheif-dev            # les photos HEIC et AVIF de --all-formats
    libde265-dev libdav1d-dev      # nos greffons HEVC et AV1 de libheif (leurs en-têtes)
    libjpeg62-turbo-dev            # les photos JPEG, lues par libjpeg-turbo
    libpng-dev                     # les photos PNG, lues par libpng
    libwebp-dev                    # les photos WebP, lues par libwebp
    liblcms2-dev                   # le CMJN et les profils de couleurs que Qt ne lit pas
    libtiff-dev                    # les photos TIFF, lues par libtiff
    libjxl-dev                     # les photos JPEG XL, lues par libjxl
    libraw-dev                     # les RAW d'appareil photo, lus par LibRaw
    libxcb1-dev                    # joindre le serveur X avant Qt, pour le dire s'il manque
    zlib1g-dev                     # le profil d'un PNG jugé avant libpng ; le grand PNG des essais
    libx11-dev                     # l'écran gardé éveillé : XResetScreenSaver à chaque top
    libxext-dev                    # --hours : l'écran éteint la nuit (DPMS)
    fonts-dejavu-core              # sans police, Qt n'écrit rien dans les fenêtres
    fonts-dejavu-extra             # la police étroite qui tient dans les contrôles
    qt6-wayland                    # le greffon d'affichage de Qt pour les bureaux Wayland
    libwayland-dev wayland-protocols  # l'inactivité suspendue sous Wayland (zwp_idle_inhibit_manager_v1)
    qt6-base-private-dev           # la surface Wayland d'une fenêtre de Qt 6.4 (QPlatformNativeInterface)
    qt6-l10n-tools                 # lrelease et lupdate : les traductions du programme
    qt6-translations-l10n          # les textes de Qt lui-même en français (qtbase_fr.qm)
)

# Ce que les essais demandent en plus : bash scripts/essais.sh (option --essais).
essais=(
    libjxl-tools                   # djxl, auquel les essais comparent notre lecture des JPEG XL
    libraw-bin                     # dcraw_emu et simple_dcraw, auxquels les essais comparent nos RAW
    qt6-image-formats-plugins      # le lecteur TIFF de Qt, auquel les essais comparent le nôtre
    dpkg-dev file                  # le paquet Debian : dpkg-shlibdeps, et CPack lit « file »
    desktop-file-utils             # la vérification de l'entrée de bureau
    lintian                        # le jugement du paquet Debian
    appstream                      # la vérification de l'entrée AppStream
    man-db                         # les pages de manuel, lues avec leurs avertissements
    xvfb xauth xdotool x11-utils   # l'essai de bout en bout, dans un vrai serveur X
    imagemagick                    # captures d'écran, bitmaps de référence et leur comparaison
    libavif-bin                    # avifenc et avifdec : les AVIF d'essai (fabrique-heif.py), le banc
    colord-data                    # les profils de couleurs (Adobe RGB…) des photos d'essai
    openbox                        # un vrai gestionnaire de fenêtres pour l'essai d'Alt+F4
    dbus-daemon python3-dbus python3-gi  # le bus de chaque essai, un faux économiseur d'écran
    procps                         # ps : ce qu'un essai a lancé finit avec lui
    libxss1                        # l'inactivité du serveur X, lue par l'essai de l'écran éveillé
    sway swayidle wtype            # un compositeur wlroots sans écran, son veilleur, ses touches (essai)
    weston                         # un compositeur Wayland sans écran, pour l'essai de l'écran joint
    xwayland                       # le serveur X de weston, pour l'essai du diaporama par XWayland
    xdg-utils                      # xdg-mime : le paquet installé n'ouvre pas les dossiers
    at-spi2-core python3-pyatspi   # les contrôles lus comme un lecteur d'écran, par AT-SPI
    x11-xserver-utils              # xrandr : deux moniteurs sur un Xvfb, pour l'essai des écrans
    locales                        # fr_FR.UTF-8 et en_US.UTF-8 pour les essais des deux langues
    # Le portail et son moteur GTK, comme sur tout bureau : les essais passent à côté d'eux.
    xdg-desktop-portal xdg-desktop-portal-gtk
    valgrind                       # les longues courses de mutants (scripts/fuzz-*.sh)
    clang libclang-rt-14-dev       # l'arbre instrumenté construit aussi par clang, ses assainisseurs
    libomp-dev                     # l'OpenMP de clang, pour le -fopenmp que demande LibRaw (pkg-config)
)

# Les locales des essais, française et anglaise (C.UTF-8 existe toujours ; elle parle français).
genere_locales() {
    local manque=() l
    for l in fr_FR en_US; do
        locale -a 2>/dev/null | grep -qx "$l.utf8" || manque+=("$l.UTF-8 UTF-8")
    done
    ((${#manque[@]})) && command -v locale-gen >/dev/null || return 0
    local par=()
    [[ $(id -u) -eq 0 ]] || par=(sudo)
    printf '%s\n' "${manque[@]}" | "${par[@]}" tee -a /etc/locale.gen >/dev/null
    "${par[@]}" locale-gen
}

pour_essais=0
case ${1:-} in
--essais) pour_essais=1 ;;
'') ;;
*)
    echo "Utilisation : $0 [--essais]" >&2
    exit 2
    ;;
esac
((pour_essais == 0)) || paquets+=("${essais[@]}")

# Les locales ne servent qu'aux essais.
locales_des_essais() {
    ((pour_essais == 0)) || genere_locales
}

manquants=()
for paquet in "${paquets[@]}"; do
    # dpkg -s dit « installé » aussi d'un paquet retiré dont la configuration reste.
    etat=$(dpkg-query -W -f='${Status}' "$paquet" 2>/dev/null || true)
    [[ $etat == "install ok installed" ]] || manquants+=("$paquet")
done
if ((${#manquants[@]} == 0)); then
    echo "Dépendances : tout est déjà installé."
    locales_des_essais
    exit 0
fi

if [[ $(id -u) -eq 0 ]]; then
    root=()
elif command -v sudo >/dev/null; then
    root=(sudo)
else
    echo "Il faut être root (ou avoir sudo) pour installer : ${manquants[*]}" >&2
    exit 1
fi

echo "Installation de : ${manquants[*]}"
"${root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
"${root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y --no-install-recommends "${manquants[@]}"
locales_des_essais
