#pragma once

// Ce que la ligne de commande ajoute au diaporama d'origine ; sans option, rien.
struct TOptions
{
    bool TousFormats = false; // --all-formats : JPEG, PNG, GIF, WebP et TIFF aussi
    bool Ajuste = false;      // --fit : une image plus grande que l'écran y est réduite
    bool Melange = false;     // --shuffle : chaque image une fois par tour, dans un ordre tiré
    bool PleinEcran = false;  // --fullscreen : tout l'écran en noir, l'image au centre
    bool Touches = false;     // --keys : Espace, Droite et Gauche pendant le diaporama
    bool Choisit = false;     // --choose : sans dossier, le sélecteur de dossiers d'abord
    int Ecran = 0;            // --screen N : l'écran du diaporama, de 1 ; 0 : le principal
};
