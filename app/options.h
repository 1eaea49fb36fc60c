#pragma once

// --order : le tirage d'origine (ou --shuffle), ou un ordre fixe parcouru en boucle.
enum class TOrdre { Tirage, Nom, Date };

// Ce que la ligne de commande ajoute au diaporama d'origine ; sans option, rien.
struct TOptions
{
    bool TousFormats = false; // --all-formats : JPEG, PNG, GIF, WebP et TIFF aussi
    bool Ajuste = false;      // --fit : une image plus grande que l'écran y est réduite
    bool Melange = false;     // --shuffle : chaque image une fois par tour, dans un ordre tiré
    bool PleinEcran = false;  // --fullscreen : tout l'écran en noir, l'image au centre
    bool Touches = false;     // --keys : Espace, Droite et Gauche pendant le diaporama
    TOrdre Ordre = TOrdre::Tirage; // --order name|date : par nom, par date de prise de vue
    bool Suivi = false;            // --watch : le dossier suivi pendant le diaporama
};
