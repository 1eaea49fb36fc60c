#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <atomic>
#include <mutex>
#include <vector>

// L'ajustement à l'écran (--fit) : une image plus grande que le cadre dans un sens au
// moins est réduite, proportions gardées ; une image qui y tient n'est jamais touchée.
namespace Ajustement {

// La plus grande taille aux proportions de l'image qui tient dans le cadre, au moins
// 1 pixel de côté ; la taille de l'image elle-même si elle y tient déjà.
QSize TailleAjustee(QSize image, QSize cadre);

// L'image réduite à la taille qui tient dans le cadre ; rendue telle quelle si elle y tient.
QImage Ajuste(QImage image, QSize cadre);

// L'image réduite à cette taille (au plus la sienne) par moyenne des surfaces (pas de
// crénelage sur une photographie), en une seule passe.
QImage Reduit(QImage image, QSize taille);

// L'image à palette posée à cette place sur une toile transparente de cette taille (ce qui
// déborde est coupé d'avance), réduite à cette taille (au plus celle de la toile) par moyenne
// des surfaces, sans que la toile soit jamais faite : la mémoire suit l'image et la sortie.
QImage ReduitSurToile(const QImage &image, QSize toile, QPoint place, QSize taille);

// La moyenne des surfaces, pour un lecteur qui réduit lui-même : ce que le pixel source n, de
// longueur `reduit` sur un axe où chaque pixel réduit en mesure `source`, donne au pixel
// réduit où il commence et, s'il le déborde, au suivant.
struct TPart
{
    int Rang;
    qint64 Premiere, Seconde;
};
TPart Part(qint64 n, qint64 reduit, qint64 source);

// La même moyenne des surfaces, faite morceau par morceau (les tuiles d'une grille) : chacun
// s'ajoute à sa place sur la toile, de n'importe quel fil, dans n'importe quel ordre, et
// l'image réduite vient à la fin. La mémoire : la sortie, en sommes de 64 bits.
class TReductionEnMorceaux
{
public:
    TReductionEnMorceaux(QSize toile, QSize taille);
    bool Valide() const { return !sommes.empty(); }
    // Les pixels RVB de 24 bits d'un morceau de cette étendue sur la toile ; ce qui déborde
    // de la toile est passé.
    void Ajoute(const uchar *rvb, qsizetype pas, QRect morceau);
    // Opaque, en QImage::Format_RGB32 ; nulle si la mémoire a manqué.
    QImage Image() const;

private:
    const QSize toile, taille;
    std::vector<qint64> sommes; // trois canaux par pixel de sortie
    std::mutex garde;
};

// La même moyenne des surfaces, faite au fil des lignes d'une image qu'on décode : la sortie en
// bandes de lignes, chacune faite d'un trait des seules lignes de la source qui la touchent
// (une ligne à cheval sur deux bandes sert aux deux), de n'importe quel fil, dans n'importe
// quel ordre. La mémoire : la sortie, et la bande en cours de chaque fil.
class TReductionEnBandes
{
public:
    // Les pixels des lignes de la source, octets dans l'ordre où libpng les rend : RVB ou RVBA
    // (non prémultiplié) de 8 bits, ou de 16 bits par canal, poids fort en tête.
    enum class TPixels { Rvb8, Rvba8, Rvb16, Rvba16 };

    TReductionEnBandes(QSize source, QSize taille, TPixels pixels);
    // Faux si la mémoire a manqué, ou si la taille n'est pas une réduction.
    bool Valide() const { return !image.isNull() && !manque; }
    int Bandes() const { return bandes; }
    // Les lignes de la source qu'il faut à cette bande, de la première à la dernière comprise.
    int Premiere(int bande) const;
    int Derniere(int bande) const;
    // La bande faite de ses lignes de la source : la ligne Premiere(bande) + i à lignes + i * pas.
    void Reduit(int bande, const uchar *lignes, qsizetype pas);
    // RGB32 ou ARGB32_Premultiplied (RGBX64 ou RGBA64_Premultiplied en 16 bits), une fois
    // chaque bande faite.
    QImage Image() const { return image; }

private:
    template <int Canaux, int Octets>
    void ReduitBande(int bande, const uchar *lignes, qsizetype pas);

    const QSize source, taille;
    const TPixels pixels;
    int lignesParBande = 1, bandes = 0;
    std::vector<qint32> colonnes; // par colonne de la source : rang, première part, seconde part
    QImage image;
    uchar *sortie = nullptr; // les lignes de l'image, sans la détacher d'un autre fil
    qsizetype pasSortie = 0;
    std::atomic<bool> manque{false}; // la mémoire d'une bande
};

} // namespace Ajustement
