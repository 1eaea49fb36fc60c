#include "ordre.h"

#include "images/dateprise.h"
#include "platform/parallele.h"

#include <QCollator>
#include <QFile>
#include <QStringList>
#include <algorithm>

namespace {

struct TRangee
{
    QByteArray Chemin;
    QStringList Parties; // le chemin découpé à chaque « / », pour la comparaison
    qint64 Date = 0;
};

// « photo 2 » avant « photo 10 », dossier par dossier : un dossier et son contenu restent
// ensemble.
bool AvantParNom(const QCollator &collation, const TRangee &a, const TRangee &b)
{
    const qsizetype n = qMin(a.Parties.size(), b.Parties.size());
    for (qsizetype i = 0; i < n; ++i) {
        const int c = collation.compare(a.Parties[i], b.Parties[i]);
        if (c != 0)
            return c < 0;
        // Deux noms que la langue confond (casse, accents) se rangent par leurs caractères.
        const int o = a.Parties[i].compare(b.Parties[i]);
        if (o != 0)
            return o < 0;
    }
    return a.Parties.size() < b.Parties.size();
}

// La langue de l'utilisateur ; sous la langue C, qui ne range que par codes et ignore les
// nombres, l'anglais, le plus neutre.
QCollator Collation()
{
    QCollator collation(QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale());
    collation.setNumericMode(true);
    return collation;
}

// Par paquets de dates : un paquet coûte bien plus que de le prendre.
constexpr std::size_t DatesParPaquet = 32;

// Sur les fils du réservoir et celui-ci, qui lit ce qu'aucun n'a pris : le rangement peut
// lui-même tourner sur l'un d'eux.
void LitLesDates(std::vector<TRangee> &rangees, int fils, const Plateforme::TAnnulation &annulation)
{
    const std::size_t paquets = (rangees.size() + DatesParPaquet - 1) / DatesParPaquet;
    Plateforme::EnParallele(
        int(paquets), fils > 0 ? fils : Plateforme::FilsEnParallele(), [&](int paquet) {
            const std::size_t debut = std::size_t(paquet) * DatesParPaquet;
            const std::size_t fin = std::min(debut + DatesParPaquet, rangees.size());
            for (std::size_t i = debut; i < fin; ++i) {
                if (annulation && annulation->load())
                    return;
                rangees[i].Date = DatePriseOuFichier(rangees[i].Chemin);
            }
        });
}

} // namespace

std::vector<QByteArray> Range(std::vector<QByteArray> chemins, TOrdre ordre, int fils,
                              const Plateforme::TAnnulation &annulation)
{
    if (ordre == TOrdre::Tirage)
        return chemins;
    std::vector<TRangee> rangees(chemins.size());
    for (std::size_t i = 0; i < chemins.size(); ++i) {
        rangees[i].Chemin = std::move(chemins[i]);
        rangees[i].Parties = QFile::decodeName(rangees[i].Chemin).split(QLatin1Char('/'));
    }
    const QCollator collation = Collation();
    std::sort(rangees.begin(), rangees.end(), [&collation](const TRangee &a, const TRangee &b) {
        return AvantParNom(collation, a, b);
    });
    if (ordre == TOrdre::Date) {
        LitLesDates(rangees, fils, annulation);
        std::stable_sort(rangees.begin(), rangees.end(),
                         [](const TRangee &a, const TRangee &b) { return a.Date < b.Date; });
    }
    chemins.clear();
    for (TRangee &r : rangees)
        chemins.push_back(std::move(r.Chemin));
    return chemins;
}
