#pragma once

#include "images/commun/echeance.h"

#include <QSize>
#include <QtGlobal>

namespace Photos {

// Ce que libwebp tiendra pour décoder un flux sans perte, lu de son en-tête avant lui : les
// images des transformations parcourues (sans rien en garder), puis, de l'image elle-même, le
// cache de couleurs et la taille de l'image d'entropie, qui borne le nombre de groupes de
// codes de Huffman (un par pixel de cette image au plus, et 65 536).
struct TFluxSansPerte
{
    qint64 Groupes = 1;
    int BitsCache = 0;
    qint64 PixelsAnnexes = 0; // des images des transformations et d'entropie
};

// Le flux d'une image de cette taille, juste après son en-tête de cinq octets (ou d'un
// canal alpha sans perte, juste après son octet d'en-tête). Faux s'il ne se lit pas jusqu'à
// l'image d'entropie, ou passé l'échéance.
bool LitFluxSansPerte(const uchar *octets, qsizetype n, QSize taille, const TEcheance &echeance,
                      TFluxSansPerte &flux);

// Les octets que libwebp réserve pour ces groupes de codes : chacun une table à la taille
// qu'annonce le cache, plus sa tête.
qint64 OctetsHuffman(const TFluxSansPerte &flux);

} // namespace Photos
