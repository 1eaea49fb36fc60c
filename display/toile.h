#pragma once

#include "display/enregistreur.h"

#include <QtGlobal>

// Ce qu'un effet voit de la fenêtre d'affichage, et rien de plus : la taille de l'image
// d'affichage et de la photo, les pas de dévoilement, les points de rythme et la vitesse.
class TToile
{
public:
    virtual ~TToile() = default;

protected:
    // W et H : l'image d'affichage, la photo coupée à l'écran ; P : la hauteur de la photo.
    virtual int W() const = 0;
    virtual int H() const = 0;
    virtual int P() const = 0;

    // Pas de dévoilement entre deux points de rythme ; un effet peut la changer le temps
    // d'un balayage.
    virtual quint8 Vitesse() const = 0;
    virtual void ChangeVitesse(quint8 vitesse) = 0;

    // Les pas de dévoilement : un rectangle de la photo, une boîte qui contient celle du
    // pas d'avant (seul le tour gagné est copié), la ligne r, la colonne c.
    virtual void Devoile(const TRect &r) = 0;
    virtual void DevoileBoite(const TRect &r) = 0;
    virtual void Ligne(int r) = 0;
    virtual void Colonne(int c) = 0;
    // Un pas de fondu : toute l'image, k parts de la photo sur n, le reste de l'image d'avant,
    // pour l'image de l'écran qui paraîtra à cet instant du fondu.
    virtual void Melange(int k, int n, qint64 instant) = 0;
    // Le fondu se règle sur l'horloge (Plateforme::Instant) : sa durée, et combien d'images
    // l'écran montre par seconde.
    virtual qint64 DureeFondu() const = 0; // en nanosecondes
    virtual double FrequenceEcran() const = 0;
    // Son point de rythme : l'attente de cet instant de l'horloge, puis la peinture de ce qui a
    // changé.
    virtual void PointDeFondu(qint64 instant) = 0;
    // Échap, un clic ou la fermeture depuis la préparation : le fondu finit tout de suite.
    virtual bool Interrompu() const = 0;

    // L'attente de la machine rapide, puis la peinture de ce qui a changé.
    virtual void PointDeRythme() = 0;
    // La peinture de ce qui a changé, sans attendre.
    virtual void Rafraichit() = 0;

    // Point de rythme quand le numéro de rythme est un multiple de Vitesse.
    void Rythme(int numero)
    {
        const quint8 vitesse = Vitesse();
        if (vitesse != 0 && numero % vitesse == 0)
            PointDeRythme();
    }
};
