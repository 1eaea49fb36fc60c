#include "boites-heif.h"

#include <QList>
#include <QtEndian>

namespace Photos {
namespace {

constexpr qint64 MetaMax = 16 * 1024 * 1024;

// Une plage d'octets lue à bornes vérifiées : hors d'elle, tout vaut zéro et Bonne devient
// faux.
class TOctets
{
public:
    TOctets(const QByteArray &octets, qsizetype debut, qsizetype fin)
        : octets(octets), position(debut), fin(qMin(fin, octets.size()))
    {
    }

    quint32 Lit(int n)
    {
        if (n > fin - position || position < 0) {
            bonne = false;
            position = fin;
            return 0;
        }
        quint32 v = 0;
        for (int i = 0; i < n; ++i)
            v = v << 8 | quint8(octets[position + i]);
        position += n;
        return v;
    }
    QByteArray Nature() { return Reste() >= 4 ? Prend(4) : QByteArray(); }
    void Saute(qsizetype n) { position = n > fin - position ? fin : position + n; }
    qsizetype Position() const { return position; }
    qsizetype Reste() const { return fin - position; }
    bool Bonne() const { return bonne; }

private:
    QByteArray Prend(qsizetype n)
    {
        const QByteArray b = octets.mid(position, n);
        position += n;
        return b;
    }

    const QByteArray &octets;
    qsizetype position, fin;
    bool bonne = true;
};

struct TBoite
{
    QByteArray Nature;
    qsizetype Debut = 0, Fin = 0; // le contenu
};

QList<TBoite> Boites(const QByteArray &octets, qsizetype debut, qsizetype fin)
{
    QList<TBoite> boites;
    TOctets o(octets, debut, fin);
    while (o.Reste() >= 8) {
        const qsizetype depart = o.Position();
        const quint32 taille = o.Lit(4);
        const QByteArray nature = o.Nature();
        if (taille < 8 || taille > quint64(fin - depart))
            break;
        boites.append({nature, depart + 8, depart + qsizetype(taille)});
        o.Saute(taille - 8);
    }
    return boites;
}

const TBoite *Trouve(const QList<TBoite> &boites, const char *nature)
{
    for (const TBoite &b : boites)
        if (b.Nature == nature)
            return &b;
    return nullptr;
}

// Le contenu de la boîte meta du fichier ; vide si elle manque ou dépasse MetaMax.
QByteArray Meta(QIODevice &fichier)
{
    qint64 position = 0;
    const qint64 taille = fichier.size();
    while (position + 8 <= taille && fichier.seek(position)) {
        const QByteArray tete = fichier.read(16);
        if (tete.size() < 8)
            break;
        quint64 longueur = qFromBigEndian<quint32>(tete.constData());
        qint64 entete = 8;
        if (longueur == 1 && tete.size() == 16) {
            longueur = qFromBigEndian<quint64>(tete.constData() + 8);
            entete = 16;
        } else if (longueur == 0) {
            longueur = quint64(taille - position);
        }
        if (longueur < quint64(entete) || longueur > quint64(taille - position))
            break;
        if (tete.mid(4, 4) == "meta") {
            if (qint64(longueur) - entete > MetaMax || !fichier.seek(position + entete))
                break;
            return fichier.read(qint64(longueur) - entete);
        }
        position += qint64(longueur);
    }
    return {};
}

// La version d'une boîte pleine, et le reste après ses drapeaux.
quint32 Version(TOctets &o, quint32 *drapeaux = nullptr)
{
    const quint32 v = o.Lit(4);
    if (drapeaux)
        *drapeaux = v & 0xFFFFFF;
    return v >> 24;
}

QByteArray NatureDe(const QByteArray &m, const TBoite &iinf, quint32 article)
{
    TOctets o(m, iinf.Debut, iinf.Fin);
    const quint32 version = Version(o);
    o.Lit(version == 0 ? 2 : 4);
    for (const TBoite &infe : Boites(m, o.Position(), iinf.Fin)) {
        TOctets e(m, infe.Debut, infe.Fin);
        const quint32 v = Version(e);
        if (infe.Nature != "infe" || v < 2)
            continue;
        const quint32 id = e.Lit(v == 2 ? 2 : 4);
        e.Lit(2);
        const QByteArray nature = e.Nature();
        if (e.Bonne() && id == article)
            return nature;
    }
    return {};
}

// Les images dont se compose l'article (références « dimg »).
QList<quint32> Composantes(const QByteArray &m, const TBoite &iref, quint32 article)
{
    TOctets o(m, iref.Debut, iref.Fin);
    const int n = Version(o) == 0 ? 2 : 4;
    for (const TBoite &r : Boites(m, o.Position(), iref.Fin)) {
        TOctets e(m, r.Debut, r.Fin);
        const quint32 depuis = e.Lit(n);
        const quint32 nombre = e.Lit(2);
        if (r.Nature != "dimg" || depuis != article)
            continue;
        QList<quint32> vers;
        for (quint32 i = 0; i < nombre && e.Bonne(); ++i)
            vers.append(e.Lit(n));
        return e.Bonne() ? vers : QList<quint32>();
    }
    return {};
}

// Les propriétés (dans ipco) associées à l'article par ipma.
QList<TBoite> Proprietes(const QByteArray &m, const TBoite &iprp, quint32 article)
{
    const QList<TBoite> dans = Boites(m, iprp.Debut, iprp.Fin);
    const TBoite *ipco = Trouve(dans, "ipco");
    const TBoite *ipma = Trouve(dans, "ipma");
    if (!ipco || !ipma)
        return {};
    const QList<TBoite> toutes = Boites(m, ipco->Debut, ipco->Fin);
    TOctets o(m, ipma->Debut, ipma->Fin);
    quint32 drapeaux = 0;
    const quint32 version = Version(o, &drapeaux);
    const quint32 entrees = o.Lit(4);
    for (quint32 i = 0; i < entrees && o.Bonne(); ++i) {
        const quint32 id = o.Lit(version == 0 ? 2 : 4);
        const quint32 nombre = o.Lit(1);
        QList<TBoite> associees;
        for (quint32 j = 0; j < nombre && o.Bonne(); ++j) {
            const quint32 index = (drapeaux & 1) ? o.Lit(2) & 0x7FFF : o.Lit(1) & 0x7F;
            if (index >= 1 && index <= quint32(toutes.size()))
                associees.append(toutes[qsizetype(index) - 1]);
        }
        if (id == article)
            return associees;
    }
    return {};
}

QSize Taille(const QByteArray &m, const QList<TBoite> &proprietes)
{
    const TBoite *ispe = Trouve(proprietes, "ispe");
    if (!ispe)
        return {};
    TOctets o(m, ispe->Debut, ispe->Fin);
    Version(o);
    const quint32 l = o.Lit(4), h = o.Lit(4);
    return o.Bonne() && l <= 0x7FFFFFFF && h <= 0x7FFFFFFF ? QSize(int(l), int(h)) : QSize();
}

} // namespace

TStructureHeif StructureHeif(QIODevice &fichier)
{
    TStructureHeif s;
    const QByteArray m = Meta(fichier);
    if (m.size() < 4)
        return s;
    const QList<TBoite> boites = Boites(m, 4, m.size());
    const TBoite *pitm = Trouve(boites, "pitm");
    const TBoite *iinf = Trouve(boites, "iinf");
    const TBoite *iprp = Trouve(boites, "iprp");
    if (!pitm || !iinf || !iprp)
        return s;
    TOctets o(m, pitm->Debut, pitm->Fin);
    const quint32 principale = o.Lit(Version(o) == 0 ? 2 : 4);
    if (!o.Bonne())
        return s;
    s.Nature = NatureDe(m, *iinf, principale);
    if (s.Nature == "grid") {
        const TBoite *iref = Trouve(boites, "iref");
        const QList<quint32> tuiles = iref ? Composantes(m, *iref, principale) : QList<quint32>();
        s.Tuiles = tuiles.size();
        if (!tuiles.isEmpty())
            s.Tuile = Taille(m, Proprietes(m, *iprp, tuiles.first()));
    }
    return s;
}

} // namespace Photos
