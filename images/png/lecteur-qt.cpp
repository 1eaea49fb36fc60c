#include "lecteur-qt.h"

#include "bitmap/limites.h"
#include "images/commun/bornes.h"

#include <QImageReader>
#include <mutex>

namespace Photos {
namespace {

// La limite d'allocation des lecteurs de Qt est une seule pour tout le processus : posée
// une fois, à la hauteur de nos bornes (128 Mi pixels de 16 bits par canal, 8 octets).
void PoseLimiteAllocation()
{
    static std::once_flag posee;
    std::call_once(posee, [] {
        QImageReader::setAllocationLimit(static_cast<int>(Bitmap::PixelsMax * 8 / (1024 * 1024)));
    });
}

} // namespace

QImage LitParQt(QIODevice &source, const QByteArray &format, const TDemande &demande)
{
    PoseLimiteAllocation();
    QImageReader lecteur(&source, format);
    lecteur.setAutoDetectImageFormat(false);
    lecteur.setAutoTransform(true);
    // La taille annoncée, avant tout décodage ; l'image lue devra l'avoir.
    const QSize annoncee = lecteur.size();
    if (!TailleAdmise(annoncee))
        return {};
    demande.Echeance.Accorde(annoncee);
    const bool tournee = lecteur.transformation() & QImageIOHandler::TransformationRotate90;
    QImage image;
    if (!lecteur.read(&image) || image.size() != (tournee ? annoncee.transposed() : annoncee))
        return {};
    return image;
}

} // namespace Photos
