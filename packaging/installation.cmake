# Le programme et ses modes d'emploi vivent ensemble dans lib/pivorelle : la commande
# d'aide cherche LisezMoi.txt (ReadMe.txt en anglais) dans le dossier du programme. bin/pivorelle n'est qu'un
# lien vers lui (le dossier du programme se lit à travers le lien).
include(GNUInstallDirs)
set(PIVORELLE_DOSSIER lib/pivorelle)

install(TARGETS pivorelle RUNTIME DESTINATION ${PIVORELLE_DOSSIER})
install(FILES ${PIVORELLE_MODES_D_EMPLOI} DESTINATION ${PIVORELLE_DOSSIER})
file(RELATIVE_PATH PIVORELLE_VERS_PROGRAMME
     /${CMAKE_INSTALL_BINDIR} /${PIVORELLE_DOSSIER}/pivorelle)
install(CODE "
    set(lien \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/pivorelle\")
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(CREATE_LINK ${PIVORELLE_VERS_PROGRAMME} \"\${lien}\" SYMBOLIC)
")
install(FILES packaging/pivorelle.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/org.example.pivorelle.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES forms/images/pivorelle-32.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps RENAME pivorelle.png)
install(FILES forms/images/pivorelle.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Les pages de manuel et le journal des versions se compressent à la construction :
# gzip -n n'y inscrit ni nom ni date, deux constructions donnent les mêmes octets.
find_program(PIVORELLE_GZIP gzip REQUIRED)
set(PIVORELLE_COMPRESSES)
function(pivorelle_compresse source sortie)
    set(copie ${CMAKE_CURRENT_BINARY_DIR}/compresses/${sortie})
    add_custom_command(OUTPUT ${copie}.gz
        COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/${source} ${copie}
        COMMAND ${PIVORELLE_GZIP} -9nf ${copie}
        DEPENDS ${source} VERBATIM)
    set(PIVORELLE_COMPRESSES ${PIVORELLE_COMPRESSES} ${copie}.gz PARENT_SCOPE)
endfunction()
pivorelle_compresse(packaging/man/pivorelle.1 man/man1/pivorelle.1)
pivorelle_compresse(packaging/man/fr/pivorelle.1 man/fr/man1/pivorelle.1)
pivorelle_compresse(packaging/changelog doc/changelog)
add_custom_target(pivorelle_compresses ALL DEPENDS ${PIVORELLE_COMPRESSES})

set(PIVORELLE_COMPRESSES_DANS ${CMAKE_CURRENT_BINARY_DIR}/compresses)
install(FILES ${PIVORELLE_COMPRESSES_DANS}/man/man1/pivorelle.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PIVORELLE_COMPRESSES_DANS}/man/fr/man1/pivorelle.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/fr/man1)
install(FILES packaging/copyright ${PIVORELLE_COMPRESSES_DANS}/doc/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/pivorelle)

# Paquet Debian : les dépendances des bibliothèques liées sont calculées par
# dpkg-shlibdeps ; les greffons d'affichage de Qt (X et Wayland) se chargent à l'exécution,
# ils sont nommés, comme libheif et libde265, chargées au premier HEIF (dlopen).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pivorelle)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Équipe Pivorelle <pivorelle@example.org>")
# Description en anglais, comme toutes celles de Debian (traduites à part).
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "slideshow of BMP pictures with 26 transition effects")
set(CPACK_PACKAGE_DESCRIPTION_FILE ${CMAKE_CURRENT_SOURCE_DIR}/packaging/description.txt)
# Lue ici et passée telle quelle : par le seul fichier, CPack récrirait les guillemets en
# entités HTML (&quot;), que rien ne relit dans un paquet Debian.
file(READ ${CPACK_PACKAGE_DESCRIPTION_FILE} CPACK_DEBIAN_PACKAGE_DESCRIPTION)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CPACK_PACKAGE_DESCRIPTION_FILE})
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, qt6-wayland, libheif1 (>= 1.15), libde265-0 (>= 1.0)")
# qt6-translations-l10n : les textes de Qt lui-même en français (menu des boîtes numériques).
# fonts-noto-color-emoji : les emoji des noms dans la légende, en couleur ; sans elle, ceux
# de DejaVu Sans en noir et blanc, une boîte pour les autres.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "xdg-utils, fonts-dejavu-core, fonts-dejavu-extra, qt6-translations-l10n, fonts-noto-color-emoji")
set(CPACK_STRIP_FILES ON)
include(CPack)
