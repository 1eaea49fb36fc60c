#include "window.h"

#include "platform/ecran.h"
#include "platform/minuteries.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "ui_libgr.h"

// Les effets, dans l'ordre de leurs numéros 1 à 26.
const TLibGr::Effet TLibGr::Effets[26] = {
    &TLibGr::EffetDirect,
    &TLibGr::EffetHautBas,
    &TLibGr::EffetBasHaut,
    &TLibGr::EffetEntrelaceHautBas,
    &TLibGr::EffetEntrelaceBasHaut,
    &TLibGr::EffetEntrelaceHautBasHaut,
    &TLibGr::EffetEntrelaceBasHautBas,
    &TLibGr::EffetGaucheDroite,
    &TLibGr::EffetDroiteGauche,
    &TLibGr::EffetEntrelaceGaucheDroite,
    &TLibGr::EffetEntrelaceDroiteGauche,
    &TLibGr::EffetEntrelaceGaucheDroiteGauche,
    &TLibGr::EffetEntrelaceDroiteGaucheDroite,
    &TLibGr::EffetLignesVersMilieu,
    &TLibGr::EffetLignesDepuisMilieu,
    &TLibGr::EffetLignesCroisees,
    &TLibGr::EffetColonnesVersMilieu,
    &TLibGr::EffetColonnesDepuisMilieu,
    &TLibGr::EffetColonnesCroisees,
    &TLibGr::EffetCadreFermant,
    &TLibGr::EffetBoiteOuvrante,
    &TLibGr::EffetGrille,
    &TLibGr::EffetLignesAleatoires,
    &TLibGr::EffetColonnesAleatoires,
    &TLibGr::EffetQuadrillageAleatoire,
    &TLibGr::EffetPavesAleatoires,
};

TLibGr::TLibGr(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), ui(std::make_unique<Ui::LibGr>())
{
    ui->setupUi(this);
    Visu = ui->Visu;
    iTmProcPuissant = new QTimer(this);
    iTmProcPuissant->setObjectName(QStringLiteral("iTmProcPuissant"));
    iTmProcPuissant->setInterval(1);
    iTmProcPuissant->setTimerType(Qt::PreciseTimer);
    connect(iTmProcPuissant, &QTimer::timeout, this, &TLibGr::iTmProcPuissantTimer);
    connect(Visu, &TVisu::BoutonRelache, this, &TLibGr::VisuMouseUp);
    Visu->installEventFilter(this);
}

TLibGr::~TLibGr() = default;

void TLibGr::Regle(const TReglages &reglages)
{
    ProcPuissant = reglages.ProcPuissant;
    Vitesse = reglages.Vitesse;
}

void TLibGr::Charge(QImage photo)
{
    Photo = std::make_unique<QImage>(std::move(photo));
}

void TLibGr::Libere()
{
    Photo.reset();
}

QSize TLibGr::TaillePhoto() const
{
    if (enregistreur && enregistreur->TailleImposee)
        return *enregistreur->TailleImposee;
    return Photo ? Photo->size() : QSize(0, 0);
}

int TLibGr::P() const
{
    return TaillePhoto().height();
}

void TLibGr::Prepare()
{
    // En plein écran, la fenêtre reste : seule la place de l'image change.
    if (!PleinEcran)
        hide();
    Arret = false;
    const QSize photo = TaillePhoto();
    // En pixels du bureau : un pixel de la photo en est un, à toute échelle.
    const QRect ecran = Plateforme::Ecran();
    QRect fenetre(0, 0, photo.width(), photo.height());
    fenetre.moveLeft((ecran.width() - fenetre.width()) / 2);
    fenetre.moveTop((ecran.height() - fenetre.height()) / 2);
    if (photo.width() > ecran.width()) {
        fenetre.setWidth(ecran.width());
        fenetre.moveLeft(0);
    }
    if (photo.height() > ecran.height()) {
        fenetre.setHeight(ecran.height());
        fenetre.moveTop(0);
    }
    Place(fenetre, ecran);

    // La copie se fait ligne à ligne : photo et image d'affichage au même format.
    if (Photo && Photo->format() != QImage::Format_RGB32)
        *Photo = Photo->convertToFormat(QImage::Format_RGB32);
    if (Photo && !fenetre.isEmpty()) {
        // Même taille que l'image précédente : le tampon resservira, sans réallocation.
        if (Visu->Image.size() != fenetre.size())
            Visu->Image = QImage(fenetre.size(), QImage::Format_RGB32);
        Visu->Image.fill(palette().color(QPalette::Base));
    } else {
        Visu->Image = QImage();
    }
    Visu->Marque(Visu->rect());
    if (enregistreur)
        enregistreur->Preparation(geometry());
    show();
    activateWindow();
    QCoreApplication::processEvents();
}

// À sa taille du moment, centrée, de la couleur de la fenêtre (en plein écran, tout l'écran en
// noir) : Échap, un clic et la fermeture y valent déjà. Rien n'est noté : ce n'est pas un effet.
void TLibGr::MontreVide()
{
    Arret = false;
    const QRect ecran = Plateforme::Ecran();
    QRect fenetre;
    if (!PleinEcran) {
        const QSize taille = size().boundedTo(ecran.size());
        fenetre = QRect(
            QPoint((ecran.width() - taille.width()) / 2, (ecran.height() - taille.height()) / 2),
            taille);
    }
    Place(fenetre, ecran);
    Visu->Image = QImage();
    Visu->update();
    show();
    activateWindow();
}

// La fenêtre à la taille de l'image, centrée ; ou, en plein écran, tout l'écran en noir et
// l'image à cette même place.
void TLibGr::Place(QRect fenetre, const QRect &ecran)
{
    if (!PleinEcran) {
        fenetre.translate(ecran.topLeft());
        setGeometry(fenetre);
        Visu->setGeometry(0, 0, fenetre.width(), fenetre.height());
        return;
    }
    if (!autoFillBackground()) {
        QPalette noire = palette();
        noire.setColor(QPalette::Window, Qt::black);
        setPalette(noire);
        setAutoFillBackground(true);
    }
    setGeometry(ecran);
    setWindowState(windowState() | Qt::WindowFullScreen);
    Visu->setGeometry(fenetre);
    // Même place que l'image précédente : rien d'autre ne ferait repeindre l'image effacée.
    Visu->update();
}

void TLibGr::JoueEffet(int n)
{
    Prepare();
    const int numero = n & 0xFF;
    try {
        if (numero >= 1 && numero <= 26)
            (this->*Effets[numero - 1])();
    } catch (...) {
        Libere();
        throw;
    }
    Rafraichit();
    Libere();
}

void TLibGr::Note(const TRect &r)
{
    if (enregistreur)
        enregistreur->Devoilement(r);
}

void TLibGr::Devoile(const TRect &r)
{
    Note(r);
    // Une taille imposée peut dépasser la photo : on ne lit jamais hors d'elle.
    if (Photo)
        Visu->Marque(copies.Rectangle(*Photo, Visu->Image, r));
}

void TLibGr::DevoileBoite(const TRect &r)
{
    Note(r);
    if (Photo)
        Visu->Marque(copies.Boite(*Photo, Visu->Image, r));
}

void TLibGr::Ligne(int r)
{
    Note({0, r, W(), r + 1});
    if (Photo)
        Visu->Marque(copies.Ligne(*Photo, Visu->Image, r));
}

void TLibGr::Colonne(int c)
{
    Note({c, 0, c + 1, H()});
    if (Photo)
        Visu->Marque(copies.Colonne(*Photo, Visu->Image, c));
}

const QImage &TLibGr::ImageAJour()
{
    if (Photo)
        copies.Vide(*Photo, Visu->Image);
    return Visu->Image;
}

// Juste avant toute peinture de l'image, d'où qu'elle vienne : ce qui attend y est copié.
bool TLibGr::eventFilter(QObject *objet, QEvent *evenement)
{
    if (objet == Visu && evenement->type() == QEvent::Paint)
        ImageAJour();
    return QWidget::eventFilter(objet, evenement);
}

void TLibGr::PointDeRythme()
{
    // La machine rapide peint à chaque point : l'image y est complète dès l'attente.
    if (ProcPuissant)
        ImageAJour();
    Temporise();
    if (enregistreur)
        enregistreur->Rythme();
    // Sans attente, les points de rythme se suivent bien plus vite que l'écran.
    if (ProcPuissant)
        Visu->Rafraichit();
    else
        Visu->RafraichitAuRythmeEcran();
}

void TLibGr::Rafraichit()
{
    ImageAJour();
    if (enregistreur)
        enregistreur->Rafraichissement();
    Visu->Rafraichit();
}

void TLibGr::Temporise()
{
    if (!ProcPuissant)
        return;
    TopHorloge = false;
    // Sans minuterie, aucun top ne viendrait finir l'attente.
    Plateforme::DemarreMinuterie(*iTmProcPuissant);
    // Attente sans tourner à vide : chaque passe traite les événements en attente.
    while (!TopHorloge)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    iTmProcPuissant->stop();
}

void TLibGr::iTmProcPuissantTimer()
{
    TopHorloge = true;
}

void TLibGr::FormKeyPress(QChar touche)
{
    if (touche == QChar(27)) {
        Arret = true;
        emit ArretDemande();
    }
}

void TLibGr::VisuMouseUp(Qt::MouseButton)
{
    Arret = true;
    emit ArretDemande();
}

void TLibGr::keyPressEvent(QKeyEvent *evenement)
{
    const int cle = evenement->key();
    if (Touches && (cle == Qt::Key_Space || cle == Qt::Key_Right || cle == Qt::Key_Left)) {
        // Espace tenu enfoncé ne bascule pas la pause à chaque répétition.
        if (!(cle == Qt::Key_Space && evenement->isAutoRepeat()))
            emit ToucheDiaporama(cle);
        return;
    }
    const QString texte = evenement->text();
    if (evenement->key() == Qt::Key_Escape)
        FormKeyPress(QChar(27));
    else if (!texte.isEmpty())
        FormKeyPress(texte.front());
}

// La fermeture par le gestionnaire de fenêtres (Alt+F4) est une demande d'arrêt, comme
// Échap : le spectacle finit au prochain top, le programme continue.
void TLibGr::closeEvent(QCloseEvent *evenement)
{
    evenement->ignore();
    Arret = true;
    emit ArretDemande();
}

// Les marges noires du plein écran : un clic y arrête le diaporama comme sur l'image.
void TLibGr::mouseReleaseEvent(QMouseEvent *evenement)
{
    VisuMouseUp(evenement->button());
}

void TLibGr::EffetDirect()
{
    Devoile({0, 0, W(), H()});
}
