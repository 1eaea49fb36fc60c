// La galerie des effets : chaque effet joué par la vraie fenêtre d'affichage sur un
// paysage (le fondu, depuis un autre paysage), saisi à six moments régulièrement espacés de ses
// points de rythme (le dernier, l'image finie), en une bande PNG par effet.
#include "display/enregistreur.h"
#include "display/window.h"
#include "echantillons/paysage.h"
#include "platform/ecran.h"
#include "platform/hasard.h"
#include "platform/minuteries.h"
#include "platform/noms.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <cstdio>

namespace {

constexpr int NbVues = 6;
constexpr int Ecart = 6;
const QSize Taille(320, 200);

// Compte les points de rythme et garde l'image d'affichage aux moments demandés
// (le moment 0 est la fenêtre tout juste préparée).
class TInstantanes : public TEnregistreur
{
public:
    explicit TInstantanes(TLibGr &libgr, QList<int> moments = {})
        : libgr(libgr), moments(std::move(moments))
    {
    }
    void Preparation(const QRect &) override { Saisit(); }
    void Rythme() override
    {
        ++NbRythmes;
        Saisit();
    }

    int NbRythmes = 0;
    QList<QImage> Vues;

private:
    void Saisit()
    {
        for (int moment : moments)
            if (moment == NbRythmes)
                Vues << libgr.ImageAJour().copy();
    }
    TLibGr &libgr;
    QList<int> moments;
};

// Le paysage d'où part un effet qui part de l'image d'avant (le fondu).
QImage PaysageDAvant(int effet)
{
    return Paysage(effet + 1, Taille);
}

// Joue l'effet ; l'heure est fixée pour que les effets au hasard se rejouent à l'identique.
void Joue(TLibGr &libgr, TEnregistreur &enregistreur, int effet, const QImage &photo)
{
    if (EffetNumero(effet)->SurLImageDAvant) {
        libgr.Charge(PaysageDAvant(effet));
        libgr.JoueEffet(1);
    }
    Plateforme::FixeHeure(QTime(12, 0, 0));
    libgr.Charge(photo);
    libgr.Regle({false, 1});
    libgr.Enregistre(&enregistreur);
    libgr.JoueEffet(effet);
    libgr.Enregistre(nullptr);
}

QImage Bande(const QList<QImage> &vues)
{
    QImage bande(NbVues * Taille.width() + (NbVues - 1) * Ecart, Taille.height(),
                 QImage::Format_RGB32);
    bande.fill(QColor(64, 64, 64));
    QPainter peintre(&bande);
    for (int i = 0; i < vues.size(); ++i)
        peintre.drawImage(i * (Taille.width() + Ecart), 0, vues[i]);
    return bande;
}

bool Galerie(TLibGr &libgr, int effet, const QDir &dossier)
{
    const QImage photo = Paysage(effet, Taille);
    TInstantanes comptage(libgr);
    Joue(libgr, comptage, effet, photo);
    QList<int> moments;
    for (int k = 1; k < NbVues; ++k)
        moments << (comptage.NbRythmes * k + NbVues / 2) / NbVues;
    TInstantanes saisie(libgr, moments);
    Joue(libgr, saisie, effet, photo);
    saisie.Vues << libgr.Visu()->Image.copy();
    const QString nom =
        dossier.filePath(QStringLiteral("effet-%1.png").arg(effet, 2, 10, QChar('0')));
    return Bande(saisie.Vues).save(nom, "PNG");
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fputs("Utilisation : pivorelle-galerie DOSSIER [EFFET...]\n", stderr);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    Plateforme::FixeTailleEcran(QSize(1920, 1080));
    // Le fondu sur une horloge arrêtée : ses deux passes ont les mêmes points de rythme.
    Plateforme::FixeInstant(0);
    const QDir dossier(QFile::decodeName(argv[1]));
    QList<int> effets;
    for (int i = 2; i < argc; ++i) {
        bool ok = false;
        const int effet = QByteArray(argv[i]).toInt(&ok);
        if (!ok || !EffetNumero(effet)) {
            std::fprintf(
                stderr, "pivorelle-galerie : effet de 1 à %d attendu, pas « %s »\n", NombreEffets,
                Plateforme::Neutralise(Plateforme::NomEnTexte(argv[i])).toUtf8().constData());
            return 2;
        }
        effets << effet;
    }
    if (effets.isEmpty())
        for (const TEffet &effet : Effets)
            effets << effet.Numero;
    if (!dossier.mkpath(QStringLiteral(".")))
        return 1;
    TLibGr libgr;
    for (int effet : effets)
        if (!Galerie(libgr, effet, dossier)) {
            std::fprintf(
                stderr, "pivorelle-galerie : impossible d'écrire dans %s\n",
                Plateforme::Neutralise(Plateforme::NomEnTexte(argv[1])).toUtf8().constData());
            return 1;
        }
    return 0;
}
