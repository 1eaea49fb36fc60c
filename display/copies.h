#pragma once

#include "display/enregistreur.h"

#include <QImage>
#include <QRect>
#include <vector>

// Le format de la photo et de l'image d'affichage : les copies vont ligne à ligne, quatre
// octets par pixel. La lecture y convertit la photo, sur son fil ; la fenêtre le vérifie.
inline constexpr QImage::Format FormatAffichage = QImage::Format_RGB32;

// Le pas de fondu : chaque octet de l'image devient (avant × (256 − part) + photo × part) / 256,
// arrondi vers le bas, pour part de 0 à 256. Avant et l'image ont la même taille, la photo
// au moins celle-là, toutes trois de FormatAffichage. Les lignes se partagent entre les fils de
// travail (fils : tant au plus ; 0, autant que la mémoire en sert).
void Melange(const QImage &avant, const QImage &photo, QImage &image, int part, int fils = 0);

// Les copies de la photo sur l'image d'affichage, pour ce que dévoilent les effets, sans
// recopier ce qui est déjà montré. Une ligne part tout de suite. Une colonne, un rectangle ou
// ce qu'une boîte gagne en grandissant attendent que l'image soit montrée (Vide) pour partir
// avec le reste, ligne à ligne : une colonne seule toucherait une ligne de mémoire par pixel,
// et des pavés qui se chevauchent recopieraient les mêmes pixels.
// Photo et image d'affichage sont de FormatAffichage ; rien n'est copié hors de l'une
// ou de l'autre. Toute autre retouche de l'image (l'effacement d'avant un effet) fait tout
// oublier.
class TCopies
{
public:
    // Chacune rend la région de l'image qu'elle change, ou changera au prochain Vide.
    QRect Rectangle(const QImage &photo, QImage &image, const TRect &r);
    QRect Ligne(const QImage &photo, QImage &image, int y);
    QRect Colonne(const QImage &photo, QImage &image, int x);
    // La boîte r contient celle de l'appel précédent : seul le tour qu'elle gagne est copié.
    QRect Boite(const QImage &photo, QImage &image, const TRect &r);

    // Copie ce qui attend.
    void Vide(const QImage &photo, QImage &image);

private:
    void Verifie(const QImage &photo, const QImage &image);
    void Retient(const QImage &photo, const QImage &image);
    QRect Copie(const QImage &photo, QImage &image, const QRect &zone);
    void VideColonnes(const QImage &photo, QImage &image);
    void VideRectangles(const QImage &photo, QImage &image);
    void VideBoite(const QImage &photo, QImage &image);

    qint64 clePhoto = 0, cleImage = 0; // ce que l'on sait vaut pour ces contenus-là
    std::vector<bool> lignesFaites, colonnesFaites;
    std::vector<int> colonnes;                 // en attente
    std::vector<QRect> rectangles;             // en attente
    std::vector<std::pair<int, int>> morceaux; // d'une ligne : de, jusqu'à (exclu)
    QRect boite, boiteCopiee; // la boîte dévoilée, et ce qui en est déjà copié
};
