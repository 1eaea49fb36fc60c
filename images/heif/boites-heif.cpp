#include "boites-heif.h"

#include "heif.h"
#include "images/exif/boites.h"
#include "images/exif/date.h"

#include <QHash>
#include <QList>
#include <algorithm>

namespace Photos {
namespace {

using Exif::TBoiteLue;
using Exif::TCurseur;

// Au-delà, une boîte de métadonnées n'est pas crue.
constexpr quint64 MetaMax = 16 * 1024 * 1024;

// Le contenu de la boîte meta du fichier (sa version comprise), et où il commence ; vide si
// elle manque ou dépasse MetaMax.
QByteArray Meta(const Exif::TZone &fichier, quint64 *debut = nullptr)
{
    const std::optional<Exif::TBoite> meta = Exif::Cherche(fichier, "meta");
    if (!meta || meta->Taille > MetaMax)
        return {};
    if (debut)
        *debut = meta->Debut;
    return fichier.Octets(meta->Debut, meta->Taille);
}

// Un article de l'image, comme le décrit sa boîte infe.
struct TArticle
{
    quint64 Numero = 0;
    QByteArray Nature;     // « hvc1 », « av01 », « grid », « Exif », « mime »…
    const char *Drapeau{}; // le dernier octet de ses drapeaux, dont le bit 0 le cache
    QByteArray Contenu;    // d'un article « mime » : « application/rdf+xml » pour un XMP
    bool Code = false;     // d'un article « mime » : compressé (« deflate »…)
};

QList<TArticle> Articles(QByteArrayView iinf)
{
    TCurseur o(iinf);
    o.Lit(o.Version() == 0 ? 2 : 4);
    QList<TArticle> articles;
    if (o.Faute())
        return articles;
    for (const TBoiteLue &infe : Exif::Boites(o.Suite())) {
        TCurseur e(infe.Contenu);
        const quint32 v = e.Version();
        if (!infe.Boite.Est("infe") || v < 2)
            continue;
        TArticle article;
        article.Drapeau = infe.Contenu.data() + 3;
        article.Numero = e.Lit(v == 2 ? 2 : 4);
        e.Lit(2);
        article.Nature = e.Prend(4).toByteArray();
        if (article.Nature == "mime") {
            e.Chaine(); // le nom
            article.Contenu = e.Chaine().toByteArray();
            article.Code = e.Reste() > 0 && !e.Chaine().isEmpty();
        }
        if (!e.Faute())
            articles.append(article);
    }
    return articles;
}

const TArticle *Article(const QList<TArticle> &articles, quint64 numero)
{
    for (const TArticle &a : articles)
        if (a.Numero == numero)
            return &a;
    return nullptr;
}

// Les images dont se compose l'article (références « dimg »).
QList<quint64> Composantes(QByteArrayView iref, quint64 article)
{
    TCurseur o(iref);
    const int n = o.Version() == 0 ? 2 : 4;
    for (const TBoiteLue &r : Exif::Boites(o.Suite())) {
        TCurseur e(r.Contenu);
        const quint64 depuis = e.Lit(n);
        const quint64 nombre = e.Lit(2);
        if (!r.Boite.Est("dimg") || depuis != article)
            continue;
        QList<quint64> vers;
        for (quint64 i = 0; i < nombre && !e.Faute(); ++i)
            vers.append(e.Lit(n));
        return e.Faute() ? QList<quint64>() : vers;
    }
    return {};
}

// Les propriétés (dans ipco) que ipma associe à chaque article, lues d'une traite : une grille
// de milliers de tuiles les demande pour chacune.
QHash<quint64, QList<TBoiteLue>> Proprietes(QByteArrayView iprp)
{
    QHash<quint64, QList<TBoiteLue>> proprietes;
    const QList<TBoiteLue> dans = Exif::Boites(iprp);
    const TBoiteLue *ipco = Exif::Trouve(dans, "ipco");
    const TBoiteLue *ipma = Exif::Trouve(dans, "ipma");
    if (!ipco || !ipma)
        return proprietes;
    const QList<TBoiteLue> toutes = Exif::Boites(ipco->Contenu);
    TCurseur o(ipma->Contenu);
    quint32 drapeaux = 0;
    const quint32 version = o.Version(&drapeaux);
    const quint64 entrees = o.Lit(4);
    for (quint64 i = 0; i < entrees && !o.Faute(); ++i) {
        const quint64 id = o.Lit(version == 0 ? 2 : 4);
        const quint64 nombre = o.Lit(1);
        QList<TBoiteLue> associees;
        for (quint64 j = 0; j < nombre && !o.Faute(); ++j) {
            const quint64 index = (drapeaux & 1) ? o.Lit(2) & 0x7FFF : o.Lit(1) & 0x7F;
            if (index >= 1 && index <= quint64(toutes.size()))
                associees.append(toutes[qsizetype(index) - 1]);
        }
        if (!o.Faute() && !proprietes.contains(id)) // la première entrée d'un article compte
            proprietes.insert(id, associees);
    }
    return proprietes;
}

QSize Taille(const QList<TBoiteLue> &proprietes)
{
    const TBoiteLue *ispe = Exif::Trouve(proprietes, "ispe");
    if (!ispe)
        return {};
    TCurseur o(ispe->Contenu);
    o.Version();
    const quint64 l = o.Lit(4), h = o.Lit(4);
    return !o.Faute() && l <= 0x7FFFFFFF && h <= 0x7FFFFFFF ? QSize(int(l), int(h)) : QSize();
}

// Chaque étendue des articles d'iloc, dans l'ordre : l'article, sa méthode de construction
// (0 : dans le fichier même), le rang de l'étendue, sa place et sa longueur.
template <typename F> void Etendues(QByteArrayView iloc, F &&etendue)
{
    TCurseur c(iloc);
    const quint32 version = c.Version();
    const quint64 a = c.Lit(1), b = c.Lit(1);
    const int tailleDecalage = int(a >> 4), tailleLongueur = int(a & 15);
    const int tailleBase = int(b >> 4);
    const int tailleIndice = version == 1 || version == 2 ? int(b & 15) : 0;
    const quint64 nombre = c.Lit(version < 2 ? 2 : 4);
    for (quint64 i = 0; i < nombre && !c.Faute(); ++i) {
        const quint64 id = c.Lit(version < 2 ? 2 : 4);
        const quint64 methode = version == 1 || version == 2 ? c.Lit(2) & 15 : 0;
        c.Lit(2);
        const quint64 base = c.Lit(tailleBase);
        const quint64 etendues = c.Lit(2);
        for (quint64 e = 0; e < etendues && !c.Faute(); ++e) {
            c.Lit(tailleIndice);
            const quint64 decalage = c.Lit(tailleDecalage);
            const quint64 lon = c.Lit(tailleLongueur);
            if (!c.Faute())
                etendue(id, methode, e, base, base + decalage, lon);
        }
    }
}

// La place dans le fichier de la première étendue de cet article, d'après iloc : faux si
// elle n'est pas dans le fichier même (construite, ou ailleurs).
bool Place(QByteArrayView iloc, quint64 article, quint64 &debut, quint64 &longueur)
{
    bool place = false;
    Etendues(iloc,
             [&](quint64 id, quint64 methode, quint64 rang, quint64 base, quint64 d, quint64 lon) {
                 if (id == article && rang == 0 && methode == 0) {
                     debut = d;
                     longueur = lon;
                     place = d >= base;
                 }
             });
    return place;
}

// Vrai si les données d'un article, dans le fichier même, finissent au-delà de sa fin.
bool AuDela(QByteArrayView iloc, quint64 taille)
{
    bool audela = false;
    Etendues(iloc, [&](quint64, quint64 methode, quint64, quint64 base, quint64 d, quint64 lon) {
        audela = audela || (methode == 0 && (d < base || d > taille || lon > taille - d));
    });
    return audela;
}

// Les quelques octets d'un article (la description d'une grille), du fichier (méthode 0) ou
// de la boîte idat (1), étendue après étendue ; vides au-delà de max.
QByteArray DonneesDe(const Exif::TZone &fichier, const QList<TBoiteLue> &boites, quint64 article,
                     quint64 max)
{
    const TBoiteLue *iloc = Exif::Trouve(boites, "iloc");
    const TBoiteLue *idat = Exif::Trouve(boites, "idat");
    const Exif::TMemoire interne(idat ? idat->Contenu : QByteArrayView());
    QByteArray donnees;
    bool lues = iloc != nullptr;
    if (iloc)
        Etendues(iloc->Contenu, [&](quint64 id, quint64 methode, quint64, quint64 base,
                                    quint64 debut, quint64 longueur) {
            if (id != article || !lues)
                return;
            const Exif::TZone zone = methode == 1 ? Exif::TZone(interne) : fichier;
            const QByteArray part =
                methode > 1 || debut < base || longueur > max - quint64(donnees.size())
                    ? QByteArray()
                    : zone.Octets(debut, longueur);
            lues = quint64(part.size()) == longueur && (methode == 0 || idat);
            donnees += part;
        });
    return lues ? donnees : QByteArray();
}

// Les rangées, les colonnes et la taille que décrit une grille (ImageGrid).
bool LitGrille(const QByteArray &donnees, TGrilleHeif &grille)
{
    TCurseur c(donnees);
    const quint64 version = c.Lit(1), drapeaux = c.Lit(1);
    grille.Rangees = int(c.Lit(1)) + 1;
    grille.Colonnes = int(c.Lit(1)) + 1;
    const int mot = drapeaux & 1 ? 4 : 2;
    const quint64 l = c.Lit(mot), h = c.Lit(mot);
    grille.Sortie = QSize(int(qMin<quint64>(l, INT_MAX)), int(qMin<quint64>(h, INT_MAX)));
    return version == 0 && !c.Faute();
}

// La grille se lit tuile à tuile si chacune n'est qu'une image HEVC (son codage, sa taille, sa
// profondeur), et si la grille n'a d'autre transformation que des quarts de tour.
std::optional<TGrilleHeif> GrilleDe(const Exif::TZone &fichier, const QByteArray &m,
                                    quint64 debutMeta, const QList<TBoiteLue> &boites,
                                    const QList<TArticle> &articles,
                                    const QHash<quint64, QList<TBoiteLue>> &proprietes,
                                    quint64 principale, const QList<quint64> &tuiles)
{
    TGrilleHeif grille;
    if (!LitGrille(DonneesDe(fichier, boites, principale, 16), grille) ||
        qint64(grille.Rangees) * grille.Colonnes != tuiles.size())
        return std::nullopt;
    QHash<quint64, const TArticle *> parNumero;
    for (const TArticle &a : articles)
        if (!parNumero.contains(a.Numero))
            parNumero.insert(a.Numero, &a);
    for (const quint64 tuile : tuiles) {
        const TArticle *article = parNumero.value(tuile);
        if (!article || article->Nature != "hvc1")
            return std::nullopt;
        for (const TBoiteLue &p : proprietes.value(tuile))
            if (!p.Boite.Est("hvcC") && !p.Boite.Est("ispe") && !p.Boite.Est("pixi"))
                return std::nullopt;
        grille.Tuiles.append(tuile);
        grille.Drapeaux.append(qint64(debutMeta) + (article->Drapeau - m.constData()));
    }
    return grille;
}

} // namespace

TStructureHeif StructureHeif(QIODevice &fichier)
{
    TStructureHeif s;
    const Exif::TAppareil appareil(fichier);
    const Exif::TZone zone(appareil);
    quint64 debutMeta = 0;
    const QByteArray m = Meta(zone, &debutMeta);
    if (m.size() < 4)
        return s;
    const QList<TBoiteLue> boites = Exif::Boites(QByteArrayView(m).sliced(4));
    const TBoiteLue *pitm = Exif::Trouve(boites, "pitm");
    const TBoiteLue *iinf = Exif::Trouve(boites, "iinf");
    const TBoiteLue *iprp = Exif::Trouve(boites, "iprp");
    if (!pitm || !iinf || !iprp)
        return s;
    TCurseur o(pitm->Contenu);
    const quint64 principale = o.Lit(o.Version() == 0 ? 2 : 4);
    if (o.Faute())
        return s;
    if (const TBoiteLue *iloc = Exif::Trouve(boites, "iloc"))
        s.Tronque = AuDela(iloc->Contenu, quint64(qMax<qint64>(0, fichier.size())));
    const QList<TArticle> articles = Articles(iinf->Contenu);
    const TArticle *article = Article(articles, principale);
    s.Nature = article ? article->Nature : QByteArray();
    const auto proprietes = Proprietes(iprp->Contenu);
    for (const TBoiteLue &propriete : proprietes.value(principale)) {
        const bool rotation = propriete.Boite.Est("irot");
        if ((rotation || propriete.Boite.Est("imir")) && !propriete.Contenu.isEmpty())
            s.Transformations.append({rotation, propriete.Contenu[0] & (rotation ? 3 : 1)});
        s.Cadrage = s.Cadrage || propriete.Boite.Est("clap");
    }
    if (s.Nature == "grid") {
        const TBoiteLue *iref = Exif::Trouve(boites, "iref");
        const QList<quint64> tuiles =
            iref ? Composantes(iref->Contenu, principale) : QList<quint64>();
        s.Tuiles = tuiles.size();
        if (!tuiles.isEmpty()) {
            s.Tuile = Taille(proprietes.value(tuiles.first()));
            s.Grille =
                GrilleDe(zone, m, debutMeta, boites, articles, proprietes, principale, tuiles);
            // Une grille retournée ou cadrée se lit entière, comme libheif la retourne.
            for (const TTransformation &t : s.Transformations)
                if (s.Grille && t.Rotation)
                    s.Grille->Quarts.append(t.Valeur);
                else
                    s.Grille.reset();
            if (s.Cadrage)
                s.Grille.reset();
        }
    }
    return s;
}

// L'article « Exif » : quatre octets qui disent où commence son en-tête TIFF, puis le bloc ;
// l'article XMP : un « mime » de RDF, tel quel.
void DatesHeif(const Exif::TZone &fichier, Exif::TDates &dates)
{
    const QByteArray m = Meta(fichier);
    if (m.size() < 4)
        return;
    const QList<TBoiteLue> boites = Exif::Boites(QByteArrayView(m).sliced(4));
    const TBoiteLue *iinf = Exif::Trouve(boites, "iinf");
    const TBoiteLue *iloc = Exif::Trouve(boites, "iloc");
    if (!iinf || !iloc)
        return;
    const QList<TArticle> articles = Articles(iinf->Contenu);
    const auto premier = [&](auto voulu) {
        const auto a = std::find_if(articles.begin(), articles.end(), voulu);
        return a == articles.end() ? nullptr : &*a;
    };
    quint64 debut = 0, longueur = 0;
    if (const TArticle *exif = premier([](const TArticle &a) { return a.Nature == "Exif"; });
        exif && Place(iloc->Contenu, exif->Numero, debut, longueur) && longueur >= 4) {
        uchar d[4];
        const quint64 saut = fichier.Lit(debut, d, 4) ? Exif::GrosBout(d, 4) : longueur;
        if (saut <= longueur - 4)
            dates.Exif(fichier.Part(debut + 4, longueur - 4).Part(saut, longueur - 4 - saut));
    }
    if (const TArticle *xmp = premier([](const TArticle &a) {
            return a.Nature == "mime" && a.Contenu == "application/rdf+xml" && !a.Code;
        });
        xmp && Place(iloc->Contenu, xmp->Numero, debut, longueur))
        dates.Xmp(fichier.Part(debut, longueur));
}

} // namespace Photos
