#include "window.h"

#include "platform/ecran.h"
#include "platform/minuteries.h"
#include "platform/session.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include "ui_libgr.h"

namespace {

// La place d'une image de cette taille, comptée depuis le coin de l'écran : au centre,
// coupée à l'écran en haut et à gauche quand elle le dépasse.
QRect DansEcran(QSize taille, QSize ecran)
{
    QRect fenetre(0, 0, taille.width(), taille.height());
    fenetre.moveLeft((ecran.width() - fenetre.width()) / 2);
    fenetre.moveTop((ecran.height() - fenetre.height()) / 2);
    if (taille.width() > ecran.width()) {
        fenetre.setWidth(ecran.width());
        fenetre.moveLeft(0);
    }
    if (taille.height() > ecran.height()) {
        fenetre.setHeight(ecran.height());
        fenetre.moveTop(0);
    }
    return fenetre;
}

} // namespace

TLibGr::TLibGr(const TModeAffichage &mode, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), ui(std::make_unique<Ui::LibGr>()),
      mode(mode),
      transparente(!mode.PleinEcran && (Plateforme::SessionWayland() || Plateforme::SousXWayland()))
{
    ui->setupUi(this);
    visu = ui->Visu;
    tmProcPuissant = new QTimer(this);
    tmProcPuissant->setObjectName(QStringLiteral("iTmProcPuissant"));
    tmProcPuissant->setInterval(1);
    tmProcPuissant->setTimerType(Qt::PreciseTimer);
    connect(tmProcPuissant, &QTimer::timeout, this, &TLibGr::iTmProcPuissantTimer);
    connect(visu, &TVisu::BoutonRelache, this, &TLibGr::VisuMouseUp);
    visu->installEventFilter(this);
    // En plein écran, le pointeur ne reste pas sur les photos : caché après une seconde sans
    // bouger, montré dès qu'il bouge.
    immobile = new QTimer(this);
    immobile->setSingleShot(true);
    immobile->setInterval(1000);
    connect(immobile, &QTimer::timeout, this, [this] { setCursor(Qt::BlankCursor); });
    if (mode.Legende)
        legende = new TLegende(this);
    if (mode.PleinEcran) {
        setMouseTracking(true);
        visu->setMouseTracking(true);
    }
    // Un écran parti ou venu peut changer celui du diaporama : après le départ, pas avant.
    connect(qGuiApp, &QGuiApplication::screenAdded, this, &TLibGr::Replace, Qt::QueuedConnection);
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &TLibGr::Replace, Qt::QueuedConnection);
    if (transparente)
        PrepareTransparente();
}

TLibGr::~TLibGr() = default;

void TLibGr::Regle(const TReglages &reglages)
{
    procPuissant = reglages.ProcPuissant;
    vitesse = reglages.Vitesse;
}

void TLibGr::Charge(QImage photo, std::optional<QRect> ecran)
{
    // Les copies liraient hors de la photo : une photo d'un autre format est une faute du
    // programme, pas du fichier.
    if (!photo.isNull() && photo.format() != FormatAffichage)
        qFatal("TLibGr::Charge : la photo n'est pas au format d'affichage");
    this->photo = std::make_unique<QImage>(std::move(photo));
    ecranDeLaPhoto = ecran;
}

void TLibGr::Libere()
{
    photo.reset();
    avant = QImage();
    ecranDeLaPhoto.reset();
}

QSize TLibGr::TaillePhoto() const
{
    if (enregistreur && enregistreur->TailleImposee)
        return *enregistreur->TailleImposee;
    return photo ? photo->size() : QSize(0, 0);
}

int TLibGr::P() const
{
    return TaillePhoto().height();
}

// Où l'image d'affichage est sur le bureau.
QRect TLibGr::PlaceDeLImage() const
{
    return QRect(geometry().topLeft() + visu->pos(), visu->size());
}

// Ce que montrait l'écran à la place de la nouvelle image : l'image d'avant où elle était,
// autour d'elle le noir du plein écran ou la couleur de la fenêtre.
QImage TLibGr::ImageDAvant(const QRect &ancienne, const QRect &place) const
{
    if (ancienne == place && visu->Image.size() == place.size())
        return visu->Image.copy();
    QImage image(place.size(), FormatAffichage);
    image.fill(CouleurDuFond());
    if (!visu->Image.isNull()) {
        QPainter peintre(&image);
        peintre.setCompositionMode(QPainter::CompositionMode_Source);
        peintre.drawImage(ancienne.topLeft() - place.topLeft(), visu->Image);
    }
    return image;
}

void TLibGr::Prepare()
{
    // L'image montrée, pour un effet qui part d'elle ; rien si la fenêtre était cachée.
    const bool montree = garde && isVisible() && !visu->Image.isNull();
    const QRect ancienne = PlaceDeLImage();
    if (garde && !montree)
        visu->Image = QImage();
    // En plein écran (et sur la surface transparente de Wayland), la fenêtre reste : seule la
    // place de l'image change. Le fondu part de l'image montrée : cacher la fenêtre la ferait
    // clignoter.
    if (!ResteMontree() && !montree)
        hide();
    arret = false;
    const QSize taille = TaillePhoto();
    // En pixels du bureau : un pixel de la photo en est un, à toute échelle.
    const QRect ecran = ecranDeLaPhoto ? *ecranDeLaPhoto : Plateforme::Ecran();
    const QRect fenetre = DansEcran(taille, ecran.size());
    SuitEcran();
    Place(fenetre, ecran);
    // Au-dessus de l'image, jamais dedans ; en plein écran, dans le coin de l'écran.
    if (legende)
        legende->Montre(TexteLegende(nom, date),
                        QRect(QPoint(0, 0), mode.PleinEcran ? ecran.size() : fenetre.size()),
                        ecran.height());

    if (photo && !fenetre.isEmpty() && garde) {
        avant = ImageDAvant(ancienne, PlaceDeLImage());
        visu->Image = avant.copy();
    } else if (photo && !fenetre.isEmpty()) {
        // Même taille que l'image précédente : le tampon resservira, sans réallocation.
        if (visu->Image.size() != fenetre.size())
            visu->Image = QImage(fenetre.size(), FormatAffichage);
        visu->Image.fill(palette().color(QPalette::Base));
    } else {
        visu->Image = QImage();
    }
    visu->Marque(visu->rect());
    visu->show(); // voilée la nuit (--hours)
    if (enregistreur)
        enregistreur->Preparation(geometry());
    show();
    activateWindow();
    if (mode.PleinEcran && !immobile->isActive() && cursor().shape() != Qt::BlankCursor)
        immobile->start();
    QCoreApplication::processEvents();
}

// À sa taille du moment, centrée, de la couleur de la fenêtre (en plein écran, tout l'écran en
// noir) : Échap, un clic et la fermeture y valent déjà. Rien n'est noté : ce n'est pas un effet.
void TLibGr::MontreVide()
{
    arret = false;
    const QRect ecran = Plateforme::Ecran();
    QRect fenetre;
    if (!mode.PleinEcran) {
        const QSize taille = (transparente ? visu->size() : size()).boundedTo(ecran.size());
        fenetre = QRect(
            QPoint((ecran.width() - taille.width()) / 2, (ecran.height() - taille.height()) / 2),
            taille);
    }
    Place(fenetre, ecran);
    visu->Image = QImage();
    visu->show();
    visu->update();
    show();
    activateWindow();
}

void TLibGr::MontreNoir()
{
    if (legende)
        legende->Montre({}, {}, 0);
    if (mode.PleinEcran) {
        MontreVide();
        return;
    }
    hide();
    visu->Image = QImage();
}

void TLibGr::Voile(bool nuit)
{
    if (mode.PleinEcran && nuit && !isVisible())
        MontreVide();
    visu->setVisible(!nuit);
    if (legende)
        legende->setVisible(!nuit && !legende->Texte().isEmpty());
    if (mode.PleinEcran)
        return;
    if (nuit)
        hide();
    else if (!visu->Image.isNull())
        show();
}

// Un mouvement du pointeur le montre et relance l'attente. Seul compte un vrai déplacement :
// l'image qui change de place sous lui n'en est pas un.
void TLibGr::Bouge(const QPoint &ou)
{
    if (!mode.PleinEcran || ou == pointeur)
        return;
    pointeur = ou;
    unsetCursor();
    immobile->start();
}

void TLibGr::mouseMoveEvent(QMouseEvent *evenement)
{
    Bouge(evenement->globalPosition().toPoint());
}

// Le diaporama fini, le pointeur redevient celui de toujours.
void TLibGr::hideEvent(QHideEvent *evenement)
{
    immobile->stop();
    unsetCursor();
    QWidget::hideEvent(evenement);
}

// La fenêtre à la taille de l'image, centrée ; ou, en plein écran, tout l'écran en noir et
// l'image à cette même place.
void TLibGr::Place(QRect fenetre, const QRect &ecran)
{
    // Sur l'écran du diaporama avant d'y prendre sa place : le plein écran couvre celui-là.
    QScreen *cible = Plateforme::EcranDuDiaporama();
    if (cible && screen() != cible)
        setScreen(cible);
    if (transparente) {
        PlaceSurTransparente(fenetre, ecran);
        return;
    }
    if (!mode.PleinEcran) {
        fenetre.translate(ecran.topLeft());
        setGeometry(fenetre);
        visu->setGeometry(0, 0, fenetre.width(), fenetre.height());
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
    visu->setGeometry(fenetre);
    // Même place que l'image précédente : rien d'autre ne ferait repeindre l'image effacée.
    visu->update();
}

// Un changement de l'écran du diaporama (résolution, place) replace l'image montrée.
void TLibGr::SuitEcran()
{
    QScreen *ecran = Plateforme::EcranDuDiaporama();
    if (ecran == ecranSuivi)
        return;
    if (ecranSuivi)
        disconnect(ecranSuivi, &QScreen::geometryChanged, this, &TLibGr::Replace);
    ecranSuivi = ecran;
    if (ecran)
        connect(ecran, &QScreen::geometryChanged, this, &TLibGr::Replace);
}

void TLibGr::Replace()
{
    if (!isVisible() || visu->Image.isNull())
        return;
    SuitEcran();
    const QRect ecran = Plateforme::Ecran();
    Place(DansEcran(visu->Image.size(), ecran.size()), ecran);
}

// Une fenêtre de Wayland ne choisit pas sa place : une seule surface, sur tout l'écran et
// jamais recréée, transparente hors de l'image, qui ne prend les clics que sur elle.
void TLibGr::PrepareTransparente()
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    // La fenêtre vide d'avant la première image a la taille de la fenêtre d'origine.
    visu->resize(size());
}

void TLibGr::PlaceSurTransparente(const QRect &fenetre, const QRect &ecran)
{
    setGeometry(ecran);
    setWindowState(windowState() | Qt::WindowFullScreen);
    const QRect avant = visu->geometry();
    visu->setGeometry(fenetre);
    // Qt ne peint que dans le masque : la place de l'image précédente y reste le temps de la
    // rendre transparente, tout de suite, avant l'effet qui ne rend pas la main (weston montre
    // par XWayland ce qu'un masque X devrait cacher).
    if (isVisible()) {
        setMask(QRegion(fenetre) | avant);
        repaint();
    }
    setMask(QRegion(fenetre));
    update();
}

void TLibGr::Nomme(const QByteArray &chemin, const QDateTime &date)
{
    nom = chemin;
    this->date = date;
    setAccessibleName(QFileInfo(QFile::decodeName(chemin)).fileName());
}

void TLibGr::JoueEffet(int n)
{
    // Seuls les 8 bits bas choisissent ; hors de la table, la fenêtre reste vide.
    const TEffet *effet = EffetNumero(n & 0xFF);
    garde = effet && effet->SurLImageDAvant;
    Prepare();
    garde = false;
    try {
        if (effet)
            (this->*effet->Joue)();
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
    if (photo)
        visu->Marque(copies.Rectangle(*photo, visu->Image, r));
}

void TLibGr::DevoileBoite(const TRect &r)
{
    Note(r);
    if (photo)
        visu->Marque(copies.Boite(*photo, visu->Image, r));
}

void TLibGr::Ligne(int r)
{
    Note({0, r, W(), r + 1});
    if (photo)
        visu->Marque(copies.Ligne(*photo, visu->Image, r));
}

void TLibGr::Colonne(int c)
{
    Note({c, 0, c + 1, H()});
    if (photo)
        visu->Marque(copies.Colonne(*photo, visu->Image, c));
}

void TLibGr::Melange(int k, int n, qint64 instant)
{
    if (enregistreur)
        enregistreur->Fondu({0, 0, W(), H()}, k, n, instant);
    if (!photo || avant.size() != visu->Image.size())
        return;
    ::Melange(avant, *photo, visu->Image, k * 256 / n);
    visu->Marque(visu->rect());
}

void TLibGr::PointDeFondu(qint64 instant)
{
    Plateforme::AttendsJusqua(instant);
    if (enregistreur)
        enregistreur->Rythme();
    visu->Rafraichit();
}

QColor TLibGr::CouleurDuFond() const
{
    return mode.PleinEcran ? QColor(Qt::black) : palette().color(QPalette::Base);
}

const QImage &TLibGr::ImageAJour()
{
    if (photo)
        copies.Vide(*photo, visu->Image);
    return visu->Image;
}

// Juste avant toute peinture de l'image, d'où qu'elle vienne : ce qui attend y est copié.
bool TLibGr::eventFilter(QObject *objet, QEvent *evenement)
{
    if (objet == visu && evenement->type() == QEvent::Paint)
        ImageAJour();
    if (objet == visu && evenement->type() == QEvent::MouseMove)
        Bouge(static_cast<QMouseEvent *>(evenement)->globalPosition().toPoint());
    return QWidget::eventFilter(objet, evenement);
}

void TLibGr::PointDeRythme()
{
    // La machine rapide peint à chaque point : l'image y est complète dès l'attente.
    if (procPuissant)
        ImageAJour();
    Temporise();
    if (enregistreur)
        enregistreur->Rythme();
    // Sans attente, les points de rythme se suivent bien plus vite que l'écran.
    if (procPuissant)
        visu->Rafraichit();
    else
        visu->RafraichitAuRythmeEcran();
}

void TLibGr::Rafraichit()
{
    ImageAJour();
    if (enregistreur)
        enregistreur->Rafraichissement();
    visu->Rafraichit();
}

void TLibGr::Temporise()
{
    if (!procPuissant)
        return;
    topHorloge = false;
    // Sans minuterie, aucun top ne viendrait finir l'attente.
    Plateforme::DemarreMinuterie(*tmProcPuissant);
    // Attente sans tourner à vide : chaque passe traite les événements en attente.
    while (!topHorloge)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    tmProcPuissant->stop();
}

void TLibGr::iTmProcPuissantTimer()
{
    topHorloge = true;
}

// Le seul chemin d'un arrêt : le drapeau, que Prepare seul efface, et le signal.
void TLibGr::DemandeArret()
{
    arret = true;
    emit ArretDemande();
}

void TLibGr::FormKeyPress(QChar touche)
{
    if (touche == QChar(27))
        DemandeArret();
}

void TLibGr::VisuMouseUp(Qt::MouseButton)
{
    if (!mode.Kiosque)
        DemandeArret();
}

void TLibGr::keyPressEvent(QKeyEvent *evenement)
{
    const int cle = evenement->key();
    if (mode.Kiosque) {
        if (cle == Qt::Key_Escape && !evenement->isAutoRepeat())
            emit EchapEnKiosque();
        return;
    }
    if (mode.Touches && (cle == Qt::Key_Space || cle == Qt::Key_Right || cle == Qt::Key_Left)) {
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
    if (!mode.Kiosque)
        DemandeArret();
}

// Les marges noires du plein écran : un clic y arrête le diaporama comme sur l'image.
void TLibGr::mouseReleaseEvent(QMouseEvent *evenement)
{
    VisuMouseUp(evenement->button());
}
