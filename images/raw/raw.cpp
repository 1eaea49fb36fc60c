// Les RAW, lus par LibRaw. Ses métadonnées d'abord (la taille du capteur, l'orientation, où est
// le plus grand aperçu), sans rien décoder : le plus grand aperçu JPEG, quand il couvre ce qui
// se montrera (le cadre de --fit, ou l'écran), passe par notre lecteur de JPEG ; sinon LibRaw
// dématrice à demi-taille, ses tailles jugées avant qu'il alloue, son temps sous l'échéance
// (ses lectures échouent passé elle, et son rappel de progression l'arrête).
#include "raw.h"

#include "flux-raw.h"
#include "images/commun/ajustement.h"
#include "images/commun/bornes.h"
#include "images/commun/source.h"
#include "images/commun/toile.h"
#include "images/jpeg/jpeg.h"

#include <libraw/libraw.h>
#include <memory>

namespace Photos {
namespace {

// Ce que LibRaw peut allouer pour une lecture, en Mio : le capteur entier à 16 bits par
// photosite, à la borne de 128 Mi pixels, et sa demi-image (quatre canaux de 16 bits).
constexpr unsigned MemoireLibRaw = 1024;

// L'orientation d'EXIF (1 à 8) que dit le retournement de LibRaw (ses bits : miroir
// horizontal, vertical, transposition).
int Orientation(int flip)
{
    static constexpr int Exif[8] = {1, 2, 4, 3, 5, 8, 6, 7};
    return Exif[flip & 7];
}

int Progression(void *echeance, LibRaw_progress, int, int)
{
    return static_cast<const TEcheance *>(echeance)->Depassee() ? 1 : 0;
}

struct TLibere
{
    void operator()(libraw_processed_image_t *image) const { LibRaw::dcraw_clear_mem(image); }
};

// La taille que l'aperçu doit avoir : ce qui se montrera de la photo entière (orientée) dans
// le cadre, ou l'écran ; sans l'un ni l'autre, ce que donnerait le dématriçage.
QSize Voulue(QSize photo, const TDemande &demande)
{
    const QSize cadre = !demande.Cadre.isEmpty()   ? demande.Cadre
                        : !demande.Ecran.isEmpty() ? demande.Ecran
                                                   : photo / 2;
    return Ajustement::TailleAjustee(photo, cadre);
}

// Le plus grand aperçu, s'il est un JPEG qui couvre la taille voulue ; nulle sinon.
QImage Apercu(LibRaw &raw, QIODevice &fichier, QSize photo, const TDemande &demande)
{
    const libraw_thumbnail_t &apercu = raw.imgdata.thumbnail;
    const qint64 debut = raw.get_internal_data_pointer()->internal_data.toffset;
    const QSize taille(apercu.twidth, apercu.theight);
    const bool couche = raw.imgdata.sizes.flip & 4;
    const QSize oriente = couche ? taille.transposed() : taille;
    const QSize voulue = Voulue(photo, demande);
    if (apercu.tlength < 4 || debut <= 0 || debut + apercu.tlength > fichier.size() ||
        oriente.width() < voulue.width() || oriente.height() < voulue.height())
        return {};
    TSource jpeg(fichier, &demande.Echeance, {TPlage(debut, apercu.tlength)});
    if (!EstJpeg(jpeg.peek(4)))
        return {};
    const QImage image = LitJpeg(jpeg, demande);
    if (image.isNull())
        return {};
    return Oriente(image, Orientation(raw.imgdata.sizes.flip));
}

// Le dématriçage à demi-taille, en sRGB (sa courbe), la balance des blancs de l'appareil.
QImage Dematrice(LibRaw &raw, const TDemande &demande)
{
    libraw_output_params_t &reglages = raw.imgdata.params;
    reglages.half_size = 1;
    reglages.use_camera_wb = 1;
    reglages.output_color = 1;
    reglages.output_bps = 8;
    reglages.gamm[0] = 1 / 2.4;
    reglages.gamm[1] = 12.92;
    // L'orientation, c'est nous : LibRaw remplace alors la sienne par celle-ci.
    const int orientation = Orientation(raw.imgdata.sizes.flip);
    reglages.user_flip = 0;
    // Une lecture au-delà de la fin lève chez LibRaw une erreur d'entrée : le fichier est coupé
    // (ou l'échéance, qui fait échouer les lectures, est passée : elle l'emporte alors).
    if (const int erreur = raw.unpack(); erreur != LIBRAW_SUCCESS) {
        if (erreur == LIBRAW_IO_ERROR)
            Refuse(TRefus::Tronque);
        return {};
    }
    if (raw.dcraw_process() != LIBRAW_SUCCESS)
        return {};
    int erreur = 0;
    const std::unique_ptr<libraw_processed_image_t, TLibere> rendue(
        raw.dcraw_make_mem_image(&erreur));
    if (!rendue || rendue->type != LIBRAW_IMAGE_BITMAP || rendue->colors != 3 ||
        rendue->bits != 8 || !TailleAdmise(QSize(rendue->width, rendue->height)))
        return {};
    QImage image(rendue->width, rendue->height, QImage::Format_RGB32);
    if (image.isNull() || demande.Echeance.Depassee())
        return {};
    for (int y = 0; y < image.height(); ++y) {
        const uchar *o = rendue->data + qsizetype(y) * rendue->width * 3;
        auto *ligne = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x, o += 3)
            ligne[x] = qRgb(o[0], o[1], o[2]);
    }
    return Oriente(std::move(image), orientation);
}

} // namespace

QImage LitRaw(QIODevice &original, const TDemande &demande)
{
    TSource fichier(original, &demande.Echeance);
    // Un objet de LibRaw tient près d'un demi-Mio : sur le tas.
    const auto raw = std::make_unique<LibRaw>(LIBRAW_OPIONS_NO_MEMERR_CALLBACK |
                                              LIBRAW_OPIONS_NO_DATAERR_CALLBACK);
    raw->set_progress_handler(Progression, const_cast<TEcheance *>(&demande.Echeance));
    raw->imgdata.params.max_raw_memory_mb = MemoireLibRaw;
    TFluxRaw flux(fichier, [&raw] { raw->setCancelFlag(); });
    if (raw->open_datastream(&flux) != LIBRAW_SUCCESS)
        return {};
    const libraw_image_sizes_t &tailles = raw->imgdata.sizes;
    const QSize capteur(tailles.raw_width, tailles.raw_height);
    const QSize visible(tailles.width, tailles.height);
    const QSize photo = tailles.flip & 4 ? visible.transposed() : visible;
    if (!TailleAdmise(capteur) || !TailleAdmise(photo))
        return {};
    demande.Echeance.Accorde(capteur);
    // LibRaw dématrice sur les fils d'OpenMP : leur temps compte.
    demande.Echeance.CompteLeProcessus();
    const QImage apercu = Apercu(*raw, fichier, photo, demande);
    return apercu.isNull() ? Dematrice(*raw, demande) : apercu;
}

} // namespace Photos
