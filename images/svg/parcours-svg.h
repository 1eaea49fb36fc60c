#pragma once

#include <QByteArray>
#include <QtGlobal>

// Le parcours d'un document SVG avant Qt SVG : ce qu'on lui donne, et ce que son dessin coûtera.
namespace Photos {

struct TSvgParcouru
{
    // Le document récrit : ni instruction de traitement, ni DTD, ni <image> qui nomme autre
    // chose qu'une image PNG, JPEG, GIF ou WebP qu'il porte en lui (data:). Vide s'il ne se
    // lit pas, ou si sa racine n'est pas <svg>.
    QByteArray Document;
    // Les éléments du document, ce que Qt en tiendra (quelque 500 octets chacun).
    qint64 Elements = 0;
    // Les éléments que le dessin parcourra, chaque <use> compté pour ce qu'il répète ;
    // DessinesMax + 1 au-delà, ou quand une référence se mord la queue.
    qint64 Dessines = 0;
};

// Au-delà, le document n'est pas lu : l'arbre que Qt en tiendrait passerait 64 Mio.
constexpr qint64 ElementsMax = 1 << 17;
// Au-delà, le document n'est pas dessiné : ce que 1 000 dessins de 1 000 éléments font, bien
// plus que toute illustration (une carte du monde en a quelques dizaines de milliers).
constexpr qint64 DessinesMax = 1 << 20;

TSvgParcouru ParcourtSvg(const QByteArray &document);

// Vrai si ce début de document a <svg> pour racine (ce qui précède, prologue, commentaires,
// DTD, passé).
bool RacineSvg(const QByteArray &debut);

} // namespace Photos
