#include "ressources.h"

#include "platform/langue.h"

#include <QFont>
#include <QStringList>

// Hors de tout espace de noms : Q_INIT_RESOURCE l'exige.
static void ChargeImages()
{
    // Les images vivent dans une bibliothèque statique : sans cet appel, l'éditeur de
    // liens les laisse de côté.
    Q_INIT_RESOURCE(pivorelle);
}

void PrepareRessources()
{
    ChargeImages();
    // Les polices des fenêtres sont étroites ; à leur place, une police étroite aussi,
    // pour que les textes tiennent dans les contrôles à leurs tailles d'origine.
    const QStringList etroites{QStringLiteral("DejaVu Sans Condensed"),
                               QStringLiteral("Liberation Sans Narrow")};
    for (const char *famille : {"System", "MS Sans Serif"})
        QFont::insertSubstitutions(QString::fromLatin1(famille), etroites);
}

QString ModeDEmploi()
{
    return Plateforme::Traduit("ModeDEmploi", "LisezMoi.txt");
}
