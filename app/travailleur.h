#pragma once

#include "images/commun/echeance.h"

#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// Ce que rend une lecture : l'image au format de l'affichage, ou le message qui dit
// pourquoi elle n'a pu être lue.
struct TLue
{
    QImage Image;
    QString Erreur;
    QString Raison; // en mode photo, ce qui l'a fait refuser (pour la sortie d'erreur seule)
    QDateTime Date; // --caption en mode photo : l'heure écrite de la prise de vue, ou du fichier
};

// Le fil de lecture du diaporama : une lecture en cours au plus, et une voulue. Une demande
// nouvelle remplace celle qui attendait et annule celle qui tourne (son échéance passe : elle
// s'arrête à sa prochaine vérification) ; le résultat d'une lecture annulée est jeté.
// Le fil est détaché : ni l'arrêt du diaporama ni la fin du programme n'attendent une
// lecture, et une lecture qui ne voit pas son annulation finit seule, son résultat perdu.
class TTravailleur : public QObject
{
    Q_OBJECT
public:
    // La lecture, faite sur le fil ; elle regarde l'annulation qu'on lui donne.
    using TTache = std::function<TLue(const Photos::TAnnulation &annulation)>;

    explicit TTravailleur(QObject *parent = nullptr);
    ~TTravailleur() override;

    // La lecture voulue désormais.
    void Demande(TTache tache);
    // Plus rien n'est voulu : ce qui tourne est annulé, ce qui attendait retiré.
    void Abandonne();
    // Le résultat de la lecture voulue s'il est là, sans attendre son signal.
    std::optional<TLue> Prends();
    // Le même, attendu au plus ce temps : un refus vient en quelques microsecondes, bien avant
    // son signal, qui passe par la file d'événements.
    std::optional<TLue> Attends(std::chrono::microseconds delai);
    // Ce fil lit encore : la lecture voulue, ou une annulée qui ne s'est pas encore arrêtée.
    bool Occupe() const;
    // Les lectures qui tournent encore, tous fils confondus, abandonnées comprises.
    static int LecturesEnCours();

signals:
    // Le résultat de la lecture voulue, sur le fil de l'objet, s'il n'a pas été pris avant.
    void Lue(TLue lue);

private:
    struct TPartage;
    static void Boucle(std::shared_ptr<TPartage> partage);
    void Recoit();
    std::optional<TLue> PrendsSousVerrou();

    std::shared_ptr<TPartage> partage; // tenu aussi par le fil, qui peut lui survivre
    quint64 voulue = 0;                // le numéro de la demande voulue ; 0 : aucune
};
