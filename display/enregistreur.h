#pragma once

#include <QRect>
#include <QSize>
#include <optional>

// Un rectangle d'un pas de dévoilement : droite et bas exclus.
struct TRect
{
    int Gauche = 0;
    int Haut = 0;
    int Droite = 0;
    int Bas = 0;
};

// Reçoit ce que fait un effet : chaque pas de dévoilement ou de fondu, chaque point de rythme,
// chaque rafraîchissement sans attente, et la place de la fenêtre préparée. Sert aux essais et à
// l'outil de trace.
class TEnregistreur
{
public:
    virtual ~TEnregistreur() = default;
    virtual void Preparation(const QRect & /*fenetre*/) {}
    virtual void Devoilement(const TRect &) {}
    // Un pas de fondu sur ce rectangle : k parts de la photo sur n, pour l'image de l'écran
    // qui paraît à cet instant du fondu (en nanosecondes depuis son début).
    virtual void Fondu(const TRect &, int /*k*/, int /*n*/, qint64 /*instant*/) {}
    virtual void Rythme() {}
    virtual void Rafraichissement() {}

    // Une image sans pixels, de cette taille : les effets s'y jouent sans rien copier,
    // ce qui permet d'essayer toute taille (largeur nulle, 32 767 lignes…).
    std::optional<QSize> TailleImposee;
};
