// Les deux modes d'emploi qu'ouvre « Aide » : LisezMoi.txt (le français, tel qu'il a
// toujours été) et ReadMe.txt (l'anglais) disent la même chose, partie par partie : les
// mêmes options, dans le même ordre, les mêmes commandes, les mêmes nombres et les mêmes fins
// de nom ; chaque option qu'ils nomment est une ligne de la table des options.
#include "app/ligne.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {

using TTermes = QStringList (*)(const QString &);

struct TPartie
{
    QString titre;
    QString texte;
};

// Les parties d'un mode d'emploi : chaque titre est souligné de « = » ou de « - » à sa
// longueur ; le texte d'avant le premier titre souligné de « - » est celui du titre du
// fichier.
QList<TPartie> Parties(const QString &fichier)
{
    QFile f(QStringLiteral(SOURCES "/") + fichier);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QStringList lignes = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    static const QRegularExpression trait(QStringLiteral("^(=+|-+)$"));
    QList<TPartie> parties;
    for (qsizetype i = 0; i < lignes.size(); ++i) {
        const bool titre = i + 1 < lignes.size() && trait.match(lignes[i + 1]).hasMatch() &&
                           lignes[i + 1].size() == lignes[i].size();
        if (titre) {
            parties.append({lignes[i], {}});
            ++i;
        } else if (!parties.isEmpty()) {
            parties.last().texte += lignes[i] + QLatin1Char('\n');
        }
    }
    return parties;
}

QStringList Trouves(const QString &texte, const QRegularExpression &motif)
{
    QStringList trouves;
    for (const QRegularExpressionMatch &m : motif.globalMatch(texte))
        trouves << m.captured(1);
    return trouves;
}

QStringList Options(const QString &texte)
{
    static const QRegularExpression motif(QStringLiteral("(?<![\\w-])(--[a-z][a-z-]*)"));
    return Trouves(texte, motif);
}

// Les commandes montrées en retrait, la valeur en capitales (DOSSIER, FOLDER) mise à part.
QStringList Commandes(const QString &texte)
{
    static const QRegularExpression motif(QStringLiteral("(?m)^    (pivorelle\\b.*?)(?:  |$)"));
    static const QRegularExpression capitales(QStringLiteral("\\b[[:upper:]]{2,}\\b"));
    QStringList commandes = Trouves(texte, motif);
    for (QString &c : commandes)
        c.replace(capitales, QStringLiteral("VALEUR"));
    return commandes;
}

// Les nombres, les séparateurs de milliers ôtés (« 32 767 », « 32,767 »), dans l'ordre de
// leur valeur : une phrase traduite peut les dire dans un autre ordre.
QStringList Nombres(const QString &texte)
{
    static const QRegularExpression motif(
        QStringLiteral("(?<![\\w.,])(\\d{1,3}(?:[ ,\u00a0\u202f]\\d{3})+|\\d+)(?!\\w)"));
    static const QRegularExpression separateurs(QStringLiteral("[ ,\u00a0\u202f]"));
    QStringList nombres = Trouves(texte, motif);
    for (QString &n : nombres)
        n.remove(separateurs);
    std::sort(nombres.begin(), nombres.end(),
              [](const QString &a, const QString &b) { return a.toLongLong() < b.toLongLong(); });
    return nombres;
}

QStringList FinsDeNom(const QString &texte)
{
    static const QRegularExpression motif(QStringLiteral("(?<![\\w.])(\\.[a-z]{3,5})\\b"));
    return Trouves(texte, motif);
}

} // namespace

Q_DECLARE_METATYPE(TTermes)

class TstModeDEmploi : public QObject
{
    Q_OBJECT

private slots:
    void memesParties();
    void memesTermes_data();
    void memesTermes();
    void optionsDeLaTable();
};

void TstModeDEmploi::memesParties()
{
    const QList<TPartie> francais = Parties(QStringLiteral("LisezMoi.txt"));
    const QList<TPartie> anglais = Parties(QStringLiteral("ReadMe.txt"));
    QVERIFY2(francais.size() >= 5, "LisezMoi.txt : les titres soulignés manquent");
    QCOMPARE(anglais.size(), francais.size());
}

void TstModeDEmploi::memesTermes_data()
{
    QTest::addColumn<TTermes>("termes");
    QTest::newRow("options") << &Options;
    QTest::newRow("commandes") << &Commandes;
    QTest::newRow("nombres") << &Nombres;
    QTest::newRow("fins de nom") << &FinsDeNom;
}

void TstModeDEmploi::memesTermes()
{
    QFETCH(TTermes, termes);
    const QList<TPartie> francais = Parties(QStringLiteral("LisezMoi.txt"));
    const QList<TPartie> anglais = Parties(QStringLiteral("ReadMe.txt"));
    QCOMPARE(anglais.size(), francais.size());
    bool vus = false;
    for (qsizetype i = 0; i < francais.size(); ++i) {
        const QStringList attendus = termes(francais[i].titre + '\n' + francais[i].texte);
        const QStringList lus = termes(anglais[i].titre + '\n' + anglais[i].texte);
        vus = vus || !attendus.isEmpty();
        if (lus != attendus)
            QFAIL(
                qPrintable(QStringLiteral("« %1 » / « %2 » : %3 contre %4")
                               .arg(francais[i].titre, anglais[i].titre,
                                    attendus.join(QLatin1Char(' ')), lus.join(QLatin1Char(' ')))));
    }
    QVERIFY(vus);
}

// Chaque option nommée est dans l'aide, qui vient de la table des options.
void TstModeDEmploi::optionsDeLaTable()
{
    static const QRegularExpression tete(QStringLiteral("(?m)^  (--?[a-z][a-z-]*)"));
    const QStringList table = Trouves(TexteAide(), tete);
    QVERIFY(table.contains(QStringLiteral("--photos")));
    for (const QString &fichier : {QStringLiteral("LisezMoi.txt"), QStringLiteral("ReadMe.txt")})
        for (const TPartie &p : Parties(fichier))
            for (const QString &option : Options(p.texte))
                QVERIFY2(table.contains(option),
                         qPrintable(fichier + QStringLiteral(" : ") + option));
}

QTEST_GUILESS_MAIN(TstModeDEmploi)
#include "tst_modedemploi.moc"
