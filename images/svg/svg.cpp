// Les SVG, dessinés par Qt SVG à la taille où ils se montrent : la leur, ou celle qui tient
// dans le cadre de --fit. Qt ne reçoit que le document récrit par ParcourtSvg, et dessine sous
// l'échéance (TDessinBorne).
#include "svg.h"

#include "dessin-borne.h"
#include "images/commun/ajustement.h"
#include "images/commun/bornes.h"
#include "images/commun/source.h"
#include "images/exif/zone.h"
#include "parcours-svg.h"

#include <QPainter>
#include <QSvgRenderer>

namespace Photos {
namespace {

// Un document plus long n'est pas lu : Qt en tiendrait l'arbre entier, bien plus lourd que lui.
constexpr qint64 DocumentMax = 16 * 1024 * 1024;
// Ce qu'on lit du début d'un fichier pour y trouver la racine, derrière prologue et DTD.
constexpr quint64 DebutMax = 64 * 1024;

// Ce qui peut précéder la racine : un indicateur d'ordre UTF-8, des blancs.
QByteArrayView SansPreambule(QByteArrayView tete)
{
    if (tete.startsWith("\xEF\xBB\xBF"))
        tete = tete.sliced(3);
    while (!tete.isEmpty() &&
           (tete[0] == ' ' || tete[0] == '\t' || tete[0] == '\r' || tete[0] == '\n'))
        tete = tete.sliced(1);
    return tete;
}

} // namespace

// Un texte qui commence comme un document XML ; que sa racine soit <svg>, ExamineSvg le juge.
bool EstSvg(QByteArrayView tete)
{
    const QByteArrayView debut = SansPreambule(tete);
    return debut.startsWith("<?xml") || debut.startsWith("<svg") || debut.startsWith("<!--") ||
           debut.startsWith("<!DOCTYPE");
}

bool ExamineSvg(const Exif::TZone &fichier)
{
    return RacineSvg(fichier.Octets(0, qMin(fichier.Taille(), DebutMax)));
}

QImage LitSvg(QIODevice &original, const TDemande &demande)
{
    TSource fichier(original, &demande.Echeance);
    if (fichier.size() > DocumentMax) {
        Refuse(TRefus::Memoire);
        return {};
    }
    const QByteArray document = fichier.readAll();
    if (document.size() != fichier.size())
        return {};
    const TSvgParcouru parcouru = ParcourtSvg(document);
    if (parcouru.Elements > ElementsMax || parcouru.Dessines > DessinesMax) {
        Refuse(parcouru.Elements > ElementsMax ? TRefus::Memoire : TRefus::TropLong);
        return {};
    }
    QSvgRenderer dessin;
    if (parcouru.Document.isEmpty() || !dessin.load(parcouru.Document))
        return {};
    const QSize propre = dessin.defaultSize();
    const QSize montree = Ajustement::TailleAjustee(propre, demande.Cadre);
    if (propre.isEmpty() || !TailleAdmise(montree) || demande.Echeance.Depassee())
        return {};
    demande.Echeance.Accorde(montree);
    // Le peintre de Qt remplit les grandes surfaces sur ses propres fils : leur temps compte.
    demande.Echeance.CompteLeProcessus();
    QImage image(montree, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(Qt::transparent);
    TDessinBorne borne(image, demande.Echeance);
    QPainter peintre(&borne);
    peintre.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    dessin.render(&peintre, QRectF(QPointF(0, 0), montree));
    peintre.end();
    return demande.Echeance.Depassee() ? QImage() : image;
}

} // namespace Photos
