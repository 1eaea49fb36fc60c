/*
 * Three lists of function names drive the binding: each is expanded here to declare a table of
 * function pointers, and again in heif-liens.cpp to fill that table through dlsym. Code then calls
 * through the table, as in h->heif_init(nullptr), so these calls do not make the linker need the
 * libraries. A table is offered whole or not at all: LibHeif(), LibDe265() and Dav1d() return null
 * if the library or one listed function is absent, and that pointer must be tested before the
 * first call.
 */
#pragma once

#include <dav1d/dav1d.h>
#include <libde265/de265.h>
#include <libheif/heif.h>
#include <libheif/heif_plugin.h>

// libheif, libde265 et dav1d se chargent à leur premier usage (dlopen), non au démarrage : leur
// chargement coûtait quelques millisecondes à chaque lancement, et la plupart des dossiers
// n'ont aucun HEIF. Seules les en-têtes servent à la compilation ; chaque fonction est prise
// par son nom dans la bibliothèque.
namespace Photos {

// F is applied to each name with no separator, so the macro passed in brings its own semicolon.
// For heif_init, the struct gets "decltype(&::heif_init) heif_init = nullptr;" and the loader gets
// "complete = Trouve(t.heif_init, b, "heif_init") && complete;". Adding a name here makes it
// callable and also mandatory: a libheif without it is then refused as a whole. Every line but the
// last needs its backslash.
#define PIVORELLE_FONCTIONS_HEIF(F)                                                                \
    F(heif_init)                                                                                   \
    F(heif_check_filetype)                                                                         \
    F(heif_has_compatible_brand)                                                                   \
    F(heif_register_decoder_plugin)                                                                \
    F(heif_context_alloc)                                                                          \
    F(heif_context_free)                                                                           \
    F(heif_context_set_maximum_image_size_limit)                                                   \
    F(heif_context_set_max_decoding_threads)                                                       \
    F(heif_context_read_from_reader)                                                               \
    F(heif_context_get_primary_image_handle)                                                       \
    F(heif_context_get_image_handle)                                                               \
    F(heif_image_handle_release)                                                                   \
    F(heif_image_handle_get_width)                                                                 \
    F(heif_image_handle_get_height)                                                                \
    F(heif_image_handle_get_ispe_width)                                                            \
    F(heif_image_handle_get_ispe_height)                                                           \
    F(heif_image_handle_has_alpha_channel)                                                         \
    F(heif_image_handle_get_luma_bits_per_pixel)                                                   \
    F(heif_image_handle_get_chroma_bits_per_pixel)                                                 \
    F(heif_image_handle_get_color_profile_type)                                                    \
    F(heif_image_handle_get_raw_color_profile_size)                                                \
    F(heif_image_handle_get_raw_color_profile)                                                     \
    F(heif_image_handle_get_nclx_color_profile)                                                    \
    F(heif_nclx_color_profile_free)                                                                \
    F(heif_decoding_options_alloc)                                                                 \
    F(heif_decoding_options_free)                                                                  \
    F(heif_decode_image)                                                                           \
    F(heif_image_create)                                                                           \
    F(heif_image_add_plane)                                                                        \
    F(heif_image_get_plane)                                                                        \
    F(heif_image_get_plane_readonly)                                                               \
    F(heif_image_get_bits_per_pixel_range)                                                         \
    F(heif_image_get_width)                                                                        \
    F(heif_image_get_height)                                                                       \
    F(heif_image_set_nclx_color_profile)                                                           \
    F(heif_nclx_color_profile_alloc)                                                               \
    F(heif_nclx_color_profile_set_color_primaries)                                                 \
    F(heif_nclx_color_profile_set_transfer_characteristics)                                        \
    F(heif_nclx_color_profile_set_matrix_coefficients)                                             \
    F(heif_image_release)

// de265_new_decoder must stay in this list: RemplitDe265() clears that pointer to mark an
// incomplete table, and LibDe265() tests it.
#define PIVORELLE_FONCTIONS_DE265(F)                                                               \
    F(de265_new_decoder)                                                                           \
    F(de265_free_decoder)                                                                          \
    F(de265_start_worker_threads)                                                                  \
    F(de265_push_NAL)                                                                              \
    F(de265_isOK)                                                                                  \
    F(de265_flush_data)                                                                            \
    F(de265_decode)                                                                                \
    F(de265_get_next_picture)                                                                      \
    F(de265_release_next_picture)                                                                  \
    F(de265_get_chroma_format)                                                                     \
    F(de265_get_bits_per_pixel)                                                                    \
    F(de265_get_image_width)                                                                       \
    F(de265_get_image_height)                                                                      \
    F(de265_get_image_plane)                                                                       \
    F(de265_get_warning)

// dav1d_open plays the same part for Dav1d(). The order of the names is free, since each is looked
// up by name and not by position.
#define PIVORELLE_FONCTIONS_DAV1D(F)                                                               \
    F(dav1d_default_settings)                                                                      \
    F(dav1d_open)                                                                                  \
    F(dav1d_close)                                                                                 \
    F(dav1d_data_wrap)                                                                             \
    F(dav1d_data_unref)                                                                            \
    F(dav1d_send_data)                                                                             \
    F(dav1d_get_picture)                                                                           \
    F(dav1d_picture_unref)

// decltype does not evaluate its operand, so the function's type comes from the library's header
// without a link-time reference, and a call with the wrong arguments is still a compile error. The
// leading :: picks the global function, not the member of the same name being declared.
#define PIVORELLE_POINTEUR(f) decltype(&::f) f = nullptr;

// TLibere and AjouteTuile() dereference LibHeif() without testing it: they work on objects that
// libheif itself made, so the table is already there.
struct TLibHeif
{
    PIVORELLE_FONCTIONS_HEIF(PIVORELLE_POINTEUR)
};

// Written only while RemplitDe265() fills it, then handed out as const: the pointers no longer
// change, and several threads can read them without a lock.
struct TLibDe265
{
    PIVORELLE_FONCTIONS_DE265(PIVORELLE_POINTEUR)
};

// The header used to compile and the library opened at run time must share one ABI, because the
// layout of dav1d's structures comes from the header. The number in "libdav1d.so.6" holds the two
// together, so it has to follow a change of headers.
struct TDav1d
{
    PIVORELLE_FONCTIONS_DAV1D(PIVORELLE_POINTEUR)
};

#undef PIVORELLE_POINTEUR

// La bibliothèque chargée, toutes ses fonctions trouvées ; nul si elle manque (le HEIF est
// alors refusé). Le premier appel la charge, une fois pour tout le programme.
const TLibHeif *LibHeif();
// Null does not by itself refuse the HEIF: Bibliotheque() skips a null plugin, and libheif keeps
// the decoders it has.
const TLibDe265 *LibDe265();
// Loaded apart from the other two, so a missing dav1d leaves the libheif and libde265 tables
// usable.
const TDav1d *Dav1d();

} // namespace Photos
