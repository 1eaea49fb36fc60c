// Qt SVG lit tout fichier qu'une <image> nomme (un chemin absolu, relatif au dossier courant, un
// tube qui bloquerait la lecture), et dessine chaque <use> autant de fois qu'on le lui demande :
// le document lui arrive récrit, et mesuré.
#include "parcours-svg.h"

#include <QHash>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <vector>

namespace Photos {
namespace {

// Un <use> dans un <use> dans un <use>… : Qt les dessine en s'appelant lui-même.
constexpr int ProfondeurMax = 256;

// Un élément, dans l'ordre du document : son parent, son premier enfant, son cadet, et ce que
// son <use> désigne (un identifiant, résolu à la fin).
struct TElement
{
    int Parent = -1, Aine = -1, Cadet = -1, Cible = -1;
};

bool NomLocal(const QXmlStreamReader &lecteur, QLatin1StringView nom)
{
    return lecteur.name() == nom;
}

// Ce que Qt SVG ferait de la valeur href d'une <image> : il décode en base64 ce qui suit le
// dernier « base64, » d'une valeur qui commence par « data », et lit tout autre chose comme un
// nom de fichier. Seule une image matricielle portée par le document passe.
bool ImagePortee(QStringView href)
{
    const qsizetype base64 = href.lastIndexOf(u"base64,");
    if (!href.startsWith(u"data") || base64 < 0)
        return false;
    const QByteArray debut = QByteArray::fromBase64(href.mid(base64 + 7, 64).toLatin1());
    return debut.startsWith("\x89PNG") || debut.startsWith("\xFF\xD8\xFF") ||
           debut.startsWith("GIF8") || (debut.startsWith("RIFF") && debut.mid(8, 4) == "WEBP");
}

// Vrai si chaque attribut href de l'élément (de tout préfixe) est une image portée.
bool ImageSure(const QXmlStreamAttributes &attributs)
{
    bool href = false;
    for (const QXmlStreamAttribute &a : attributs)
        if (a.name() == u"href") {
            href = true;
            if (!ImagePortee(a.value().trimmed()))
                return false;
        }
    return href;
}

QString Designe(const QXmlStreamAttributes &attributs)
{
    for (const QXmlStreamAttribute &a : attributs)
        if (a.name() == u"href" && a.value().startsWith(u'#'))
            return a.value().mid(1).toString();
    return {};
}

// Ce que le dessin parcourra depuis la racine, et à quelle profondeur ; DessinesMax + 1 pour un
// cycle. Parcours en profondeur sans récursion : le document peut être très profond.
qint64 Dessines(const std::vector<TElement> &elements)
{
    const auto n = elements.size();
    std::vector<qint64> cout(n, 0);
    std::vector<int> profondeur(n, 0);
    std::vector<char> etat(n, 0); // 0 à voir, 1 en cours, 2 mesuré
    std::vector<int> pile{0};
    const auto suivants = [&](int i, auto &&f) {
        for (int e = elements[size_t(i)].Aine; e >= 0; e = elements[size_t(e)].Cadet)
            f(e);
        if (elements[size_t(i)].Cible >= 0)
            f(elements[size_t(i)].Cible);
    };
    while (!pile.empty()) {
        const int i = pile.back();
        if (etat[size_t(i)] == 2) {
            pile.pop_back();
            continue;
        }
        if (etat[size_t(i)] == 0) {
            etat[size_t(i)] = 1;
            bool cycle = false;
            suivants(i, [&](int e) {
                cycle = cycle || etat[size_t(e)] == 1;
                if (etat[size_t(e)] == 0)
                    pile.push_back(e);
            });
            if (cycle)
                return DessinesMax + 1;
            continue;
        }
        qint64 somme = 1;
        int fond = 0;
        suivants(i, [&](int e) {
            somme = qMin(somme + cout[size_t(e)], DessinesMax + 1);
            fond = qMax(fond, profondeur[size_t(e)]);
        });
        cout[size_t(i)] = somme;
        profondeur[size_t(i)] = fond + 1;
        if (fond + 1 > ProfondeurMax)
            return DessinesMax + 1;
        etat[size_t(i)] = 2;
        pile.pop_back();
    }
    return cout[0];
}

} // namespace

TSvgParcouru ParcourtSvg(const QByteArray &document)
{
    TSvgParcouru parcouru;
    QXmlStreamReader lecteur(document);
    QByteArray sortie;
    QXmlStreamWriter ecrivain(&sortie);
    std::vector<TElement> elements;
    QHash<QString, int> ids;
    QList<std::pair<int, QString>> uses;
    int courant = -1, ote = 0; // ote : la profondeur dans une <image> ôtée
    std::vector<int> dernier;  // le dernier enfant de chaque élément ouvert
    while (!lecteur.atEnd()) {
        switch (lecteur.readNext()) {
        case QXmlStreamReader::StartElement: {
            if (ote > 0 || (elements.empty() && !NomLocal(lecteur, QLatin1StringView("svg"))) ||
                (NomLocal(lecteur, QLatin1StringView("image")) &&
                 !ImageSure(lecteur.attributes()))) {
                ++ote;
                if (elements.empty())
                    return {};
                break;
            }
            if (elements.size() >= size_t(ElementsMax)) {
                parcouru.Elements = ElementsMax + 1;
                return parcouru;
            }
            const int i = int(elements.size());
            elements.push_back({courant, -1, -1, -1});
            if (courant >= 0) {
                (dernier.back() < 0 ? elements[size_t(courant)].Aine
                                    : elements[size_t(dernier.back())].Cadet) = i;
                dernier.back() = i;
            }
            dernier.push_back(-1);
            courant = i;
            const QXmlStreamAttributes attributs = lecteur.attributes();
            if (const QStringView id = attributs.value(QLatin1StringView("id")); !id.isEmpty())
                ids.insert(id.toString(), i);
            if (NomLocal(lecteur, QLatin1StringView("use")))
                uses.append({i, Designe(attributs)});
            ecrivain.writeCurrentToken(lecteur);
            break;
        }
        case QXmlStreamReader::EndElement:
            if (ote > 0) {
                --ote;
                break;
            }
            courant = elements[size_t(courant)].Parent;
            dernier.pop_back();
            ecrivain.writeCurrentToken(lecteur);
            break;
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EntityReference:
            if (ote == 0 && courant >= 0)
                ecrivain.writeCharacters(lecteur.text().toString());
            break;
        case QXmlStreamReader::StartDocument:
        case QXmlStreamReader::EndDocument:
            ecrivain.writeCurrentToken(lecteur);
            break;
        default: // DTD, commentaires, instructions de traitement : rien
            break;
        }
    }
    if (lecteur.hasError() || elements.empty())
        return {};
    for (const auto &[use, id] : std::as_const(uses))
        elements[size_t(use)].Cible = ids.value(id, -1);
    parcouru.Document = std::move(sortie);
    parcouru.Elements = qint64(elements.size());
    parcouru.Dessines = Dessines(elements);
    return parcouru;
}

bool RacineSvg(const QByteArray &debut)
{
    QXmlStreamReader lecteur(debut);
    while (!lecteur.atEnd() && !lecteur.hasError())
        if (lecteur.readNext() == QXmlStreamReader::StartElement)
            return NomLocal(lecteur, QLatin1StringView("svg"));
    return false;
}

} // namespace Photos
