#pragma once

#include "platform/dossiers.h"
#include "platform/reservoir.h"

#include <QByteArray>
#include <QByteArrayList>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

// Un dossier de l'arbre, tel que sa lecture l'a trouvé : ses images et ses sous-dossiers,
// dans l'ordre de sa liste.
struct TDossierLu
{
    TDossierLu *Parent = nullptr;
    quint32 Rang = 0; // sa place parmi les sous-dossiers de son parent
    quint32 Profondeur = 0;
    std::string Nom;        // relatif au parent
    qsizetype Longueur = 0; // celle de son chemin complet
    // Par entrée retenue : 'I' (image) ou 'D' (sous-dossier), le nom, un nul.
    std::string Entrees;
    std::vector<std::unique_ptr<TDossierLu>> SousDossiers; // dans l'ordre de leurs 'D'

private:
    friend class TEclaireurs;
    enum class Etat : quint8 { AttendLecture, EnLecture, Lu } etat = Etat::AttendLecture;
    int fd = -1;               // gardé tant que des sous-dossiers restent à ouvrir
    qsizetype aOuvrir = 0;     // sous-dossiers pas encore ouverts
    qsizetype enAvance = 0;    // octets lus avant que le parcours n'y arrive
    std::exception_ptr erreur; // levée pendant sa lecture, relancée au parcours
};

struct TRegles
{
    QByteArrayList Fins;     // retenues en plus de « .bmp »
    QByteArrayList Comptees; // passées, mais comptées
    int NbEclaireurs = -1;   // négatif : selon la machine
    std::function<void(const QByteArray &chemin)> AvantLecture;
};

// Les dossiers d'un arbre lus par quelques tâches du réservoir, le plus tôt attendu d'abord, en
// avance sur le parcours qui les demande un à un (Attends) dans l'ordre de l'arbre ; celui-ci
// lit lui-même un dossier qu'aucune n'a pris. Chaque dossier
// s'ouvre depuis le descripteur de son parent : un dossier déplacé en route n'égare rien. Ce
// qui ne s'ouvrirait pas par son chemin complet (trop long) n'est ni retenu ni lu.
class TEclaireurs
{
public:
    // racine : le descripteur du dossier de départ, dont l'objet devient responsable.
    TEclaireurs(int racine, const QByteArray &chemin, TRegles regles);
    ~TEclaireurs();

    TDossierLu &Racine() { return racine; }

    // Le dossier lu, en le lisant ici s'il attend encore ; relance l'erreur de sa lecture.
    void Attends(TDossierLu &d);

    // Les fichiers aux fins comptées passés jusque-là.
    quint32 PhotosPassees() const { return photosPassees; }

private:
    struct TAvant
    {
        bool operator()(const TDossierLu *a, const TDossierLu *b) const;
    };

    void Lis(TDossierLu &d, Plateforme::TLectureDossier &lecture);
    void Remplit(TDossierLu &d, int fd, Plateforme::TLectureDossier &lecture);
    void Ajoute(TDossierLu &d, char genre, const Plateforme::TEntree &e);
    int Publie(TDossierLu &d);
    void Travaille();
    std::string CheminRelatif(const TDossierLu &d) const;

    const TRegles regles;
    const int nbEclaireurs;
    const qsizetype tenusMax; // descripteurs de dossiers gardés à la fois
    TDossierLu racine;
    Plateforme::TLectureDossier lecture; // celle du fil qui parcourt

    std::mutex verrou;
    std::condition_variable travail; // des dossiers à lire, ou la fin
    std::condition_variable lu;      // le dossier attendu par le parcours est lu
    std::set<TDossierLu *, TAvant> aLire;
    const TDossierLu *attendu = nullptr;
    qsizetype enAvance = 0;
    std::atomic<qsizetype> tenus = 0; // descripteurs gardés pour des sous-dossiers
    std::atomic<quint32> photosPassees = 0;
    int oisifs = 0;
    bool fin = false;
    std::vector<Plateforme::TTache> fils; // les éclaireurs, jusqu'à la fin du parcours
};
