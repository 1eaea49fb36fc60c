#pragma once

#include "app/horaire.h"
#include "display/effets.h"

#include <optional>
#include <vector>

// --order : le tirage d'origine (ou --shuffle), ou un ordre fixe parcouru en boucle.
enum class TOrdre { Tirage, Nom, Date };

// Ce que la ligne de commande ajoute au diaporama d'origine ; sans option, rien.
struct TOptions
{
    bool TousFormats = false; // --all-formats : les photos de Photos::Formats() aussi
    bool Ajuste = false;      // --fit : une image plus grande que l'écran y est réduite
    bool Melange = false;     // --shuffle : chaque image une fois par tour, dans un ordre tiré
    bool PleinEcran = false;  // --fullscreen : tout l'écran en noir, l'image au centre
    bool Touches = false;     // --keys : Espace, Droite et Gauche pendant le diaporama
    bool Kiosque = false;     // --kiosk : ni clic ni touche n'y font rien, sauf Échap trois fois
    TOrdre Ordre = TOrdre::Tirage; // --order name|date : par nom, par date de prise de vue
    bool Suivi = false;            // --watch : le dossier suivi pendant le diaporama
    bool Demarre = false; // --start : le diaporama sans la boîte ; sa fin, celle du programme
    int Duree = 0;        // --duration : les secondes d'affichage (0 : celles de la boîte)
    int Vitesse = 0;      // --speed : la vitesse de l'effet mise dans la boîte (0 : 1)
    bool UnTour = false;  // --once : un tour (de --shuffle sans ordre fixe), puis la fin
    bool Legende = false; // --caption : le nom de la photo (et sa date) dans un coin
    // --effects : les effets tirés, en ordre ; vide : les 26 d'origine
    std::vector<int> Effets = {};
    bool Choisit = false; // --choose : sans dossier, le sélecteur de dossiers d'abord
    int Ecran = 0;        // --screen N : l'écran du diaporama, de 1 ; 0 : le principal
    int DureeFondu = DureeFonduParDefaut; // --fade : la durée du fondu (effet 27), en millisecondes
    std::optional<THoraire> Heures = {};  // --hours : hors de cette plage, l'écran noir et rendu
};
