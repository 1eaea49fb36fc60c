// Les bandes JPEG d'un TIFF (compression 7), décodées par libjpeg comme nos JPEG : le codec
// JPEG de libtiff ne voit pas l'échéance, et tout son décodage se fait d'un trait.
#include "tiff.h"

#include <csetjmp>
#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>
#include <memory>

namespace Photos {
namespace {

// Comme pour un JPEG : au-delà, il est tenu pour abîmé.
constexpr int BalayagesMax = 100;
// Les lignes demandées à libjpeg à la fois ; l'échéance est vue entre deux de ces bandes.
constexpr int Lignes = 8;

// Ce que tient un décodage, retrouvé par client_data ; entre setjmp et la fin, rien n'a de
// destructeur à passer.
struct TDecodage
{
    jpeg_decompress_struct info{};
    jpeg_error_mgr erreurs{};
    jpeg_progress_mgr avancement{};
    std::jmp_buf saut{};
    const TEcheance *echeance = nullptr;

    ~TDecodage() { jpeg_destroy_decompress(&info); }

    static TDecodage &De(j_common_ptr c) { return *static_cast<TDecodage *>(c->client_data); }
    [[noreturn]] static void Echec(j_common_ptr c) { std::longjmp(De(c).saut, 1); }
    // Un avertissement dit des données abîmées ou manquantes : un échec.
    static void Message(j_common_ptr c, int niveau)
    {
        if (niveau < 0 && c->err->msg_code != JWRN_EXTRANEOUS_DATA)
            Echec(c);
    }
    static void Rien(j_common_ptr) {}
    static void Avance(j_common_ptr c)
    {
        const auto *d = reinterpret_cast<j_decompress_ptr>(c);
        if (d->input_scan_number > BalayagesMax || De(c).echeance->Depassee())
            Echec(c);
    }
};

const uchar *Octets(QByteArrayView v)
{
    return reinterpret_cast<const uchar *>(v.data());
}

} // namespace

bool DecodeBandeJpeg(const TBandeJpeg &bande, const std::function<void(int, const uchar *)> &ligne)
{
    if (bande.Donnees.isEmpty() || bande.Largeur < 1 || bande.Hauteur < 1)
        return false;
    const size_t pas = size_t(bande.Largeur) * size_t(bande.Composantes);
    const auto tampon = std::make_unique<uchar[]>(pas * Lignes);
    TDecodage d;
    d.echeance = bande.Echeance;
    jpeg_decompress_struct &info = d.info;
    info.err = jpeg_std_error(&d.erreurs);
    d.erreurs.error_exit = TDecodage::Echec;
    d.erreurs.emit_message = TDecodage::Message;
    d.erreurs.output_message = TDecodage::Rien;
    info.client_data = &d;
    if (setjmp(d.saut))
        return false;
    jpeg_create_decompress(&info);
    d.avancement.progress_monitor = TDecodage::Avance;
    info.progress = &d.avancement;
    info.mem->max_memory_to_use = long(qMax<qint64>(0, bande.MemoireMax));
    // Les tables communes d'abord (un flux abrégé), puis la bande qui s'en sert.
    if (!bande.Tables.isEmpty()) {
        jpeg_mem_src(&info, Octets(bande.Tables), (unsigned long)bande.Tables.size());
        if (jpeg_read_header(&info, FALSE) != JPEG_HEADER_TABLES_ONLY)
            return false;
    }
    jpeg_mem_src(&info, Octets(bande.Donnees), (unsigned long)bande.Donnees.size());
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || info.num_components != bande.Composantes)
        return false;
    const bool couleurs = bande.Composantes == 3;
    info.jpeg_color_space = !couleurs ? JCS_GRAYSCALE : bande.Rvb ? JCS_RGB : JCS_YCbCr;
    info.out_color_space = couleurs ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_start_decompress(&info);
    if (info.output_width != JDIMENSION(bande.Largeur) ||
        info.output_height < JDIMENSION(bande.Hauteur))
        return false;
    JSAMPROW rangees[Lignes];
    for (int i = 0; i < Lignes; ++i)
        rangees[i] = tampon.get() + pas * size_t(i);
    for (int y = 0; y < bande.Hauteur;) {
        if (bande.Echeance->Depassee())
            return false;
        const auto voulues = JDIMENSION(qMin(Lignes, bande.Hauteur - y));
        const JDIMENSION lues = jpeg_read_scanlines(&info, rangees, voulues);
        if (lues == 0)
            return false;
        for (JDIMENSION i = 0; i < lues; ++i, ++y)
            ligne(y, rangees[i]);
    }
    // Une tuile du bord, ou une bande qui en dit plus : le reste n'est pas décodé.
    if (info.output_scanline == info.output_height)
        jpeg_finish_decompress(&info);
    return true;
}

} // namespace Photos
