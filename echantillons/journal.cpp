/*
 * Turns each event received from the display into one line of text, appended in order of arrival,
 * with separate running counts of the reveals and the pace points.
 */
#include "journal.h"

void TJournal::Preparation(const QRect &f)
{
    Lignes << QStringLiteral("prepare %1 %2 %3 %4")
                  .arg(f.left())
                  .arg(f.top())
                  .arg(f.width())
                  .arg(f.height());
}

void TJournal::Devoilement(const TRect &r)
{
    Lignes
        << QStringLiteral("reveal %1 %2 %3 %4").arg(r.Gauche).arg(r.Haut).arg(r.Droite).arg(r.Bas);
    ++NbDevoilements;
}

void TJournal::Rythme()
{
    Lignes << QStringLiteral("pace");
    ++NbRythmes;
}

void TJournal::Rafraichissement()
{
    Lignes << QStringLiteral("refresh");
}
