#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QRect>
#include <QWidget>

// L'image d'affichage et le petit contrôle qui la peint à sa taille, depuis le coin
// haut gauche. Seule la région changée depuis la dernière peinture est repeinte.
class TVisu : public QWidget
{
    Q_OBJECT
public:
    explicit TVisu(QWidget *parent = nullptr);

    QImage Image; // l'image d'affichage

    // Note la région changée ; elle sera peinte au prochain rafraîchissement.
    void Marque(const QRect &region) { aPeindre |= region; }

    // Peint tout de suite ce qui a changé, sans passer par la file d'événements.
    void Rafraichit();
    // Même chose, mais au plus une fois par image de l'écran : le reste attend la suivante.
    void RafraichitAuRythmeEcran();
    // Les images par seconde de l'écran où il est : de 30 à 1000, 60 sans écran.
    double Frequence() const;

signals:
    void BoutonRelache(Qt::MouseButton bouton);

protected:
    void paintEvent(QPaintEvent *evenement) override;
    void mouseReleaseEvent(QMouseEvent *evenement) override;

private:
    QRect aPeindre;
    QElapsedTimer depuisPeinture;
    qint64 dureeImage = 0; // une image de l'écran, en nanosecondes
};
