# Le mur des couches. Relit chaque source C++ des dossiers du projet (ceux qui ont un
# CMakeLists.txt) et échoue en nommant chaque faute :
#  - un #include qui remonte par « .. » : il trouverait l'en-tête d'une autre couche par son
#    chemin, sans passer par les dossiers que voit la couche ;
#  - l'en-tête d'une couche que la cible de la source ne lie pas elle-même : le compilateur le
#    trouverait par les liens MONTRE (PUBLIC) d'une couche liée, mais qui lie quoi se lit dans
#    les CMakeLists.txt, et nulle part ailleurs ;
#  - un en-tête qui inclut une couche que la sienne ne montre pas (LIE, PRIVATE) : qui la lie
#    ne le compilerait pas ; une couche montrée qu'aucun de ses en-têtes n'inclut.
# Les liens sont ceux qu'a écrits la configuration (couches/liens.cmake de la construction).
#   cmake -DRACINE=dossier -DLIENS=fichier [-DTEMOIN=fichier] -P mur-des-couches.cmake
# TEMOIN, écrit quand tout va, sert à la construction.
cmake_minimum_required(VERSION 3.25)
if(NOT RACINE OR NOT LIENS)
    message(FATAL_ERROR "mur des couches : RACINE ou LIENS manque")
endif()
include("${LIENS}")

# Ce que voit chaque source : sa couche et ce que lient ses cibles ; une source qu'aucune cible
# ne nomme (un en-tête) est celle de la couche de son dossier.
set(couches)
foreach(cible ${CIBLES})
    set(couche "${${cible}_COUCHE}")
    if(couche)
        list(APPEND couches "${couche}")
        string(MAKE_C_IDENTIFIER "${couche}" cle)
        set(cible_${cle} ${cible})
    endif()
    foreach(source ${${cible}_SOURCES})
        string(MAKE_C_IDENTIFIER "${source}" cle)
        list(APPEND voit_${cle} ${couche} ${${cible}_LIE})
        list(APPEND cibles_${cle} ${cible})
    endforeach()
endforeach()

file(GLOB dossiers LIST_DIRECTORIES true "${RACINE}/*")
set(sources)
foreach(dossier ${dossiers})
    if(EXISTS "${dossier}/CMakeLists.txt")
        file(GLOB_RECURSE trouvees "${dossier}/*.h" "${dossier}/*.hpp" "${dossier}/*.cpp"
             "${dossier}/*.c")
        list(APPEND sources ${trouvees})
    endif()
endforeach()

set(remontees)
set(non_liees)
set(cachees)
foreach(source ${sources})
    file(RELATIVE_PATH nom "${RACINE}" "${source}")
    get_filename_component(sien "${nom}" DIRECTORY)
    string(MAKE_C_IDENTIFIER "${nom}" cle)
    string(MAKE_C_IDENTIFIER "${sien}" cle_sien)
    set(proprietaire "${cible_${cle_sien}}")
    set(jugee ON)
    if(cibles_${cle})
        set(voit ${voit_${cle}})
        list(JOIN cibles_${cle} ", " lieuse)
    elseif(proprietaire)
        set(voit ${sien} ${${proprietaire}_LIE})
        set(lieuse ${proprietaire})
    else()
        set(jugee OFF) # ni couche ni cible : seul « .. » y est jugé
    endif()
    set(entete OFF)
    if(proprietaire AND nom MATCHES "\\.(h|hpp)$")
        set(entete ON)
    endif()
    file(STRINGS "${source}" inclusions REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]*[\">]")
    foreach(inclusion ${inclusions})
        string(STRIP "${inclusion}" inclusion)
        string(REGEX REPLACE "^#[ \t]*include[ \t]*[\"<]([^\">]*)[\">].*$" "\\1" chemin
               "${inclusion}")
        if(chemin MATCHES "(^|[/\\\\])\\.\\.[/\\\\]")
            list(APPEND remontees "  ${nom} : ${inclusion}")
            continue()
        endif()
        get_filename_component(couche "${chemin}" DIRECTORY)
        if(NOT couche OR NOT couche IN_LIST couches OR couche STREQUAL sien)
            continue()
        endif()
        string(MAKE_C_IDENTIFIER "${couche}" c)
        if(jugee AND NOT couche IN_LIST voit)
            list(APPEND non_liees "  ${nom} : ${inclusion} (${lieuse} ne lie pas ${cible_${c}})")
        elseif(entete AND NOT couche IN_LIST ${proprietaire}_MONTRE)
            list(APPEND cachees "  ${nom} : ${inclusion} (${proprietaire} lie ${cible_${c}} par LIE)")
        endif()
        if(entete)
            list(APPEND montrees_${cle_sien} ${couche})
        endif()
    endforeach()
endforeach()

set(vaines)
foreach(couche ${couches})
    string(MAKE_C_IDENTIFIER "${couche}" cle)
    foreach(montree ${${cible_${cle}}_MONTRE})
        if(NOT montree IN_LIST montrees_${cle})
            list(APPEND vaines "  ${couche} : ${montree}")
        endif()
    endforeach()
endforeach()

# Par string(APPEND) : une liste perdrait les « ; » des textes.
set(fautes "")
if(remontees)
    list(JOIN remontees "\n" liste)
    string(APPEND fautes "Un #include remonte hors de sa couche par « ../ » : nommez l'en-tête "
                         "par sa couche, « display/window.h ».\n${liste}\n")
endif()
if(non_liees)
    list(JOIN non_liees "\n" liste)
    string(APPEND fautes "Un #include nomme une couche que sa cible ne lie pas elle-même : "
                         "liez-la dans le CMakeLists.txt de son dossier (MONTRE si ses en-têtes "
                         "l'incluent, LIE sinon).\n${liste}\n")
endif()
if(cachees)
    list(JOIN cachees "\n" liste)
    string(APPEND fautes "Un en-tête inclut une couche que la sienne ne montre pas : qui la lie ne "
                         "le compilerait pas ; nommez-la après MONTRE.\n${liste}\n")
endif()
if(vaines)
    list(JOIN vaines "\n" liste)
    string(APPEND fautes "Une couche montre (MONTRE) une couche qu'aucun de ses en-têtes n'inclut : "
                         "nommez-la après LIE.\n${liste}\n")
endif()
if(fautes)
    message(FATAL_ERROR "${fautes}")
endif()
if(TEMOIN)
    file(TOUCH "${TEMOIN}")
endif()
