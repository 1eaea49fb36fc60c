/*
 * Keeps, for each thread, the one reason why the current read is refused, and turns it into a
 * translatable message. Checks call Refuse, which lets the first reason stand, while ImposeRefus
 * replaces whatever is there. The slot outlives a read, so OublieRefus has to run before the next
 * one on the same thread, or the old reason would mask the new.
 */
#include "refus.h"

#include "platform/langue.h"

namespace Photos {
namespace {

// Une lecture se fait d'un bout à l'autre sur un même fil : la raison lui appartient.
thread_local TRefus retenu = TRefus::Aucun;

} // namespace

bool Refuse(TRefus raison)
{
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
    // There is no default case, so a compiler can warn when a new TRefus value has no text.
    switch (raison) {
    case TRefus::Introuvable:
        return Plateforme::Traduit("Refus", "fichier introuvable");
    case TRefus::Inaccessible:
        return Plateforme::Traduit("Refus", "fichier inaccessible");
    case TRefus::Vide:
        return Plateforme::Traduit("Refus", "fichier vide");
    case TRefus::FichierTropGros:
        return Plateforme::Traduit("Refus", "fichier de plus de 1 Gio");
    case TRefus::Format:
        return Plateforme::Traduit("Refus", "format non pris en charge");
    case TRefus::Tronque:
        return Plateforme::Traduit("Refus", "fichier tronqué");
    case TRefus::Cote:
        return Plateforme::Traduit("Refus", "plus de 32 767 pixels de côté");
    case TRefus::Pixels:
        return Plateforme::Traduit("Refus", "plus de 128 Mi pixels");
    case TRefus::Memoire:
        return Plateforme::Traduit("Refus", "demande trop de mémoire");
    case TRefus::TropLong:
        return Plateforme::Traduit("Refus", "lecture trop longue");
    case TRefus::Aucun:
        break;
    }
    return Plateforme::Traduit("Refus", "image abîmée");
}

} // namespace Photos
