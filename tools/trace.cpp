// Joue un effet de la vraie fenêtre d'affichage, sans écran, et en écrit la trace :
// la place de la fenêtre, chaque pas de dévoilement ou de fondu (avec son instant, sur une
// horloge arrêtée), chaque point de rythme.
#include "bitmap/limites.h"
#include "display/enregistreur.h"
#include "display/window.h"
#include "echantillons/mire.h"
#include "images/lecture.h"
#include "platform/ecran.h"
#include "platform/erreurs.h"
#include "platform/hasard.h"
#include "platform/minuteries.h"
#include "platform/noms.h"

#include <QApplication>
#include <cstdio>
#include <optional>

namespace {

class TTrace : public TEnregistreur
{
public:
    void Preparation(const QRect &f) override
    {
        std::printf("prepare %d %d %d %d\n", f.left(), f.top(), f.width(), f.height());
    }
    void Devoilement(const TRect &r) override
    {
        std::printf("reveal %d %d %d %d\n", r.Gauche, r.Haut, r.Droite, r.Bas);
    }
    // L'instant du pas, en millisecondes depuis le début du fondu.
    void Fondu(const TRect &r, int k, int n, qint64 instant) override
    {
        std::printf("blend %d %d %d %d %d %d %.3f\n", r.Gauche, r.Haut, r.Droite, r.Bas, k, n,
                    double(instant) / 1e6);
    }
    void Rythme() override { std::fputs("pace\n", stdout); }
    void Rafraichissement() override { std::fputs("refresh\n", stdout); }
};

struct TArguments
{
    int Effet = 0;
    QSize Photo, Ecran;
    int Vitesse = 0;
    std::optional<QTime> Heure;
    // Empty means no file, so an empty --picture value counts as no option.
    QByteArray Fichier;
};

// Returns the exit code for bad arguments, so that main can return the call directly.
int Usage(const char *raison)
{
    std::fprintf(stderr,
                 "pivorelle-trace : %s\n"
                 "Utilisation : pivorelle-trace EFFET LARGEUR_IMAGE HAUTEUR_IMAGE LARGEUR_ECRAN "
                 "HAUTEUR_ECRAN VITESSE [--time HH:MM:SS.CC] [--picture FICHIER]\n",
                 raison);
    return 2;
}

// The whole text must be a number. valeur is written even on refusal, so it counts only when the
// result is true.
bool Entier(const char *texte, int minimum, int maximum, int &valeur)
{
    bool ok = false;
    valeur = QByteArray(texte).toInt(&ok);
    return ok && valeur >= minimum && valeur <= maximum;
}

// Rend faux et le motif de refus quand la ligne est fautive.
bool Analyse(int argc, char **argv, TArguments &a, const char *&raison)
{
    // Each reason is set before its check, so any return false leaves the right one behind. After
    // a success it still holds the last text, which main ignores.
    raison = "arguments manquants";
    if (argc < 7)
        return false;
    int v[6];
    // In command line order: effect, photo width and height, screen width and height, speed. The
    // speed limit of 255 lets main narrow it to a byte without loss.
    const int bornes[6][2] = {{-32768, 32767}, {0, 32767}, {0, 32767},
                              {0, 32767},      {0, 32767}, {0, 255}};
    raison = "nombre attendu, hors de sa plage";
    for (int i = 0; i < 6; ++i)
        if (!Entier(argv[i + 1], bornes[i][0], bornes[i][1], v[i]))
            return false;
    a = {v[0], QSize(v[1], v[2]), QSize(v[3], v[4]), v[5], std::nullopt, {}};
    // Options go in pairs, name then value; when one is repeated, the last wins.
    for (int i = 7; i < argc; i += 2) {
        const QByteArray option = argv[i];
        raison = "option sans valeur";
        if (i + 1 >= argc)
            return false;
        if (option == "--time") {
            int h, m, sec, cc;
            char reste;
            raison = "heure attendue sous la forme HH:MM:SS.CC";
            // The fifth conversion catches trailing text: 12:30:00.00x fills five fields and is
            // refused, 12:30 fills only two. Hundredths become milliseconds, so .99 gives 990.
            if (std::sscanf(argv[i + 1], "%2d:%2d:%2d.%2d%c", &h, &m, &sec, &cc, &reste) != 4 ||
                !QTime::isValid(h, m, sec, cc * 10))
                return false;
            a.Heure = QTime(h, m, sec, cc * 10);
        } else if (option == "--picture") {
            a.Fichier = argv[i + 1];
        } else {
            raison = "option inconnue";
            return false;
        }
    }
    // Les deux côtés ne comptent pas quand l'image vient d'un fichier.
    raison = "image trop grande pour être fabriquée";
    // A photo with a zero side passes, its product being 0.
    return !a.Fichier.isEmpty() || static_cast<qint64>(v[1]) * v[2] <= Bitmap::PixelsMax;
}

} // namespace

int main(int argc, char **argv)
{
    TArguments a;
    const char *raison = nullptr;
    if (!Analyse(argc, argv, a, raison))
        return Usage(raison);

    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    Plateforme::FixeTailleEcran(a.Ecran);
    Plateforme::FixeHeure(a.Heure);
    // L'horloge arrêtée : le fondu se joue sans attendre, à l'identique d'une fois à l'autre.
    Plateforme::FixeInstant(0);

    TLibGr libgr;
    TTrace trace;
    QImage photo;
    if (!a.Fichier.isEmpty()) {
        try {
            // La lecture du diaporama rend la photo au format d'affichage ; ici aussi.
            libgr.Charge(LitImage(a.Fichier).convertToFormat(FormatAffichage));
        } catch (const Plateforme::Erreur &e) {
            std::fprintf(stderr, "%s.\n",
                         Plateforme::Neutralise(e.Message()).toLocal8Bit().constData());
            return 1;
        }
        photo = *libgr.Photo();
    } else if (a.Photo.isEmpty()) {
        trace.TailleImposee = a.Photo; // rien à copier : seule la suite des pas compte
    } else {
        photo = Mire(a.Photo.width(), a.Photo.height());
        libgr.Charge(photo);
    }
    libgr.Regle({false, static_cast<quint8>(a.Vitesse)});
    libgr.Enregistre(&trace);
    libgr.JoueEffet(a.Effet);

    std::printf("vitesse %d\n", libgr.Vitesse());
    const bool complete = photo.isNull() || MontreLaPhoto(libgr.Visu()->Image, photo);
    std::printf("complete %s\n", complete ? "yes" : "no");
    return 0;
}
