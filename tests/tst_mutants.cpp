// Le mode photo face à des mutants de ses fixtures (octets au hasard, champs aux extrêmes,
// parties répétées, fichiers coupés ou rallongés), lus comme le programme les lit : chacun est
// refusé, ou montré entier, dans ses bornes, chaque pixel écrit. Une ligne par format de la
// table, ses graines les fixtures que sa signature reconnaît : un format sans graine fait
// échouer l'essai. PIVORELLE_MUTANTS (par format) et PIVORELLE_GRAINE règlent la longue course
// (scripts/fuzz-photos.sh, sous les assainisseurs et sous valgrind, qui voit les pixels jamais
// écrits) ; chaque mutant s'écrit, avant d'être lu, là que dit PIVORELLE_GARDE : qui fait
// tomber la lecture y reste.
#include "images/exif/zone.h"
#include "images/formats.h"
#include "images/lecture.h"
#include "outils/reglage.h"
#include "platform/erreurs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <random>

namespace {

// Surtout au début du fichier, où sont les en-têtes et les longueurs annoncées.
class TMutateur
{
public:
    explicit TMutateur(quint32 graine) : hasard(graine) {}

    QByteArray Mute(QByteArray octets)
    {
        if (octets.isEmpty())
            return octets;
        switch (Tirage(6)) {
        case 0: // quelques octets au hasard
            for (int n = 1 + Tirage(4); n > 0; --n)
                octets[Position(octets)] = char(Tirage(256));
            break;
        case 1: { // un mot de 16 ou 32 bits aux extrêmes, dans un ordre ou dans l'autre
            static constexpr quint32 Extremes[] = {0,          1,          0x7F,      0x80,
                                                   0xFF,       0x7FFF,     0xFFFF,    0x10000,
                                                   0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
            const quint32 v = Extremes[Tirage(std::size(Extremes))];
            const int largeur = Tirage(2) ? 2 : 4, grand = Tirage(2);
            const qsizetype p = Position(octets);
            for (int i = 0; i < largeur && p + i < octets.size(); ++i)
                octets[p + i] = char(v >> (8 * (grand ? largeur - 1 - i : i)));
            break;
        }
        case 2: // coupé
            octets.truncate(Tirage(octets.size() + 1));
            break;
        case 3: { // une partie répétée sur place
            const qsizetype p = Position(octets);
            const qsizetype n = 1 + Tirage(qMin<qsizetype>(64, octets.size() - p));
            const QByteArray partie = octets.mid(p, n);
            octets.insert(p, partie.repeated(1 + Tirage(8)));
            break;
        }
        case 4: // une partie ôtée
            octets.remove(Position(octets), 1 + Tirage(16));
            break;
        default: // rallongé, de zéros ou de bruit
            for (int n = Tirage(300), bruit = Tirage(2); n > 0; --n)
                octets.append(char(bruit ? Tirage(256) : 0));
        }
        return octets;
    }

    int Tirage(qsizetype borne)
    {
        return int(std::uniform_int_distribution<qsizetype>(0, borne - 1)(hasard));
    }

private:
    qsizetype Position(const QByteArray &octets)
    {
        return Tirage(Tirage(4) ? qMin<qsizetype>(octets.size(), 256) : octets.size());
    }

    std::mt19937 hasard;
};

// Les petites photos des essais que reconnaît la signature de ce format, de chaque sorte.
QList<QByteArray> Graines(const Photos::TFormat &format)
{
    QList<QByteArray> graines;
    for (const char *dossier : {FIXTURES "/photos", FIXTURES "/hostiles"}) {
        const QDir d(QString::fromUtf8(dossier));
        for (const QFileInfo &f : d.entryInfoList(QDir::Files, QDir::Name)) {
            if (f.fileName().startsWith(QStringLiteral("attendu-")) || f.size() == 0 ||
                f.size() > 64 * 1024)
                continue;
            QFile fichier(f.filePath());
            if (!fichier.open(QIODevice::ReadOnly))
                continue;
            const QByteArray octets = fichier.readAll();
            const Exif::TMemoire memoire(octets);
            if (Photos::FormatDe(Exif::TZone(memoire)) == &format)
                graines.append(octets);
        }
    }
    return graines;
}

} // namespace

class TstMutants : public QObject
{
    Q_OBJECT
private slots:
    void mutants_data();
    void mutants();
};

void TstMutants::mutants_data()
{
    QTest::addColumn<QByteArray>("nom");
    for (const Photos::TFormat &format : Photos::Formats())
        QTest::newRow(format.Nom) << QByteArray(format.Nom);
}

void TstMutants::mutants()
{
    QFETCH(QByteArray, nom);
    const Photos::TFormat *format = Photos::FormatNomme(nom.toStdString());
    QVERIFY(format);
    const QList<QByteArray> fixtures = Graines(*format);
    QVERIFY2(!fixtures.isEmpty(),
             qPrintable(QStringLiteral("aucune graine pour le format %1 : une petite photo de lui "
                                       "(64 Kio au plus) dans tests/fixtures/photos")
                            .arg(QString::fromLatin1(nom))));
    QTemporaryDir dossier;
    const QByteArray chemin = QFile::encodeName(qEnvironmentVariableIsSet("PIVORELLE_GARDE")
                                                    ? qEnvironmentVariable("PIVORELLE_GARDE")
                                                    : dossier.filePath(QStringLiteral("mutant")));
    const int nombre = Reglage("PIVORELLE_MUTANTS", 60);
    const quint32 graine = quint32(Reglage("PIVORELLE_GRAINE", 1));
    const QSize ecran(160, 90);
    TMutateur mutateur(graine);
    int admis = 0;
    for (int i = 0; i < nombre; ++i) {
        QByteArray octets = fixtures[mutateur.Tirage(fixtures.size())];
        for (int n = 1 + mutateur.Tirage(3); n > 0; --n)
            octets = mutateur.Mute(octets);
        QFile fichier(QFile::decodeName(chemin));
        QVERIFY(fichier.open(QIODevice::WriteOnly | QIODevice::Truncate));
        fichier.write(octets);
        fichier.close();
        for (const bool ajuste : {false, true}) {
            TLecture lecture{true, ajuste ? ecran : QSize(), QColor(0x3c, 0x78, 0xb4)};
            lecture.Delai = std::chrono::seconds(2);
            QImage image;
            try {
                image = LitImage(chemin, lecture);
            } catch (const Plateforme::Erreur &) {
                continue;
            }
            admis += ajuste;
            // Le texte vit jusqu'à la fin de la vérification qui le montre.
            const auto echec = [&](const char *quoi) {
                return QStringLiteral("mutant %1 de %2 (graine %3, %4) : %5")
                    .arg(i)
                    .arg(QString::fromLatin1(nom))
                    .arg(graine)
                    .arg(ajuste ? "--fit" : "entier", quoi)
                    .toUtf8();
            };
            QVERIFY2(image.format() == QImage::Format_RGB32, echec("format").constData());
            QVERIFY2(!ajuste ||
                         (image.width() <= ecran.width() && image.height() <= ecran.height()),
                     echec("plus grande que l'écran").constData());
            // Chaque pixel lu : sous valgrind, un pixel jamais écrit se voit ici.
            quint32 tous = 0xFFFFFFFF;
            for (int y = 0; y < image.height(); ++y) {
                const auto *ligne = reinterpret_cast<const QRgb *>(image.constScanLine(y));
                for (int x = 0; x < image.width(); ++x)
                    tous &= ligne[x];
            }
            QVERIFY2(qAlpha(tous) == 255, echec("pixel transparent").constData());
        }
    }
    qInfo("%s : %d mutants de %d graines, %d montrés, %d refusés", nom.constData(), nombre,
          int(fixtures.size()), admis, nombre - admis);
}

QTEST_GUILESS_MAIN(TstMutants)
#include "tst_mutants.moc"
