// Les JPEG XL, lus par libjxl au fil du fichier (par blocs), sur ses fils de travail. La taille
// est bornée avant qu'il décode ; ses fils regardent l'échéance à chaque étape et à chaque
// tâche. Avec --fit, une image plus grande que huit fois l'écran s'arrête à sa passe basse
// (le DC, le huitième de chaque côté), que libjxl rend à pleine taille : le reste du flux
// n'est pas décodé. Les couleurs des pixels rendus, qu'il décrit, vont à PoseEspace.
// libjxl 0.7 tient, en plus de l'image qu'il rend, quelque 16 à 18 octets par pixel (ses plans
// de flottants, ou les canaux entiers d'une image sans perte) : ce que son décodeur en garde,
// comme les coefficients d'un JPEG progressif, borné par la taille admise.
#include "jxl.h"

#include "images/commun/ajustement.h"
#include "images/commun/bornes.h"
#include "images/commun/couleurs.h"
#include "images/commun/fils.h"
#include "images/commun/source.h"

#include <atomic>
#include <jxl/decode.h>
#include <jxl/thread_parallel_runner.h>
#include <memory>

namespace Photos {
namespace {

constexpr qint64 Bloc = 1024 * 1024;

struct TLibere
{
    void operator()(JxlDecoder *d) const { JxlDecoderDestroy(d); }
};

// Les fils de libjxl sous l'échéance : une étape parallèle ne commence pas passé elle, ni
// aucune de ses tâches ; l'étape interrompue rend une erreur, et libjxl s'arrête là.
class TFilsBornes
{
public:
    explicit TFilsBornes(const TEcheance &echeance) : echeance(echeance)
    {
        if (const int n = FilsDeDecodage(); n > 0)
            fils = JxlThreadParallelRunnerCreate(nullptr, size_t(n));
    }
    ~TFilsBornes()
    {
        if (fils)
            JxlThreadParallelRunnerDestroy(fils);
    }
    TFilsBornes(const TFilsBornes &) = delete;
    TFilsBornes &operator=(const TFilsBornes &) = delete;

    static JxlParallelRetCode Lance(void *bornes, void *opaque, JxlParallelRunInit init,
                                    JxlParallelRunFunction tache, uint32_t debut, uint32_t fin)
    {
        auto *b = static_cast<TFilsBornes *>(bornes);
        if (b->Arrete())
            return -1;
        TEtape etape{b, opaque, init, tache};
        JxlParallelRetCode code = 0;
        if (b->fils) {
            code = JxlThreadParallelRunner(b->fils, &etape, Prepare, Tache, debut, fin);
        } else {
            code = init(opaque, 1);
            for (uint32_t i = debut; code == 0 && i < fin; ++i)
                Tache(&etape, i, 0);
        }
        return b->arrete.load(std::memory_order_relaxed) ? -1 : code;
    }

private:
    struct TEtape
    {
        TFilsBornes *Bornes;
        void *Opaque;
        JxlParallelRunInit Init;
        JxlParallelRunFunction Tache;
    };

    static JxlParallelRetCode Prepare(void *etape, size_t fils)
    {
        const auto *e = static_cast<TEtape *>(etape);
        return e->Init(e->Opaque, fils);
    }
    static void Tache(void *etape, uint32_t valeur, size_t fil)
    {
        const auto *e = static_cast<TEtape *>(etape);
        if (!e->Bornes->Arrete())
            e->Tache(e->Opaque, valeur, fil);
    }

    bool Arrete()
    {
        if (!arrete.load(std::memory_order_relaxed) && echeance.Depassee())
            arrete.store(true, std::memory_order_relaxed);
        return arrete.load(std::memory_order_relaxed);
    }

    const TEcheance &echeance;
    void *fils = nullptr;
    std::atomic<bool> arrete{false};
};

// Le fichier donné à libjxl par blocs : ce qu'il n'a pas encore pris reste devant la suite.
class TEntree
{
public:
    TEntree(JxlDecoder *decodeur, QIODevice &fichier) : decodeur(decodeur), fichier(fichier) {}

    // Faux s'il ne reste rien à donner, ou si la lecture échoue.
    bool Suite()
    {
        const size_t gardes = JxlDecoderReleaseInput(decodeur);
        tampon.remove(0, tampon.size() - qsizetype(gardes));
        const qint64 n = qMin(Bloc, fichier.size() - fichier.pos());
        const QByteArray lus = n > 0 ? fichier.read(n) : QByteArray();
        if (n <= 0 || lus.size() != n)
            return false;
        tampon += lus;
        // L'entrée n'est jamais dite close : un fichier qui finit trop tôt laisse libjxl en
        // demander encore, et il est dit tronqué.
        JxlDecoderSetInput(decodeur, reinterpret_cast<const uint8_t *>(tampon.constData()),
                           size_t(tampon.size()));
        return true;
    }

private:
    JxlDecoder *decodeur;
    QIODevice &fichier;
    QByteArray tampon;
};

QPointF Point(const double xy[2])
{
    return QPointF(xy[0], xy[1]);
}

// Les nombres d'un espace décrit par libjxl ; ceux qu'il nomme ne sont pas dans ses champs.
TEspaceDecrit Decrit(const JxlColorEncoding &c)
{
    TEspaceDecrit espace;
    espace.Gris = c.color_space == JXL_COLOR_SPACE_GRAY;
    switch (c.white_point) {
    case JXL_WHITE_POINT_E:
        espace.Blanc = QPointF(1 / 3.0, 1 / 3.0);
        break;
    case JXL_WHITE_POINT_DCI:
        espace.Blanc = QPointF(0.314, 0.351);
        break;
    case JXL_WHITE_POINT_CUSTOM:
        espace.Blanc = Point(c.white_point_xy);
        break;
    default:
        break;
    }
    switch (c.primaries) {
    case JXL_PRIMARIES_2100:
        espace.Rouge = {0.708, 0.292};
        espace.Vert = {0.170, 0.797};
        espace.Bleu = {0.131, 0.046};
        break;
    case JXL_PRIMARIES_P3:
        espace.Rouge = {0.680, 0.320};
        espace.Vert = {0.265, 0.690};
        espace.Bleu = {0.150, 0.060};
        break;
    case JXL_PRIMARIES_CUSTOM:
        espace.Rouge = Point(c.primaries_red_xy);
        espace.Vert = Point(c.primaries_green_xy);
        espace.Bleu = Point(c.primaries_blue_xy);
        break;
    default:
        break;
    }
    using TCourbe = TEspaceDecrit::TCourbe;
    switch (c.transfer_function) {
    case JXL_TRANSFER_FUNCTION_709:
        espace.Courbe = TCourbe::Bt709;
        break;
    case JXL_TRANSFER_FUNCTION_LINEAR:
        espace.Courbe = TCourbe::Lineaire;
        break;
    case JXL_TRANSFER_FUNCTION_PQ:
        espace.Courbe = TCourbe::Pq;
        break;
    case JXL_TRANSFER_FUNCTION_HLG:
        espace.Courbe = TCourbe::Hlg;
        break;
    case JXL_TRANSFER_FUNCTION_DCI:
        espace.Courbe = TCourbe::Dci;
        break;
    case JXL_TRANSFER_FUNCTION_GAMMA: // libjxl donne l'exposant qui encode
        espace.Courbe = c.gamma > 0 ? TCourbe::Gamma : TCourbe::Srgb;
        espace.Gamma = c.gamma > 0 ? 1 / c.gamma : 2.2;
        break;
    default:
        break;
    }
    return espace;
}

JxlColorEncoding Srgb(bool gris)
{
    JxlColorEncoding c{};
    c.color_space = gris ? JXL_COLOR_SPACE_GRAY : JXL_COLOR_SPACE_RGB;
    c.white_point = JXL_WHITE_POINT_D65;
    c.primaries = JXL_PRIMARIES_SRGB;
    c.transfer_function = JXL_TRANSFER_FUNCTION_SRGB;
    c.rendering_intent = JXL_RENDERING_INTENT_PERCEPTUAL;
    return c;
}

// Ce que l'on sait de l'image avant ses pixels.
struct TJxl
{
    QSize Montree; // orientée
    bool Alpha = false;
    bool Profonde = false; // plus de 8 bits, ou une courbe HDR : 16 bits par canal
    TEspaceDecrit Espace;
};

bool Entete(JxlDecoder *d, const TDemande &demande, TJxl &jxl)
{
    JxlBasicInfo info;
    if (JxlDecoderGetBasicInfo(d, &info) != JXL_DEC_SUCCESS || info.xsize > 1u << 30 ||
        info.ysize > 1u << 30)
        return false;
    const bool couchee = info.orientation >= JXL_ORIENT_TRANSPOSE;
    jxl.Montree =
        couchee ? QSize(int(info.ysize), int(info.xsize)) : QSize(int(info.xsize), int(info.ysize));
    jxl.Alpha = info.alpha_bits > 0;
    jxl.Profonde = info.bits_per_sample > 8;
    if (!TailleAdmise(jxl.Montree))
        return false;
    demande.Echeance.Accorde(jxl.Montree);
    return true;
}

// Les pixels d'une image avec perte (XYB) peuvent sortir dans tout espace décrit : celui de
// l'original s'il en a un (PQ et HLG compris : leur conversion est celle de PoseEspace), sRGB
// s'il n'a qu'un profil ICC. Puis l'espace des pixels rendus, tel que libjxl le dit.
bool Couleurs(JxlDecoder *d, TJxl &jxl)
{
    JxlBasicInfo info;
    JxlDecoderGetBasicInfo(d, &info);
    const bool gris = info.num_color_channels == 1;
    JxlColorEncoding original;
    const bool decrit =
        JxlDecoderGetColorAsEncodedProfile(d, nullptr, JXL_COLOR_PROFILE_TARGET_ORIGINAL,
                                           &original) == JXL_DEC_SUCCESS &&
        original.color_space != JXL_COLOR_SPACE_XYB &&
        original.color_space != JXL_COLOR_SPACE_UNKNOWN;
    if (!info.uses_original_profile) {
        const JxlColorEncoding voulu = decrit ? original : Srgb(gris);
        JxlDecoderSetPreferredColorProfile(d, &voulu);
    }
    JxlColorEncoding rendu;
    if (JxlDecoderGetColorAsEncodedProfile(d, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &rendu) ==
        JXL_DEC_SUCCESS) {
        jxl.Espace = Decrit(rendu);
        const auto courbe = jxl.Espace.Courbe;
        jxl.Profonde = jxl.Profonde || courbe == TEspaceDecrit::TCourbe::Pq ||
                       courbe == TEspaceDecrit::TCourbe::Hlg;
        return true;
    }
    size_t taille = 0;
    if (JxlDecoderGetICCProfileSize(d, nullptr, JXL_COLOR_PROFILE_TARGET_DATA, &taille) !=
            JXL_DEC_SUCCESS ||
        qint64(taille) > ProfilMax)
        return true; // les pixels tels quels
    jxl.Espace.Icc.resize(qsizetype(taille));
    return JxlDecoderGetColorAsICCProfile(d, nullptr, JXL_COLOR_PROFILE_TARGET_DATA,
                                          reinterpret_cast<uint8_t *>(jxl.Espace.Icc.data()),
                                          taille) == JXL_DEC_SUCCESS;
}

bool Sortie(JxlDecoder *d, const TJxl &jxl, QImage &image)
{
    const QImage::Format format =
        jxl.Profonde ? (jxl.Alpha ? QImage::Format_RGBA64 : QImage::Format_RGBX64)
                     : (jxl.Alpha ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888);
    image = QImage(jxl.Montree, format);
    if (image.isNull())
        return false;
    const JxlPixelFormat pixels{4, jxl.Profonde ? JXL_TYPE_UINT16 : JXL_TYPE_UINT8,
                                JXL_NATIVE_ENDIAN, size_t(image.bytesPerLine())};
    size_t voulus = 0;
    return JxlDecoderImageOutBufferSize(d, &pixels, &voulus) == JXL_DEC_SUCCESS &&
           qint64(voulus) <= image.sizeInBytes() &&
           JxlDecoderSetImageOutBuffer(d, &pixels, image.bits(), size_t(image.sizeInBytes())) ==
               JXL_DEC_SUCCESS;
}

// Avec --fit : la passe qui vient d'arriver suffit-elle (son détail, de tant de fois moins de
// chaque côté, reste au-dessus de ce qui se montre) ?
bool PasseSuffit(JxlDecoder *d, const TJxl &jxl, QSize cadre)
{
    const auto rapport = qint64(JxlDecoderGetIntendedDownsamplingRatio(d));
    const QSize reduite = Ajustement::TailleAjustee(jxl.Montree, cadre);
    return rapport > 1 && reduite.width() * rapport <= jxl.Montree.width() &&
           reduite.height() * rapport <= jxl.Montree.height();
}

} // namespace

bool EstJxl(QByteArrayView tete)
{
    return tete.startsWith("\xFF\x0A") ||
           tete.startsWith(QByteArrayView("\0\0\0\x0CJXL \r\n\x87\n", 12));
}

// La première image (d'une animation, sa première, sur toute la toile), orientée comme le
// fichier le dit.
QImage LitJxl(QIODevice &original, const TDemande &demande)
{
    TSource fichier(original, &demande.Echeance);
    const std::unique_ptr<JxlDecoder, TLibere> decodeur(JxlDecoderCreate(nullptr));
    JxlDecoder *d = decodeur.get();
    TFilsBornes fils(demande.Echeance);
    const bool parPasses = !demande.Cadre.isEmpty();
    if (!d ||
        JxlDecoderSubscribeEvents(
            d, JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING | JXL_DEC_FULL_IMAGE |
                   (parPasses ? JXL_DEC_FRAME_PROGRESSION : 0)) != JXL_DEC_SUCCESS ||
        JxlDecoderSetParallelRunner(d, TFilsBornes::Lance, &fils) != JXL_DEC_SUCCESS ||
        (parPasses && JxlDecoderSetProgressiveDetail(d, kPasses) != JXL_DEC_SUCCESS))
        return {};
    // Ses fils travaillent pour la lecture : leur temps compte.
    demande.Echeance.CompteLeProcessus();
    TEntree entree(d, fichier);
    TJxl jxl;
    QImage image;
    for (;;) {
        switch (JxlDecoderProcessInput(d)) {
        case JXL_DEC_NEED_MORE_INPUT:
            if (!entree.Suite()) {
                Refuse(TRefus::Tronque);
                return {};
            }
            break;
        case JXL_DEC_BASIC_INFO:
            if (!Entete(d, demande, jxl))
                return {};
            break;
        case JXL_DEC_COLOR_ENCODING:
            if (!Couleurs(d, jxl))
                return {};
            break;
        case JXL_DEC_NEED_IMAGE_OUT_BUFFER:
            if (!Sortie(d, jxl, image))
                return {};
            break;
        case JXL_DEC_FRAME_PROGRESSION:
            if (!PasseSuffit(d, jxl, demande.Cadre))
                break;
            if (JxlDecoderFlushImage(d) != JXL_DEC_SUCCESS)
                return {};
            [[fallthrough]];
        case JXL_DEC_FULL_IMAGE:
            if (image.isNull())
                return {};
            PoseEspace(image, jxl.Espace);
            return image;
        default: // une erreur, ou la fin sans image
            return {};
        }
    }
}

} // namespace Photos
