#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

// L'ajustement à l'écran (--fit) : une image plus grande que le cadre dans un sens au
// moins est réduite, proportions gardées ; une image qui y tient n'est jamais touchée.
namespace Plateforme {
class TTravailConfie;
}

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

// La même moyenne des surfaces, faite au fil des lignes d'une image qu'on décode, sans jamais
// la tenir entière : les lignes, données dans l'ordre, vont par bandes d'une soixantaine ;
// chaque bande complète est réduite en ses lignes de sortie sur un fil du réservoir pendant
// qu'on décode la suivante (une ligne à cheval sur deux bandes sert aux deux). La mémoire : la
// sortie, deux bandes, et les sommes de celle qu'on réduit.
class TReductionEnBandes
{
public:
    // Les pixels des lignes de la source, octets dans l'ordre où libpng les rend : RVB ou RVBA
    // (non prémultiplié) de 8 bits, ou de 16 bits par canal, poids fort en tête.
    enum class TPixels { Rvb8, Rvba8, Rvb16, Rvba16 };

    TReductionEnBandes(QSize source, QSize taille, TPixels pixels);
    ~TReductionEnBandes(); // la bande confiée achevée
    TReductionEnBandes(const TReductionEnBandes &) = delete;
    TReductionEnBandes &operator=(const TReductionEnBandes &) = delete;

    // Faux si la mémoire a manqué, ou si la taille n'est pas une réduction.
    bool Valide() const { return !image.isNull() && !manque; }
    // Où écrire la ligne suivante de la source, de la première à la dernière.
    uchar *Ligne() { return tampons[bande % 2].data() + size_t(y - Premiere(bande)) * octets; }
    // Elle y est : la bande qu'elle finit part au réservoir.
    void Ecrite();
    // RGB32 ou ARGB32_Premultiplied (RGBX64 ou RGBA64_Premultiplied en 16 bits), une fois
    // toutes les lignes écrites ; nulle si la mémoire a manqué.
    QImage Image();

private:
    // Les lignes de la source qu'il faut à une bande, de la première à la dernière comprise ;
    // la bande faite d'elles (la ligne Premiere(bande) + i à lignes + i * pas), de tout fil.
    int Premiere(int bande) const;
    int Derniere(int bande) const;
    void Reduit(int bande, const uchar *lignes, qsizetype pas);
    template <int Canaux, int Octets>
    void ReduitBande(int bande, const uchar *lignes, qsizetype pas);
    void Prepare(int bande);

    const QSize source, taille;
    const TPixels pixels;
    const size_t octets; // d'une ligne de la source
    int lignesParBande = 1, bandes = 0;
    std::vector<qint32> colonnes; // par colonne de la source : rang, première part, seconde part
    QImage image;
    uchar *sortie = nullptr; // les lignes de l'image, sans la détacher d'un autre fil
    qsizetype pasSortie = 0;
    std::atomic<bool> manque{false}; // la mémoire d'une bande
    int y = 0, bande = 0;            // la ligne qu'on attend, la bande qu'elle remplit
    std::vector<uchar> tampons[2];   // la bande qu'on remplit, celle qu'un fil réduit
    std::unique_ptr<Plateforme::TTravailConfie> confiee;
};

} // namespace Ajustement
