/*
 * Keeps, for each thread, the reason why a read was refused, and turns it into the text shown. The
 * reason stays until it is imposed anew or forgotten, so a thread that reads several files must
 * call OublieRefus between them, or an earlier reason masks the next.
 */
#include "refus.h"

namespace Photos {
namespace {

// Une lecture se fait d'un bout à l'autre sur un même fil : la raison lui appartient.
thread_local TRefus retenu = TRefus::Aucun;

} // namespace

bool Refuse(TRefus raison)
{
    // The first reason wins: Tronque followed by Memoire stays Tronque. ImposeRefus is the way to
    // replace it.
    if (retenu == TRefus::Aucun)
        retenu = raison;
    return false;
}

void ImposeRefus(TRefus raison)
{
    retenu = raison;
}

void OublieRefus()
{
    retenu = TRefus::Aucun;
}

TRefus RefusRetenu()
{
    return retenu;
}

QString TexteDuRefus(TRefus raison)
{
    switch (raison) {
    case TRefus::Introuvable:
        return QStringLiteral("fichier introuvable");
    case TRefus::Inaccessible:
        return QStringLiteral("fichier inaccessible");
    case TRefus::Vide:
        return QStringLiteral("fichier vide");
    case TRefus::FichierTropGros:
        return QStringLiteral("fichier de plus de 1 Gio");
    case TRefus::Format:
        return QStringLiteral("format non pris en charge");
    case TRefus::Tronque:
        return QStringLiteral("fichier tronqué");
    case TRefus::Cote:
        return QStringLiteral("plus de 32 767 pixels de côté");
    case TRefus::Pixels:
        return QStringLiteral("plus de 128 Mi pixels");
    case TRefus::Memoire:
        return QStringLiteral("demande trop de mémoire");
    case TRefus::TropLong:
        return QStringLiteral("lecture trop longue");
    // No retained reason falls through to the general text below.
    case TRefus::Aucun:
        break;
    }
    return QStringLiteral("image abîmée");
}

} // namespace Photos
