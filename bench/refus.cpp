// Le coût des refus : un diaporama en mode photo sur N photos illisibles (un million par
// défaut), chacune passée à son tour, jusqu'au rapport qui dit que toutes ont échoué. Le vrai
// pilote, son fil de lecture et sa boucle d'événements ; le lecteur refuse sans rien lire
// (--fichiers : les vrais fichiers vides, lus par LitImage, dans un dossier temporaire ;
// --dossier DOSSIER : les photos d'un dossier déjà fait, lues par LitImage ; --nom : dans
// l'ordre fixe de --order name).
// Imprime la durée, les refus par seconde, et le plus long retard d'une minuterie de 50 ms
// pendant ce temps : les refus ne tiennent pas la boucle d'événements.
// Utilisation : bench-refus [N] [--fichiers | --dossier DOSSIER] [--une-bonne] [--nom]
#include "app/demarrage.h"
#include "app/diaporama.h"
#include "display/window.h"
#include "platform/ecran.h"
#include "platform/erreurs.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Mémoire résidente de pointe du processus (Ko).
long Pointe()
{
    QFile etat(QStringLiteral("/proc/self/status"));
    if (!etat.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &ligne : etat.readAll().split('\n'))
        if (ligne.startsWith("VmHWM:"))
            return ligne.mid(6).trimmed().split(' ').front().toLong();
    return -1;
}

// N fichiers vides nommés en .jpg, sans passer par Qt : c'est long, autant que ce soit court.
void Fabrique(const QByteArray &dossier, long n)
{
    for (long i = 0; i < n; ++i) {
        const QByteArray nom = dossier + "/vide-" + QByteArray::number(qlonglong(i)) + ".jpg";
        const int fd = ::open(nom.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            qFatal("création impossible");
        ::close(fd);
    }
}

} // namespace

int main(int argc, char **argv)
{
    long n = 1'000'000;
    bool fichiers = false;
    bool uneBonne = false;
    TOrdre ordre = TOrdre::Tirage;
    QByteArray fait;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--fichiers") == 0)
            fichiers = true;
        else if (std::strcmp(argv[i], "--dossier") == 0 && i + 1 < argc)
            fait = argv[++i];
        else if (std::strcmp(argv[i], "--une-bonne") == 0)
            uneBonne = true;
        else if (std::strcmp(argv[i], "--nom") == 0)
            ordre = TOrdre::Nom;
        else
            n = std::atol(argv[i]);
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    Plateforme::FixeTailleEcran(QSize(1024, 768));
    int rapports = 0;
    Plateforme::Intercepte([&rapports](Plateforme::Boite, const QString &) { ++rapports; });

    QTemporaryDir temporaire;
    const QByteArray dossier = fait.isEmpty() ? QFile::encodeName(temporaire.path()) : fait;
    fichiers = fichiers || !fait.isEmpty();
    QElapsedTimer chrono;
    chrono.start();
    if (fichiers && fait.isEmpty())
        Fabrique(dossier, n);
    TFenetres fenetres(dossier, {.TousFormats = true, .Ordre = ordre});
    TDiaporama &diaporama = *fenetres.Diaporama;
    TPilote &pilote = diaporama.Pilote;
    if (!fichiers) {
        diaporama.Catalogue.Vide();
        for (long i = 0; i < n; ++i)
            diaporama.Catalogue.AjoutElement(dossier,
                                             "vide-" + QByteArray::number(qlonglong(i)) + ".jpg");
        pilote.LitAvec([](const QByteArray &chemin, const TLecture &) -> QImage {
            if (chemin.endsWith("/bonne.jpg"))
                return QImage(64, 48, QImage::Format_RGB32);
            throw Plateforme::Erreur(QStringLiteral("Impossible de lire l'image ") +
                                     QFile::decodeName(chemin));
        });
    }
    if (uneBonne && !fichiers)
        diaporama.Catalogue.AjoutElement(dossier, "bonne.jpg");
    // L'ordre fixe de la liste faite ici, donné comme le fait --watch (le rangement du départ
    // a vu le dossier vide).
    if (ordre != TOrdre::Tirage && !fichiers) {
        std::vector<QByteArray> fixe;
        for (const TElement *e = diaporama.Catalogue.Premier; e; e = e->Suivant)
            fixe.push_back(e->Nom);
        pilote.Renouvelle(std::move(fixe));
    }
    long refus = 0;
    pilote.AvertitPar([&refus](const QString &) { ++refus; });
    std::printf("%ld photos (%s), préparées en %.1f s\n", long(diaporama.Catalogue.NbElements),
                fichiers ? "fichiers, LitImage" : "lecteur qui refuse", chrono.elapsed() / 1000.0);

    // Le plus long retard d'une minuterie de 50 ms : ce que la boucle d'événements a attendu.
    // Et l'instant où la fenêtre d'affichage a paru.
    QElapsedTimer depuis;
    qint64 retard = 0;
    qint64 montree = -1;
    QTimer garde;
    garde.setInterval(50);
    QObject::connect(&garde, &QTimer::timeout, [&] {
        retard = std::max(retard, depuis.restart() - 50);
        if (montree < 0 && fenetres.LibGr->isVisible())
            montree = chrono.elapsed();
    });
    diaporama.show();
    chrono.restart();
    depuis.start();
    garde.start();
    diaporama.iBbtLancerClick();
    while (pilote.Etat() == TPilote::Attente)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double duree = chrono.elapsed() / 1000.0;
    std::printf("%ld refus (%d rapport) en %.2f s : %.0f par seconde, %.1f µs chacun\n", refus,
                rapports, duree, refus / duree, 1e6 * duree / std::max(1L, refus));
    std::printf("état %s ; fenêtre d'affichage parue à %lld ms ; retard le plus long d'une "
                "minuterie de 50 ms : %lld ms ; pointe %ld Ko\n",
                pilote.Etat() == TPilote::Affichage ? "affichage de la bonne" : "repos",
                qlonglong(montree), qlonglong(retard), Pointe());
    return 0;
}
