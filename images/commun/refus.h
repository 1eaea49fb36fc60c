#pragma once

#include <QString>

// Pourquoi une photo est refusée. Chaque borne, chaque contrôle qui refuse en retient la
// raison pour la lecture en cours sur son fil ; LitImage l'oublie en commençant et la joint
// à son message.
namespace Photos {

enum class TRefus {
    Aucun,
    Introuvable,
    Inaccessible,
    Vide,
    FichierTropGros, // plus de 1 Gio
    Format,          // signature inconnue
    Tronque,         // le fichier finit avant ce qu'il annonce
    Cote,            // plus de 32 767 pixels de côté
    Pixels,          // plus de 128 Mi pixels
    Memoire,         // plus que ce qu'une lecture peut tenir
    TropLong,        // l'échéance passée
};

// Retient cette raison si aucune ne l'est déjà (la première dite est la vraie : les échecs
// qui suivent en découlent). Rend faux, pour un « return Refuse(…) ».
bool Refuse(TRefus raison);
// L'échéance passée l'emporte sur ce qui a échoué par elle.
void ImposeRefus(TRefus raison);
void OublieRefus();
TRefus RefusRetenu();

// Le texte français de la raison ; pour Aucun, celui d'une image abîmée.
QString TexteDuRefus(TRefus raison);

} // namespace Photos
