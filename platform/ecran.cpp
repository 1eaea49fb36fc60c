#include "ecran.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QtMath>
#include <cmath>

namespace Plateforme {
namespace {
std::optional<QRect> ecranImpose;
QPointer<QScreen> ecranChoisi;
QString nomChoisi; // un écran rebranché (ou que le serveur refait) sous ce nom le redevient

// La plus grande longueur logique qui, arrondie par Qt, tient dans ces pixels réels.
int LongueurLogique(int reels, double facteur)
{
    int n = static_cast<int>(std::floor(reels / facteur));
    while (qRound((n + 1) * facteur) <= reels)
        ++n;
    while (n > 0 && qRound(n * facteur) > reels)
        --n;
    return n;
}

// Qt ne donne de l'écran que sa longueur logique arrondie : parmi les longueurs réelles
// qui la donnent, la plus proche du produit ; à égalité la paire, comme le sont celles des
// écrans.
int LongueurReelle(int logique, double facteur)
{
    const double produit = logique * facteur;
    int meilleure = qRound(produit);
    double ecart = -1;
    for (int n = qFloor(produit - facteur); n <= qCeil(produit + facteur); ++n) {
        if (n < 0 || qRound(n / facteur) != logique)
            continue;
        const double e = std::abs(n - produit);
        if (ecart < 0 || e < ecart || (e == ecart && n % 2 == 0)) {
            meilleure = n;
            ecart = e;
        }
    }
    return meilleure;
}
} // namespace

QRect EcranLogique(const QRect &reel, double facteur)
{
    if (facteur <= 0)
        facteur = 1;
    return {reel.topLeft(),
            QSize(LongueurLogique(reel.width(), facteur), LongueurLogique(reel.height(), facteur))};
}

QScreen *EcranDuDiaporama()
{
    if (!ecranChoisi && !nomChoisi.isEmpty())
        for (QScreen *ecran : QGuiApplication::screens())
            if (ecran->name() == nomChoisi)
                ecranChoisi = ecran;
    return ecranChoisi ? ecranChoisi.data() : QGuiApplication::primaryScreen();
}

bool ChoisitEcran(int numero)
{
    const QList<QScreen *> ecrans = QGuiApplication::screens();
    if (numero < 1 || numero > ecrans.size())
        return false;
    ecranChoisi = ecrans[numero - 1];
    nomChoisi = ecranChoisi->name();
    return true;
}

QRect Ecran()
{
    if (ecranImpose)
        return *ecranImpose;
    const QScreen *ecran = EcranDuDiaporama();
    if (!ecran)
        return {0, 0, 640, 480};
    const QRect logique = ecran->geometry();
    const double facteur = ecran->devicePixelRatio();
    const QSize reelle(LongueurReelle(logique.width(), facteur),
                       LongueurReelle(logique.height(), facteur));
    return EcranLogique(QRect(logique.topLeft(), reelle), facteur);
}

void FixeEcran(std::optional<QRect> ecran)
{
    ecranImpose = ecran;
}

QSize TailleEcran()
{
    return Ecran().size();
}

void FixeTailleEcran(std::optional<QSize> taille)
{
    if (taille)
        FixeEcran(QRect(QPoint(0, 0), *taille));
    else
        FixeEcran(std::nullopt);
}

void CentreSurEcran(QWidget &fenetre)
{
    const QRect ecran = Ecran();
    fenetre.move(ecran.left() + (ecran.width() - fenetre.width()) / 2,
                 ecran.top() + (ecran.height() - fenetre.height()) / 2);
}

} // namespace Plateforme
