# Le mur des couches, du côté des chemins : un #include qui remonte par « .. » trouverait
# l'en-tête d'une autre couche par son chemin, sans passer par les dossiers que voit la
# couche. Relit chaque source C++ des dossiers du projet (ceux qui ont un CMakeLists.txt)
# et échoue en nommant chaque inclusion fautive.
#   cmake -DRACINE=dossier [-DTEMOIN=fichier] -P mur-des-couches.cmake
# TEMOIN, écrit quand tout va, sert à la construction.
if(NOT RACINE)
    message(FATAL_ERROR "mur des couches : RACINE manque")
endif()

file(GLOB dossiers LIST_DIRECTORIES true "${RACINE}/*")
set(sources)
foreach(dossier ${dossiers})
    if(EXISTS "${dossier}/CMakeLists.txt")
        file(GLOB_RECURSE trouvees "${dossier}/*.h" "${dossier}/*.hpp" "${dossier}/*.cpp"
             "${dossier}/*.c")
        list(APPEND sources ${trouvees})
    endif()
endforeach()

set(fautes)
foreach(source ${sources})
    file(STRINGS "${source}" inclusions
         REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*/)?\\.\\.[/\\\\]")
    foreach(inclusion ${inclusions})
        file(RELATIVE_PATH nom "${RACINE}" "${source}")
        string(STRIP "${inclusion}" inclusion)
        list(APPEND fautes "  ${nom} : ${inclusion}")
    endforeach()
endforeach()

if(fautes)
    list(JOIN fautes "\n" liste)
    message(FATAL_ERROR "Un #include remonte hors de sa couche par « ../ » : nommez l'en-tête "
                        "par sa couche, « display/window.h ».\n${liste}")
endif()
if(TEMOIN)
    file(TOUCH "${TEMOIN}")
endif()
