// Les photos JPEG, lues par libjpeg-turbo avec nos propres gestionnaires : d'erreurs (un
// avertissement de données abîmées ou manquantes est un échec), de source (le fichier ouvert,
// lu par blocs), de segments (l'orientation EXIF et le profil de couleurs, sans rien garder
// d'autre) et d'avancement (cent balayages au plus, l'échéance).
#include "jpeg.h"

#include "images/commun/ajustement.h"
#include "images/commun/bornes.h"
#include "images/commun/cmjn.h"
#include "images/commun/toile.h"
#include "segments-jpeg.h"

#include <QColorSpace>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <jerror.h>
#include <jpeglib.h>
#include <memory>

namespace Photos {
namespace {

// Au-delà, un JPEG est tenu pour abîmé : les vrais en ont une douzaine au plus, et chacun
// refait un passage sur toute l'image.
constexpr int BalayagesMax = 100;
constexpr qint64 TamponSource = 64 * 1024;

#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr J_COLOR_SPACE SortieRgb32 = JCS_EXT_BGRX;
#else
constexpr J_COLOR_SPACE SortieRgb32 = JCS_EXT_XRGB;
#endif

// Ces avertissements ne disent rien des données de l'image : une version de JFIF inconnue, une
// transformation d'Adobe inconnue (libjpeg s'en tient aux composantes), des octets étrangers
// entre deux segments, que libjpeg saute (le balayage qui précède avait toutes ses données).
bool Benin(int code)
{
    return code == JWRN_JFIF_MAJOR || code == JWRN_ADOBE_XFORM || code == JWRN_EXTRANEOUS_DATA;
}

// Ce que tient un décodage ; libjpeg le retrouve par client_data. Entre setjmp et la fin du
// décodage, rien n'a de destructeur à passer : ce qui vit le temps du décodage est ici.
class TDecodeurJpeg
{
public:
    TDecodeurJpeg(QIODevice &fichier, const TDemande &demande)
        : fichier(fichier), demande(demande), tampon(new JOCTET[TamponSource])
    {
    }
    ~TDecodeurJpeg() { jpeg_destroy_decompress(&info); }
    TDecodeurJpeg(const TDecodeurJpeg &) = delete;
    TDecodeurJpeg &operator=(const TDecodeurJpeg &) = delete;

    QImage Lit();

private:
    bool Decode();
    bool Prepare();
    void PrepareCouleurs();
    bool BalayagesComplets() const;
    bool ComposantesBalayees() const;
    void LitLignes();

    static TDecodeurJpeg &De(j_common_ptr c)
    {
        return *static_cast<TDecodeurJpeg *>(c->client_data);
    }
    static TDecodeurJpeg &De(j_decompress_ptr c)
    {
        return *static_cast<TDecodeurJpeg *>(c->client_data);
    }
    [[noreturn]] static void Echec(j_common_ptr c) { std::longjmp(De(c).saut, 1); }
    [[noreturn]] static void Echec(j_decompress_ptr c) { std::longjmp(De(c).saut, 1); }
    static void Message(j_common_ptr c, int niveau);
    static void Rien(j_common_ptr) {}
    static void DebutSource(j_decompress_ptr) {}
    static boolean Remplit(j_decompress_ptr c);
    static void Saute(j_decompress_ptr c, long n);
    static void FinSource(j_decompress_ptr) {}
    static void Avance(j_common_ptr c);
    static boolean Segment(j_decompress_ptr c);
    static void LitOctets(j_decompress_ptr c, char *destination, long n);

    QIODevice &fichier;
    const TDemande &demande;
    std::unique_ptr<JOCTET[]> tampon;
    jpeg_decompress_struct info{};
    jpeg_error_mgr erreurs{};
    jpeg_source_mgr source{};
    jpeg_progress_mgr avancement{};
    std::jmp_buf saut{};
    TSegmentsJpeg segments;
    QImage image;
    QSize montree; // la taille qui tient dans le cadre, une fois orientée
    bool cmjn = false;
    QColorSpace espace;                  // le profil, quand Qt le lit
    std::unique_ptr<TVersSrgb> versSrgb; // sinon, par lcms, ligne à ligne
    bool finPosee = false;               // le fichier a fini sans son marqueur de fin
    unsigned balayees = 0;               // les composantes vues dans un balayage, un bit chacune
};

void TDecodeurJpeg::Message(j_common_ptr c, int niveau)
{
    if (niveau < 0 && !Benin(c->err->msg_code))
        Echec(c);
}

// Le fichier fini, un marqueur de fin est mis à sa place, une fois : s'il manque des données,
// le décodeur le dit en les cherchant (un avertissement, donc un échec), et ce qui ne manque que
// du marqueur se montre (jugé après les balayages : BalayagesComplets). Passé l'échéance, plus
// rien ne se lit.
boolean TDecodeurJpeg::Remplit(j_decompress_ptr c)
{
    static const JOCTET Fin[] = {0xFF, JPEG_EOI};
    TDecodeurJpeg &d = De(c);
    if (d.demande.Echeance.Depassee())
        Echec(c);
    const qint64 lus = d.fichier.read(reinterpret_cast<char *>(d.tampon.get()), TamponSource);
    if (lus == 0 && !d.finPosee) {
        d.finPosee = true;
        c->src->next_input_byte = Fin;
        c->src->bytes_in_buffer = sizeof Fin;
        return TRUE;
    }
    if (lus <= 0)
        Echec(c);
    c->src->next_input_byte = d.tampon.get();
    c->src->bytes_in_buffer = size_t(lus);
    return TRUE;
}

void TDecodeurJpeg::Saute(j_decompress_ptr c, long n)
{
    if (n <= 0)
        return;
    jpeg_source_mgr &s = *c->src;
    if (size_t(n) <= s.bytes_in_buffer) {
        s.next_input_byte += n;
        s.bytes_in_buffer -= size_t(n);
        return;
    }
    QIODevice &f = De(c).fichier;
    const qint64 reste = n - qint64(s.bytes_in_buffer);
    s.bytes_in_buffer = 0;
    if (reste > f.size() - f.pos() || !f.seek(f.pos() + reste))
        Echec(c);
}

// Appelé entre deux passages de libjpeg sur le fichier : après chaque en-tête de balayage,
// avant que ses données ne se lisent, ce balayage est le sien.
void TDecodeurJpeg::Avance(j_common_ptr c)
{
    const auto *d = reinterpret_cast<j_decompress_ptr>(c);
    if (d->input_scan_number > BalayagesMax || De(c).demande.Echeance.Depassee())
        Echec(c);
    for (int i = 0; i < d->comps_in_scan; ++i)
        De(c).balayees |= 1u << d->cur_comp_info[i]->component_index;
}

void TDecodeurJpeg::LitOctets(j_decompress_ptr c, char *destination, long n)
{
    jpeg_source_mgr &s = *c->src;
    while (n > 0) {
        if (s.bytes_in_buffer == 0)
            Remplit(c);
        const long part = qMin<long>(n, long(s.bytes_in_buffer));
        std::memcpy(destination, s.next_input_byte, size_t(part));
        s.next_input_byte += part;
        s.bytes_in_buffer -= size_t(part);
        destination += part;
        n -= part;
    }
}

// Les segments APP1 et APP2 : seuls le premier « Exif » et les morceaux du profil de couleurs
// sont gardés (jpeg_save_markers garderait chacun, sans nombre borné).
boolean TDecodeurJpeg::Segment(j_decompress_ptr c)
{
    TDecodeurJpeg &d = De(c);
    uchar longueur[2];
    LitOctets(c, reinterpret_cast<char *>(longueur), 2);
    const long n = long(longueur[0] << 8 | longueur[1]) - 2;
    if (n < 0)
        Echec(c);
    char *segment = d.segments.Tampon();
    const long entete = qMin<long>(n, TSegmentsJpeg::EnteteMax);
    LitOctets(c, segment, entete);
    const bool garde = d.segments.Veut(c->unread_marker - JPEG_APP0, segment, entete);
    if (!garde) {
        Saute(c, n - entete);
        return TRUE;
    }
    LitOctets(c, segment + entete, n - entete);
    if (!d.segments.Garde(c->unread_marker - JPEG_APP0, n))
        Echec(c); // plus de mémoire
    return TRUE;
}

// La réduction au décodage : la plus forte (M/8) qui ne descend pas sous la taille qui tient
// dans le cadre, l'orientation comprise ; la réduction lisse finit le travail. Le décodeur
// arrondit les côtés vers le haut : parmi ces réductions, on prend d'abord celles qui tombent
// juste (le dernier pixel réduit couvrirait sinon moins que les autres, et l'image glisserait
// d'une fraction de pixel), puis, pour les côtés qui n'en ont aucune, la plus forte.
int Huitiemes(QSize stockee, QSize visee)
{
    const auto suffit = [&](int m) {
        return (qint64(stockee.width()) * m + 7) / 8 >= visee.width() &&
               (qint64(stockee.height()) * m + 7) / 8 >= visee.height();
    };
    const auto juste = [&](int m) {
        return qint64(stockee.width()) * m % 8 == 0 && qint64(stockee.height()) * m % 8 == 0;
    };
    for (int m = 1; m < 8; ++m)
        if (suffit(m) && juste(m))
            return m;
    for (int m = 1; m < 8; ++m)
        if (suffit(m))
            return m;
    return 8;
}

// Les coefficients que libjpeg garde de toute l'image quand elle vient en plusieurs balayages.
qint64 Coefficients(const jpeg_decompress_struct &info)
{
    if (!jpeg_has_multiple_scans(const_cast<jpeg_decompress_struct *>(&info)))
        return 0;
    qint64 total = 0;
    for (int c = 0; c < info.num_components; ++c) {
        const jpeg_component_info &k = info.comp_info[c];
        const qint64 l = (qint64(k.width_in_blocks) + k.h_samp_factor - 1) / k.h_samp_factor;
        const qint64 h = (qint64(k.height_in_blocks) + k.v_samp_factor - 1) / k.v_samp_factor;
        total += l * k.h_samp_factor * h * k.v_samp_factor * qint64(sizeof(JBLOCK));
    }
    return total;
}

// Le profil du fichier : Qt convertira l'image réduite s'il le lit ; sinon (un profil CMJN, ou
// RVB fait de tables), lcms convertit chaque ligne décodée. Sans profil, le CMJN est converti
// sans gestion des couleurs.
void TDecodeurJpeg::PrepareCouleurs()
{
    const QByteArray profil = segments.Profil();
    if (profil.isEmpty())
        return;
    if (cmjn) {
        versSrgb = std::make_unique<TVersSrgb>(profil, TPixels::CmjnInverse);
    } else if (info.out_color_space == SortieRgb32) {
        espace = QColorSpace::fromIccProfile(profil);
        if (!espace.isValid())
            versSrgb = std::make_unique<TVersSrgb>(profil, TPixels::Rvb32);
    } else {
        espace = QColorSpace::fromIccProfile(profil);
    }
    if (versSrgb && !versSrgb->Valide())
        versSrgb.reset();
}

// Après l'en-tête : les bornes, la sortie, la réduction et la mémoire, jugées avant toute
// allocation d'image.
bool TDecodeurJpeg::Prepare()
{
    const QSize stockee(int(info.image_width), int(info.image_height));
    if (!TailleAdmise(stockee))
        return false;
    demande.Echeance.Accorde(stockee);
    switch (info.jpeg_color_space) {
    case JCS_GRAYSCALE:
        info.out_color_space = JCS_GRAYSCALE;
        break;
    case JCS_YCbCr:
    case JCS_RGB:
        info.out_color_space = SortieRgb32;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        info.out_color_space = JCS_CMYK;
        cmjn = true;
        break;
    default:
        return false;
    }
    PrepareCouleurs();
    const bool tournee = segments.Orientation() >= 5;
    montree = Ajustement::TailleAjustee(tournee ? stockee.transposed() : stockee, demande.Cadre);
    if (!demande.Cadre.isEmpty()) {
        info.scale_num = unsigned(Huitiemes(stockee, tournee ? montree.transposed() : montree));
        info.scale_denom = 8;
    }
    jpeg_calc_output_dimensions(&info);
    const QImage::Format format =
        info.out_color_space == JCS_GRAYSCALE ? QImage::Format_Grayscale8 : QImage::Format_RGB32;
    const qint64 sortie = qint64(info.output_width) * info.output_height *
                          (format == QImage::Format_Grayscale8 ? 1 : 4);
    const qint64 coefficients = Coefficients(info);
    const qint64 permis = TravailPermis(stockee, 4, montree, coefficients);
    if (coefficients + sortie > permis)
        return Refuse(TRefus::Memoire);
    info.mem->max_memory_to_use = long(permis - sortie);
    image = QImage(int(info.output_width), int(info.output_height), format);
    return !image.isNull();
}

// Droit dans les lignes de l'image ; le CMJN d'Adobe (inversé) y devient du RVB sur place, par
// son profil ou sans.
void TDecodeurJpeg::LitLignes()
{
    uchar *const debut = image.bits();
    const qsizetype pas = image.bytesPerLine();
    while (info.output_scanline < info.output_height) {
        JSAMPROW lignes[8];
        const JDIMENSION y = info.output_scanline;
        const JDIMENSION n = qMin<JDIMENSION>(8, info.output_height - y);
        for (JDIMENSION i = 0; i < n; ++i)
            lignes[i] = debut + (y + i) * pas;
        const JDIMENSION lues = jpeg_read_scanlines(&info, lignes, n);
        if (versSrgb) {
            for (JDIMENSION i = 0; i < lues; ++i)
                versSrgb->Convertit(lignes[i], reinterpret_cast<QRgb *>(lignes[i]),
                                    int(info.output_width));
            continue;
        }
        if (!cmjn)
            continue;
        for (JDIMENSION i = 0; i < lues; ++i) {
            auto *p = reinterpret_cast<QRgb *>(lignes[i]);
            const uchar *o = lignes[i];
            for (JDIMENSION x = 0; x < info.output_width; ++x, o += 4) {
                const int k = o[3];
                p[x] = qRgb((o[0] * k + 127) / 255, (o[1] * k + 127) / 255, (o[2] * k + 127) / 255);
            }
        }
    }
}

// Sans marqueur de fin, une image en un balayage est entière quand toutes ses lignes sont
// venues sans avertissement. En plusieurs, lus d'un trait avant la première ligne, l'image
// progressive l'est quand chaque coefficient de chaque composante est arrivé à sa pleine
// précision (le dernier balayage lu en entier, pas seulement les premiers) ; une image
// séquentielle en plusieurs balayages ne dit pas ce qui en manquerait : refusée.
bool TDecodeurJpeg::BalayagesComplets() const
{
    auto *i = const_cast<jpeg_decompress_struct *>(&info);
    if (!finPosee || !jpeg_has_multiple_scans(i))
        return true;
    if (!info.progressive_mode || !info.coef_bits)
        return false;
    for (int c = 0; c < info.num_components; ++c)
        for (int k = 0; k < DCTSIZE2; ++k)
            if (info.coef_bits[c][k] != 0)
                return false;
    return true;
}

// Chaque composante a eu son balayage : une image séquentielle dont le fichier finit avant le
// balayage de la couleur (marqueur de fin compris) serait montrée grise, sans un mot de libjpeg.
// Une image en un seul balayage l'a fait de toutes.
bool TDecodeurJpeg::ComposantesBalayees() const
{
    auto *i = const_cast<jpeg_decompress_struct *>(&info);
    return !jpeg_has_multiple_scans(i) || balayees == (1u << info.num_components) - 1 ||
           Refuse(TRefus::Tronque);
}

bool TDecodeurJpeg::Decode()
{
    info.err = jpeg_std_error(&erreurs);
    erreurs.error_exit = Echec;
    erreurs.emit_message = Message;
    erreurs.output_message = Rien;
    info.client_data = this;
    if (setjmp(saut))
        return false;
    jpeg_create_decompress(&info);
    source.init_source = DebutSource;
    source.fill_input_buffer = Remplit;
    source.skip_input_data = Saute;
    source.resync_to_restart = jpeg_resync_to_restart;
    source.term_source = FinSource;
    info.src = &source;
    avancement.progress_monitor = Avance;
    info.progress = &avancement;
    jpeg_set_marker_processor(&info, JPEG_APP0 + 1, Segment);
    jpeg_set_marker_processor(&info, JPEG_APP0 + 2, Segment);
    jpeg_read_header(&info, TRUE);
    if (!Prepare())
        return false;
    jpeg_start_decompress(&info);
    if (!BalayagesComplets() || !ComposantesBalayees())
        return false;
    if (info.output_width != JDIMENSION(image.width()) ||
        info.output_height != JDIMENSION(image.height()))
        return false;
    LitLignes();
    jpeg_finish_decompress(&info);
    return true;
}

QImage TDecodeurJpeg::Lit()
{
    if (!Decode())
        return {};
    image.setColorSpace(espace);
    // Les côtés réduits par le décodeur sont arrondis vers le haut : la taille exacte se prend
    // sur ceux d'origine.
    return Ajustement::Reduit(Oriente(std::move(image), segments.Orientation()), montree);
}

} // namespace

bool EstJpeg(QByteArrayView tete)
{
    return tete.startsWith("\xFF\xD8\xFF");
}

QImage LitJpeg(QIODevice &fichier, const TDemande &demande)
{
    TDecodeurJpeg decodeur(fichier, demande);
    return decodeur.Lit();
}

} // namespace Photos
