// Affichage : ce que coûtent l'effet direct, un balayage ligne à ligne avec un point de
// rythme après chaque ligne (sans puis avec l'attente de machine rapide), la peinture
// d'une région et le chargement d'un grand bitmap. Un banc, pas un essai : il imprime
// ses chiffres et dit si les objectifs sont tenus.
#include "display/window.h"
#include "echantillons/journal.h"
#include "echantillons/mire.h"
#include "images/lecture.h"
#include "platform/ecran.h"
#include "platform/minuteries.h"
#include "platform/parallele.h"
#include "statut.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <sys/mman.h>
#include <vector>

namespace {

const QSize Taille(1920, 1080);
constexpr int Passes = 31;

double Maintenant(clockid_t horloge)
{
    timespec t;
    clock_gettime(horloge, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct TMesure
{
    double Mur = 0;        // secondes
    double Processeur = 0; // secondes de processeur du processus
};

template <typename F> TMesure Mesure(F &&travail)
{
    const double mur = Maintenant(CLOCK_MONOTONIC);
    const double processeur = Maintenant(CLOCK_PROCESS_CPUTIME_ID);
    travail();
    return {Maintenant(CLOCK_MONOTONIC) - mur, Maintenant(CLOCK_PROCESS_CPUTIME_ID) - processeur};
}

// La médiane de plusieurs passes, en secondes : un à-coup du système ne fausse rien.
template <typename F> double Mediane(int passes, F &&travail)
{
    std::vector<double> temps;
    for (int i = 0; i < passes; ++i)
        temps.push_back(Mesure(travail).Mur);
    std::sort(temps.begin(), temps.end());
    return temps[temps.size() / 2];
}

void Ligne(const char *mesure, double millisecondes, const QByteArray &remarque = {})
{
    // Alignée sur les caractères, non sur les octets : les accents comptent pour un.
    const QByteArray nom = QString::fromUtf8(mesure).leftJustified(50).toUtf8();
    std::printf("  %s %10.3f ms  %s\n", nom.constData(), millisecondes, remarque.constData());
}

QByteArray Texte(const char *format, double valeur)
{
    return QString::asprintf(format, valeur).toUtf8();
}

// Joue un effet sur une copie de la mire (partagée : rien n'est recopié).
double Effet(TLibGr &libgr, const QImage &mire, int effet, int passes)
{
    return Mediane(passes, [&] {
        libgr.Charge(mire);
        libgr.JoueEffet(effet);
    });
}

// Ce que fait vraiment un effet ici : nombre de pas et de points de rythme.
TJournal Sonde(TLibGr &libgr, int effet)
{
    TJournal journal;
    journal.TailleImposee = Taille;
    libgr.Enregistre(&journal);
    libgr.JoueEffet(effet);
    libgr.Enregistre(nullptr);
    return journal;
}

// Les copies seules : 1 081 lignes de la même taille, sans rien autour.
double CopiesSeules(const QImage &mire)
{
    QImage cible(Taille, QImage::Format_RGB32);
    const size_t octets = static_cast<size_t>(Taille.width()) * 4;
    return Mediane(Passes, [&] {
        for (int r = 0; r <= Taille.height(); ++r) {
            const int y = r % Taille.height();
            std::memcpy(cible.scanLine(y), mire.constScanLine(y), octets);
        }
    });
}

bool Balayage(TLibGr &libgr, const QImage &mire)
{
    std::printf("\nb) Balayage haut-bas (effet 2), vitesse 1, sans machine rapide\n");
    const TJournal sonde = Sonde(libgr, 2);
    std::printf("  effet 2 : %d pas, %d points de rythme\n", sonde.NbDevoilements, sonde.NbRythmes);
    if (sonde.NbDevoilements == 0) {
        std::printf("  effet 2 absent de la table : rien à mesurer\n");
        return false;
    }
    // Passes entrelacées : une charge passagère de la machine touche les quatre pareil.
    std::vector<double> temps[4];
    const int effets[4] = {0, 2, 1, 2};
    for (int passe = 0; passe < Passes; ++passe)
        for (int i = 0; i < 4; ++i) {
            libgr.Regle({false, static_cast<quint8>(i == 3 ? 255 : 1)});
            temps[i].push_back(Effet(libgr, mire, effets[i], 1));
        }
    libgr.Regle({false, 1});
    double m[4];
    for (int i = 0; i < 4; ++i) {
        std::sort(temps[i].begin(), temps[i].end());
        m[i] = temps[i][temps[i].size() / 2];
    }
    const double balayage = m[1] - m[0], direct = m[2] - m[0], peuDeRythmes = m[3] - m[0];
    const double copies = CopiesSeules(mire);
    Ligne("effet 2 seul (JoueEffet(2) moins JoueEffet(0))", balayage * 1e3);
    Ligne("  même effet, vitesse 255 (5 points de rythme)", peuDeRythmes * 1e3);
    Ligne("  effet 1 seul (les mêmes copies en un pas)", direct * 1e3);
    Ligne("1 081 copies de lignes seules (memcpy)", copies * 1e3);
    const double rapport = balayage / copies;
    std::printf("  effet 2 / copies seules : %.2f (objectif ≤ 3) : %s\n", rapport,
                rapport <= 3 ? "tenu" : "MANQUÉ");
    std::printf("  effet 2 / même effet presque sans rythme : %.2f ; / effet 1 : %.2f\n",
                balayage / peuDeRythmes, balayage / direct);
    return true;
}

// Chaque mélange du fondu : de son pas (avant le mélange) à son point de rythme (après lui,
// avant la peinture ; l'horloge arrêtée, le point n'attend pas).
class TMelanges : public TEnregistreur
{
public:
    void Fondu(const TRect &, int, int, qint64) override { debut = Maintenant(CLOCK_MONOTONIC); }
    void Rythme() override
    {
        if (debut > 0)
            Durees.push_back(Maintenant(CLOCK_MONOTONIC) - debut);
        debut = 0;
    }
    std::vector<double> Durees;

private:
    double debut = 0;
};

double MedianeDe(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Le fondu sur 3840 × 2160 : chacun de ses mélanges face à la copie unique de l'effet 1 ;
// puis un fondu d'une seconde à l'horloge vraie, et ce qu'il en montre.
bool Fondu4K()
{
    const QSize grand(3840, 2160);
    std::printf("\nf) Fondu (effet 27) sur 3840 × 2160, %d fils\n", Plateforme::FilsEnParallele());
    Plateforme::FixeTailleEcran(grand);
    const QImage mire = Mire(grand.width(), grand.height());
    const QImage autre = mire.mirrored(true, true);
    TLibGr libgr;
    libgr.Regle({false, 1});
    std::vector<double> direct[2], melanges, seul;
    QImage image(grand, FormatAffichage);
    Plateforme::FixeInstant(0);
    for (int passe = 0; passe < 11; ++passe) {
        for (int i = 0; i < 2; ++i)
            direct[i].push_back(Effet(libgr, mire, i == 0 ? 0 : 1, 1));
        TMelanges heures;
        libgr.Enregistre(&heures);
        libgr.Charge(autre);
        libgr.JoueEffet(27);
        libgr.Enregistre(nullptr);
        melanges.insert(melanges.end(), heures.Durees.begin(), heures.Durees.end());
        seul.push_back(Mesure([&] { Melange(mire, autre, image, 128, 1); }).Mur);
    }
    Plateforme::FixeInstant(std::nullopt);
    const double copie = MedianeDe(direct[1]) - MedianeDe(direct[0]);
    const double unMelange = MedianeDe(melanges), unFil = MedianeDe(seul);
    Ligne("effet 1 seul (JoueEffet(1) moins JoueEffet(0))", copie * 1e3);
    Ligne("un mélange du fondu (médiane)", unMelange * 1e3,
          Texte("%.0f mélanges mesurés", static_cast<double>(melanges.size())));
    Ligne("  le même sur un seul fil", unFil * 1e3, Texte("%.2f fois l'effet 1", unFil / copie));
    const double rapport = unMelange / copie;
    std::printf("  mélange / effet 1 : %.2f (objectif ≤ 1,1) : %s\n", rapport,
                rapport <= 1.1 ? "tenu" : "MANQUÉ");

    // À l'horloge vraie : une seconde, une image mêlée par image de l'écran (60 par seconde
    // sans écran), chacune peinte.
    TMelanges vrai;
    libgr.Enregistre(&vrai);
    libgr.Charge(autre);
    libgr.JoueEffet(1);
    libgr.Charge(mire);
    const TMesure m = Mesure([&] { libgr.JoueEffet(27); });
    libgr.Enregistre(nullptr);
    Ligne("JoueEffet(27), horloge vraie", m.Mur * 1e3,
          Texte("%.0f images mêlées", static_cast<double>(vrai.Durees.size())) +
              Texte(", %.0f %% d'un cœur", 100 * m.Processeur / m.Mur));
    Plateforme::FixeTailleEcran(Taille);
    return rapport <= 1.1;
}

void MachineRapide(TLibGr &libgr, const QImage &mire)
{
    std::printf("\nc) Même balayage, machine rapide (une attente d'un top de 1 ms par point)\n");
    int tops = 0;
    const auto connexion =
        QObject::connect(libgr.iTmProcPuissant(), &QTimer::timeout, [&] { ++tops; });
    libgr.Regle({true, libgr.Vitesse()});
    const TMesure m = Mesure([&] {
        libgr.Charge(mire);
        libgr.JoueEffet(2);
    });
    libgr.Regle({false, libgr.Vitesse()});
    QObject::disconnect(connexion);
    const double part = m.Processeur / m.Mur;
    Ligne("JoueEffet(2), temps écoulé", m.Mur * 1e3,
          Texte("%.0f tops reçus", static_cast<double>(tops)) +
              Texte(", %.3f ms par top", m.Mur * 1e3 / qMax(tops, 1)));
    Ligne("  temps de processeur", m.Processeur * 1e3,
          Texte("%.1f %% d'un cœur", part * 100) +
              (part < 0.2 ? " (objectif < 20 % : tenu)" : " (objectif < 20 % : MANQUÉ)"));
}

void Peinture(TLibGr &libgr, const QImage &mire)
{
    std::printf("\nd) Peinture de la fenêtre montrée\n");
    libgr.Charge(mire);
    libgr.JoueEffet(1);
    TVisu &visu = *libgr.Visu();
    const double pleine = Mediane(101, [&] {
        visu.Marque(visu.rect());
        visu.Rafraichit();
    });
    int y = 0;
    const double uneLigne = Mediane(1001, [&] {
        visu.Marque(QRect(0, y++ % Taille.height(), Taille.width(), 1));
        visu.Rafraichit();
    });
    Ligne("toute l'image, 1920 × 1080", pleine * 1e3);
    Ligne("une ligne, 1920 × 1", uneLigne * 1e3, Texte("%.0f fois moins", pleine / uneLigne));
}

// Un bitmap 8 bits de 4000 × 3000 : des aplats de 8 pixels à gauche, du bruit à droite,
// comme une photo réduite à 256 couleurs. En RLE8, les aplats sont des suites et le bruit des
// suites absolues ; écrit ici, Qt ne sachant pas compresser.
QImage ImagePalette()
{
    QImage image(4000, 3000, QImage::Format_Indexed8);
    QList<QRgb> couleurs;
    for (int i = 0; i < 256; ++i)
        couleurs.append(qRgb(i, 255 - i, (i * 7) & 0xFF));
    image.setColorTable(couleurs);
    for (int y = 0; y < image.height(); ++y) {
        uchar *ligne = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x)
            ligne[x] = x < 2000 ? ((x >> 3) ^ (y >> 3)) & 0xFF : (x * 31 + y * 17 + x * y) & 0xFF;
    }
    return image;
}

void EcritMot(QByteArray &o, quint32 valeur, int octets)
{
    for (int i = 0; i < octets; ++i)
        o.append(static_cast<char>(valeur >> (8 * i) & 0xFF));
}

// Une ligne en RLE8 : une suite dès trois pixels égaux, des suites absolues sinon.
void LigneRle8(QByteArray &o, const uchar *l, int largeur)
{
    int x = 0;
    while (x < largeur) {
        int n = 1;
        while (x + n < largeur && n < 255 && l[x + n] == l[x])
            ++n;
        if (n >= 3) {
            o.append(static_cast<char>(n)).append(static_cast<char>(l[x]));
            x += n;
            continue;
        }
        int a = 0;
        while (x + a < largeur && a < 255 &&
               !(x + a + 2 < largeur && l[x + a] == l[x + a + 1] && l[x + a] == l[x + a + 2]))
            ++a;
        if (a < 3) {
            for (int i = 0; i < a; ++i)
                o.append('\1').append(static_cast<char>(l[x + i]));
        } else {
            o.append('\0').append(static_cast<char>(a));
            o.append(reinterpret_cast<const char *>(l + x), a);
            if (a % 2)
                o.append('\0');
        }
        x += a;
    }
    o.append('\0').append('\0');
}

QByteArray BitmapRle8(const QImage &image)
{
    QByteArray flux;
    for (int y = image.height() - 1; y >= 0; --y)
        LigneRle8(flux, image.constScanLine(y), image.width());
    flux.append('\0').append('\1');
    const quint32 debut = 14 + 40 + 256 * 4;
    QByteArray o("BM");
    EcritMot(o, debut + flux.size(), 4);
    EcritMot(o, 0, 4);
    EcritMot(o, debut, 4);
    EcritMot(o, 40, 4);
    EcritMot(o, image.width(), 4);
    EcritMot(o, image.height(), 4);
    EcritMot(o, 1, 2);
    EcritMot(o, 8, 2);
    EcritMot(o, 1, 4);
    EcritMot(o, flux.size(), 4);
    EcritMot(o, 2835, 4);
    EcritMot(o, 2835, 4);
    EcritMot(o, 256, 4);
    EcritMot(o, 0, 4);
    for (const QRgb c : image.colorTable())
        EcritMot(o, c & 0xFFFFFF, 4);
    return o + flux;
}

// Dans un processus à part : la pointe de mémoire résidente d'un seul chargement, en Kio,
// au-dessus de ce que le processus tenait déjà.
int PointeDUnChargement(const char *chemin)
{
    RemetPointe();
    const qint64 avant = ChampStatut("VmRSS:");
    const QImage image = LitImage(chemin);
    std::printf("%lld\n", ChampStatut("VmHWM:") - avant);
    return image.isNull() ? 1 : 0;
}

double Pointe(const QString &chemin)
{
    QProcess processus;
    processus.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--pointe"), chemin});
    processus.waitForFinished(60000);
    return processus.readAllStandardOutput().trimmed().toDouble() / 1024;
}

// Lire les octets du fichier dans un tampon aligné, gardé d'une passe à l'autre.
double LectureAlignee(const QString &chemin)
{
    QFile fichier(chemin);
    if (!fichier.open(QIODevice::ReadOnly))
        return 0;
    const auto taille = static_cast<size_t>(fichier.size());
    const auto tampon = std::unique_ptr<char, decltype(&std::free)>(
        static_cast<char *>(std::aligned_alloc(4096, (taille + 4095) / 4096 * 4096)), &std::free);
    return Mediane(7, [&] {
        fichier.seek(0);
        for (size_t lus = 0; lus < taille;) {
            const qint64 n = fichier.read(tampon.get() + lus, static_cast<qint64>(taille - lus));
            if (n <= 0)
                break;
            lus += static_cast<size_t>(n);
        }
    });
}

// Remplir une image neuve : une mémoire que le noyau fournit à la demande, en pages de 2 Mio.
double ImageNeuve(int largeur, int hauteur)
{
    constexpr size_t Page = 2 * 1024 * 1024;
    const size_t octets = (size_t(largeur) * size_t(hauteur) * 4 + Page - 1) / Page * Page;
    return Mediane(7, [&] {
        void *memoire = std::aligned_alloc(Page, octets);
        madvise(memoire, octets, MADV_HUGEPAGE);
        QImage(static_cast<uchar *>(memoire), largeur, hauteur, largeur * 4, QImage::Format_RGB32)
            .fill(0);
        std::free(memoire);
    });
}

void ChargeUn(TLibGr &libgr, const QString &chemin, const char *nom, double plancherImage,
              bool vingtQuatre = false)
{
    const double charge = Mediane(7, [&] {
        libgr.Charge(LitImage(QFile::encodeName(chemin)));
        libgr.Libere();
    });
    const double plancher = LectureAlignee(chemin) + plancherImage;
    qint64 taille = 0;
    const double lecture = Mediane(7, [&] {
        QFile fichier(chemin);
        fichier.open(QIODevice::ReadOnly);
        taille = fichier.readAll().size();
    });
    const double image = 4000.0 * 3000 * 4 / (1024 * 1024);
    const double pointe = Pointe(chemin);
    std::printf("  %s (%.1f Mo)\n", nom, taille / 1e6);
    // Le plancher n'est un but que pour le 24 bits : les autres remplissent une image bien
    // plus grande que leur fichier.
    QByteArray but;
    if (vingtQuatre)
        but = charge / plancher <= 1.3 ? " (objectif ≤ 1,3 : tenu)" : " (objectif ≤ 1,3 : MANQUÉ)";
    Ligne("  Charge", charge * 1e3,
          Texte("%.2f fois le plancher", charge / plancher) + but +
              Texte(" ; %.2f fois la lecture", charge / lecture) +
              (charge / lecture <= 1.5 ? " (≤ 1,5 : tenu)" : " (≤ 1,5 : MANQUÉ)"));
    Ligne("  plancher : lecture en tampon aligné + image neuve", plancher * 1e3);
    Ligne("  QFile::readAll du même fichier", lecture * 1e3);
    std::printf("    pointe de mémoire du chargement : %.1f Mio, image %.1f Mio + %.1f Mio "
                "(objectif ≤ 16 : %s)\n",
                pointe, image, pointe - image, pointe - image <= 16 ? "tenu" : "MANQUÉ");
}

void Chargement(TLibGr &libgr)
{
    std::printf("\ne) Chargement de bitmaps de 4000 × 3000\n");
    QTemporaryDir dossier;
    const QString vraies = dossier.filePath(QStringLiteral("grande.bmp"));
    const QString palette = dossier.filePath(QStringLiteral("palette.bmp"));
    const QString rle = dossier.filePath(QStringLiteral("rle8.bmp"));
    const QImage indexee = ImagePalette();
    QFile fichier(rle);
    if (!Mire(4000, 3000).save(vraies, "BMP") || !indexee.save(palette, "BMP") ||
        !fichier.open(QIODevice::WriteOnly) || fichier.write(BitmapRle8(indexee)) < 0) {
        std::printf("  écriture impossible\n");
        return;
    }
    fichier.close();
    // Le plancher de tout chargement : écrire une fois chaque pixel d'une image neuve.
    const double plancher = ImageNeuve(4000, 3000);
    Ligne("plancher : remplir une image neuve de 4000 × 3000", plancher * 1e3);
    ChargeUn(libgr, vraies, "24 bits", plancher, true);
    ChargeUn(libgr, palette, "8 bits à palette", plancher);
    ChargeUn(libgr, rle, "RLE8", plancher);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--pointe") == 0)
        return PointeDUnChargement(argv[2]);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    Plateforme::FixeTailleEcran(Taille);
    const QImage mire = Mire(Taille.width(), Taille.height());
    TLibGr libgr;
    libgr.Regle({false, 1});

    // « e » seul : le chargement, sans les effets.
    if (argc != 2 || qstrcmp(argv[1], "e") != 0) {
        std::printf("Banc de l'affichage : mire de 1920 × 1080, écran de 1920 × 1080, "
                    "médianes\n\na) Effet direct\n");
        Ligne("JoueEffet(1), tout compris", Effet(libgr, mire, 1, Passes) * 1e3);
        Ligne("JoueEffet(0) : préparation, peinture, libération",
              Effet(libgr, mire, 0, Passes) * 1e3);
        if (Balayage(libgr, mire))
            MachineRapide(libgr, mire);
        Peinture(libgr, mire);
    }
    Chargement(libgr);
    if (argc != 2 || qstrcmp(argv[1], "e") != 0)
        Fondu4K();
    return 0;
}
