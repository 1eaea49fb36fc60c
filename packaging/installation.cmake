# Le programme et son mode d'emploi vivent ensemble dans lib/pivorelle : la commande
# d'aide cherche LisezMoi.txt dans le dossier du programme. bin/pivorelle n'est qu'un
# lien vers lui (le dossier du programme se lit à travers le lien).
include(GNUInstallDirs)
set(PIVORELLE_DOSSIER lib/pivorelle)

install(TARGETS pivorelle RUNTIME DESTINATION ${PIVORELLE_DOSSIER})
install(FILES LisezMoi.txt DESTINATION ${PIVORELLE_DOSSIER})
file(RELATIVE_PATH PIVORELLE_VERS_PROGRAMME
     /${CMAKE_INSTALL_BINDIR} /${PIVORELLE_DOSSIER}/pivorelle)
install(CODE "
    set(lien \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/pivorelle\")
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(CREATE_LINK ${PIVORELLE_VERS_PROGRAMME} \"\${lien}\" SYMBOLIC)
")
install(FILES packaging/pivorelle.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES forms/images/pivorelle-32.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps RENAME pivorelle.png)
install(FILES forms/images/pivorelle.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Paquet Debian : les dépendances des bibliothèques liées sont calculées par
# dpkg-shlibdeps ; le greffon d'affichage de Qt se charge à l'exécution, il est nommé.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pivorelle)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Équipe Pivorelle <pivorelle@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "diaporama d'images BMP à 26 effets de transition")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-image-formats-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, fonts-dejavu-core, fonts-dejavu-extra")
set(CPACK_STRIP_FILES ON)
include(CPack)
