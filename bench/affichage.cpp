// Affichage : ce que coûtent l'effet direct, un balayage ligne à ligne avec un point de
// rythme après chaque ligne (sans puis avec l'attente de machine rapide), la peinture
// d'une région et le chargement d'un grand bitmap. Un banc, pas un essai : il imprime
// ses chiffres et dit si les objectifs sont tenus.
#include "display/enregistreur.h"
#include "display/mire.h"
#include "display/window.h"
#include "platform/ecran.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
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
        libgr.Photo = std::make_unique<QImage>(mire);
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
            libgr.Vitesse = i == 3 ? 255 : 1;
            temps[i].push_back(Effet(libgr, mire, effets[i], 1));
        }
    libgr.Vitesse = 1;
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

void MachineRapide(TLibGr &libgr, const QImage &mire)
{
    std::printf("\nc) Même balayage, machine rapide (une attente d'un top de 1 ms par point)\n");
    int tops = 0;
    const auto connexion =
        QObject::connect(libgr.iTmProcPuissant, &QTimer::timeout, [&] { ++tops; });
    libgr.ProcPuissant = true;
    const TMesure m = Mesure([&] {
        libgr.Photo = std::make_unique<QImage>(mire);
        libgr.JoueEffet(2);
    });
    libgr.ProcPuissant = false;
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
    libgr.Photo = std::make_unique<QImage>(mire);
    libgr.JoueEffet(1);
    TVisu &visu = *libgr.Visu;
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

void Chargement(TLibGr &libgr)
{
    std::printf("\ne) Chargement d'un bitmap 24 bits de 4000 × 3000\n");
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(QStringLiteral("grande.bmp"));
    if (!Mire(4000, 3000).save(chemin, "BMP")) {
        std::printf("  écriture impossible\n");
        return;
    }
    libgr.NomFichier = QFile::encodeName(chemin);
    const double charge = Mediane(7, [&] {
        libgr.Charge();
        libgr.Libere();
    });
    qint64 taille = 0;
    const double lecture = Mediane(7, [&] {
        QFile fichier(chemin);
        fichier.open(QIODevice::ReadOnly);
        taille = fichier.readAll().size();
    });
    Ligne("Charge", charge * 1e3, Texte("%.1f fois la lecture", charge / lecture));
    Ligne("QFile::readAll du même fichier", lecture * 1e3, Texte("%.1f Mo", taille / 1e6));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    Plateforme::FixeTailleEcran(Taille);
    const QImage mire = Mire(Taille.width(), Taille.height());
    TLibGr libgr;
    libgr.Vitesse = 1;

    std::printf("Banc de l'affichage : mire de 1920 × 1080, écran de 1920 × 1080, "
                "médianes\n\na) Effet direct\n");
    Ligne("JoueEffet(1), tout compris", Effet(libgr, mire, 1, Passes) * 1e3);
    Ligne("JoueEffet(0) : préparation, peinture, libération", Effet(libgr, mire, 0, Passes) * 1e3);
    if (Balayage(libgr, mire))
        MachineRapide(libgr, mire);
    Peinture(libgr, mire);
    Chargement(libgr);
    return 0;
}
