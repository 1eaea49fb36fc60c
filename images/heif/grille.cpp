#include "grille.h"

#include "greffons.h"
#include "images/commun/ajustement.h"
#include "platform/parallele.h"

#include <QTransform>
#include <atomic>
#include <vector>

namespace Photos {
namespace {

// Une tuile, décodée en RVB de 24 bits, ajoutée à sa place ; faux si elle ne se lit pas.
bool AjouteTuile(heif_context *contexte, quint64 article, QRect place,
                 const heif_decoding_options &options, Ajustement::TReductionEnMorceaux &reduction)
{
    const TLibHeif &h = *LibHeif();
    heif_image_handle *tuile = nullptr;
    if (h.heif_context_get_image_handle(contexte, heif_item_id(article), &tuile).code !=
        heif_error_Ok)
        return false;
    heif_image *image = nullptr;
    const heif_error e = h.heif_decode_image(tuile, &image, heif_colorspace_RGB,
                                             heif_chroma_interleaved_RGB, &options);
    h.heif_image_handle_release(tuile);
    if (e.code != heif_error_Ok)
        return false;
    int pas = 0;
    const uint8_t *pixels = h.heif_image_get_plane_readonly(image, heif_channel_interleaved, &pas);
    const QSize taille(h.heif_image_get_width(image, heif_channel_interleaved),
                       h.heif_image_get_height(image, heif_channel_interleaved));
    const bool lue = pixels && taille == place.size() && pas >= 3 * taille.width();
    if (lue)
        reduction.Ajoute(pixels, pas, place);
    h.heif_image_release(image);
    return lue;
}

// Les quarts de tour de la grille, dans le sens inverse des aiguilles d'une montre.
QImage Tourne(QImage image, const QList<int> &quarts)
{
    int total = 0;
    for (const int q : quarts)
        total += q;
    return total % 4 ? image.transformed(QTransform().rotate(-90.0 * (total % 4))) : image;
}

} // namespace

QImage ReduitTuileATuile(heif_context *contexte, const TGrilleHeif &grille, QSize tuile,
                         QSize taille, const heif_decoding_options &options,
                         const TEcheance &echeance)
{
    Ajustement::TReductionEnMorceaux reduction(grille.Sortie, taille);
    if (!reduction.Valide() || tuile.isEmpty())
        return {};
    std::atomic<qsizetype> suivante{0};
    std::atomic<bool> echec{false};
    const auto travaille = [&] {
        for (qsizetype i; !echec && (i = suivante++) < grille.Tuiles.size();) {
            const QRect place(QPoint(int(i % grille.Colonnes) * tuile.width(),
                                     int(i / grille.Colonnes) * tuile.height()),
                              tuile);
            try {
                if (echeance.Depassee() ||
                    !AjouteTuile(contexte, grille.Tuiles[i], place, options, reduction))
                    echec = true;
            } catch (const std::bad_alloc &) {
                echec = true; // rien ne sort d'un fil
            }
        }
    };
    // Chaque tuile d'un seul fil, comme libheif les décode, celui de la lecture compris : avec
    // son échéance, ses décodeurs prendraient tous les fils d'une lecture.
    const qsizetype nombre =
        qBound(qsizetype(1), qsizetype(FilsDeDecodage()), grille.Tuiles.size());
    Plateforme::EnParallele(int(nombre), int(nombre), [&](int) {
        const TPourLeFil commeLesAutres(nullptr);
        travaille();
    });
    return echec ? QImage() : Tourne(reduction.Image(), grille.Quarts);
}

} // namespace Photos
