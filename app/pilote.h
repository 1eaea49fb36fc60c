#pragma once

#include "app/options.h"
#include "display/window.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

class TCatalogue;
struct TLecture;

// Le pilote du diaporama, sans widget : les réglages pris au lancement, l'horloge d'une
// seconde et son compte de tops, le tirage de l'image et de l'effet. Il lit l'image et la
// donne à la fenêtre d'affichage, qui la dévoile.
class TPilote : public QObject
{
    Q_OBJECT
public:
    TPilote(const TCatalogue &catalogue, const TOptions &options);

    // La fenêtre d'affichage, créée après la boîte qui tient le pilote.
    void Relie(TLibGr &fenetre) { libgr = &fenetre; }

    QTimer horloge;        // la minuterie d'une seconde ; son top appelle Top
    quint8 Secondes = 0;   // tops depuis la fin de l'effet de l'image en cours
    QByteArray NomFichier; // le chemin de l'image montrée, ou de celle qu'on a tenté de lire

    // Le lancement : la première image, puis l'horloge. La liste ne doit pas être vide.
    void Lance(const TReglages &reglages);
    // Un top : la demande d'arrêt d'abord, puis le compte comparé à la durée d'affichage,
    // lue par la boîte à ce top même.
    void Top(int attente);

signals:
    // Le diaporama est fini : la boîte revient.
    void Fini();

private:
    void MontreImageSuivante();
    void FinSpectacle();
    TLecture Lecture() const;

    const TCatalogue &catalogue;
    TLibGr *libgr = nullptr;
    const TOptions options;
};
