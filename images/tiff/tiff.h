#pragma once

#include "images/commun/format.h"

#include <QIODevice>
#include <QtGlobal>
#include <functional>

// Le TIFF, lu par libtiff (tiff.cpp) ; et ce que partagent les parties de son lecteur : le
// parcours du premier répertoire, avant que libtiff en croie aucune étiquette, et le décodage
// des bandes JPEG par libjpeg.
namespace Photos {

bool EstTiff(QByteArrayView tete);
QImage LitTiff(QIODevice &fichier, const TDemande &demande);
// Le fichier même est le bloc EXIF (tiff-repertoire.cpp).
void DatesTiff(const Exif::TZone &fichier, Exif::TDates &dates);

inline constexpr std::string_view FinsTiff[] = {".tif", ".tiff"};
inline constexpr std::string_view NomsTiff[] = {"TIFF"};

inline constexpr TFormat FormatTiff{.Nom = "tiff",
                                    .Fins = FinsTiff,
                                    .Appellations = NomsTiff,
                                    .Reconnait = EstTiff,
                                    .Lit = LitTiff,
                                    .Dates = DatesTiff};

// Ce que les étiquettes du premier répertoire peuvent tenir ensemble hors de lui : bien plus
// que les positions des bandes ou des tuiles d'une image à la borne, qu'une palette ou qu'un
// profil de couleurs. libtiff lit chacune en entier à l'ouverture, même celles qui ne servent
// pas (un XMP, une description, les calques d'un autre programme).
constexpr qint64 EtiquettesMax = 64LL * 1024 * 1024;

// Vrai si le fichier commence par un en-tête TIFF (ou BigTIFF) dont le premier répertoire
// tient dans le fichier, et dont chaque étiquette, comme toutes ensemble, y tient aussi dans
// la borne.
bool EtiquettesAdmises(QIODevice &fichier);

// Une bande (ou une tuile) compressée en JPEG, décodée par libjpeg avec les règles de nos
// JPEG : cent balayages au plus, l'échéance vue entre deux balayages et deux bandes de lignes,
// la mémoire de libjpeg bornée. Les lignes sortent une à une, en 8 bits par échantillon
// (gris, ou RVB quand le fichier est en YCbCr ou en RVB).
struct TBandeJpeg
{
    QByteArrayView Tables; // l'étiquette JPEGTables, vide s'il n'y en a pas
    QByteArrayView Donnees;
    int Largeur = 0; // ce que la bande doit avoir, au moins
    int Hauteur = 0;
    int Composantes = 0;   // 1 ou 3
    bool Rvb = false;      // les composantes sont RVB (sinon YCbCr pour 3)
    qint64 MemoireMax = 0; // ce que libjpeg peut tenir
    const TEcheance *Echeance = nullptr;
};

// Faux si la bande ne se décode pas entière. Ligne reçoit chaque ligne (Largeur pixels de
// Composantes octets), dans l'ordre, Hauteur fois au plus.
bool DecodeBandeJpeg(const TBandeJpeg &bande, const std::function<void(int, const uchar *)> &ligne);

} // namespace Photos
