#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QWidget>

// Le texte de la légende d'une photo : son nom sans dossier, ce qui ne s'imprime pas changé
// en « ? » ; et, quand elle en a une (valide), sa date telle qu'elle est, sans la convertir
// (l'heure écrite d'une prise de vue, rangée en Qt::UTC ; celle d'un fichier, à l'heure
// locale), au format de la langue : « 01/01/2023 05:00 » en français, celui de la locale en
// anglais.
QString TexteLegende(const QByteArray &chemin, const QDateTime &date = {});

// La légende posée dans un coin de la fenêtre, par-dessus l'image d'affichage sans jamais y
// toucher : les effets et leurs traces l'ignorent. Un bandeau sombre à demi transparent sous
// un texte blanc, lisible sur toute photo, d'une taille faite pour l'écran. Les clics et les
// mouvements passent au travers.
class TLegende : public QWidget
{
    Q_OBJECT
public:
    explicit TLegende(QWidget *parent);

    // Le texte, dans le coin bas gauche de cadre (en coordonnées du parent), pour un écran
    // de cette hauteur.
    void Montre(const QString &texte, const QRect &cadre, int hauteurEcran);
    const QString &Texte() const { return texte; }

protected:
    void paintEvent(QPaintEvent *evenement) override;

private:
    QString texte;
    QImage dessin; // fait une fois par texte : chaque peinture ne fait que le poser
};
