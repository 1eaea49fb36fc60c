#pragma once

// Ce que la ligne de commande ajoute au diaporama d'origine ; sans option, rien.
struct TOptions
{
    bool TousFormats = false; // --all-formats : JPEG, PNG, GIF, WebP et TIFF aussi
    bool Ajuste = false;      // --fit : une image plus grande que l'écran y est réduite
};
