#pragma once

#include "display/enregistreur.h"

#include <QString>
#include <QStringList>

// Le journal qu'en tirent les essais et l'outil de trace, une ligne par événement :
// « prepare G H L H », « reveal G H D B », « pace », « refresh ».
class TJournal : public TEnregistreur
{
public:
    void Preparation(const QRect &fenetre) override;
    void Devoilement(const TRect &r) override;
    void Rythme() override;
    void Rafraichissement() override;

    QStringList Lignes;
    int NbDevoilements = 0;
    int NbRythmes = 0;
};
