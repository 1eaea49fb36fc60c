<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="fr">
<context>
    <name>Aide</name>
    <message>
        <source>[DOSSIER]</source>
        <translation>[FOLDER]</translation>
    </message>
    <message>
        <source>affiche les chemins des images trouvées, un par ligne, sans ouvrir de fenêtre (sur un terminal, ce qui ne s&apos;imprime pas y devient « ? »)</source>
        <translation>prints the paths of the pictures found, one per line, without opening a window (on a terminal, what cannot be printed becomes &apos;?&apos;)</translation>
    </message>
    <message>
        <source>avec --list, finit chaque chemin par l&apos;octet nul au lieu du saut de ligne (pour xargs -0)</source>
        <translation>with --list, ends each path with a null byte instead of a newline (for xargs -0)</translation>
    </message>
    <message>
        <source>réduit à la taille de l&apos;écran, proportions gardées, chaque image qui le dépasse ; les autres restent telles</source>
        <translation>scales each picture larger than the screen down to it, keeping its proportions; the others stay as they are</translation>
    </message>
    <message>
        <source>montre chaque image une fois, dans un ordre tiré au hasard, avant d&apos;en remontrer une ; un nouvel ordre à chaque tour</source>
        <translation>shows each picture once, in a random order, before showing any again; a new order each round</translation>
    </message>
    <message>
        <source>tout l&apos;écran en noir, chaque image au centre</source>
        <translation>the whole screen in black, each picture in the centre</translation>
    </message>
    <message>
        <source>pendant le diaporama : Espace le met en pause et le reprend, Droite montre l&apos;image suivante, Gauche la précédente</source>
        <translation>during the show: Space pauses and resumes it, Right shows the next picture, Left the previous one</translation>
    </message>
    <message>
        <source>le mode photo entier : --all-formats --fit --fullscreen --shuffle --keys</source>
        <translation>the whole photo mode: --all-formats --fit --fullscreen --shuffle --keys</translation>
    </message>
    <message>
        <source>affiche cette aide</source>
        <translation>shows this help</translation>
    </message>
    <message>
        <source>affiche la version</source>
        <translation>shows the version</translation>
    </message>
    <message>
        <source>Utilisation : pivorelle [OPTION]... [DOSSIER]
Diaporama des images BMP de DOSSIER et de ses sous-dossiers (par défaut,
le dossier courant), chaque image dévoilée par l&apos;un des %1 effets.

</source>
        <translation>Usage: pivorelle [OPTION]... [FOLDER]
Slideshow of the BMP pictures of FOLDER and its subfolders (by default,
the current folder), each picture revealed by one of %1 effects.

</translation>
    </message>
    <message>
        <source>
Les options de Qt (-platform, -display…) sont aussi comprises.
Pendant le diaporama, Échap ou un clic ramène la boîte de réglages.
</source>
        <translation>
Qt&apos;s options (-platform, -display...) are understood too.
During the show, Escape or a click brings back the settings dialog.
</translation>
    </message>
    <message>
        <source>VALEUR</source>
        <translation>VALUE</translation>
    </message>
    <message>
        <source>N</source>
        <translation>N</translation>
    </message>
    <message>
        <source>le diaporama et ses boîtes sur l&apos;écran N, compté de 1 dans l&apos;ordre où le système donne les écrans (sans elle, l&apos;écran principal) ; --fullscreen couvre cet écran seul, --fit y réduit les images</source>
        <translation>the show and its dialogs on screen N, counted from 1 in the order the system gives the screens (without it, the primary screen); --fullscreen covers that screen alone, --fit scales pictures down to it</translation>
    </message>
    <message>
        <source>écrit dans un coin le nom de chaque image et, avec --all-formats ou --photos, sa date de prise de vue (EXIF), à défaut celle de son fichier</source>
        <translation>writes in a corner the name of each picture and, with --all-formats or --photos, the date it was taken (EXIF), else the date of its file</translation>
    </message>
    <message>
        <source>LISTE</source>
        <translation>LIST</translation>
    </message>
    <message>
        <source>tire les effets de chaque image parmi ceux de LISTE, des numéros et des plages séparés par des virgules (ainsi : 1-13,21) ; 27 est un fondu enchaîné, que seule une liste fait jouer</source>
        <translation>draws each picture&apos;s effect from those of LIST, numbers and ranges separated by commas (for instance: 1-13,21); 27 is a crossfade, played only when a list names it</translation>
    </message>
    <message>
        <source>SECONDES</source>
        <translation>SECONDS</translation>
    </message>
    <message>
        <source>chaque image reste SECONDES secondes (1 à 86400, 3 par défaut) ; la boîte en montre 60 au plus, et la durée demandée vaut tant qu&apos;on n&apos;y touche pas</source>
        <translation>each picture stays SECONDS seconds (1 to 86400, 3 by default); the dialog shows 60 at most, and the asked duration holds until the box is changed</translation>
    </message>
    <message>
        <source>la vitesse de l&apos;effet, mise dans la boîte (1 à 20, 1 par défaut)</source>
        <translation>the effect speed, set in the dialog (1 to 20, 1 by default)</translation>
    </message>
    <message>
        <source>sans DOSSIER, ouvre d&apos;abord le sélecteur de dossiers du système ; annulé, le programme finit sans rien dire (statut 0)</source>
        <translation>without FOLDER, first opens the system&apos;s folder chooser; cancelled, the program ends quietly (status 0)</translation>
    </message>
    <message>
        <source>retient aussi les photos %1 et %2 (%3, toute casse)</source>
        <translation>also takes %1 and %2 photos (%3, any case)</translation>
    </message>
    <message>
        <source>ORDRE</source>
        <translation>ORDER</translation>
    </message>
    <message>
        <source>l&apos;ordre des images : random, le tirage d&apos;origine (par défaut) ; shuffle, comme --shuffle ; name, par chemin, les nombres comptés comme tels (« 2 » avant « 10 ») ; date, par date de prise de vue (EXIF, sinon celle du fichier), la plus ancienne d&apos;abord ; après la dernière, la première revient</source>
        <translation>the order of the pictures: random, the original draw (the default); shuffle, like --shuffle; name, by path, numbers counted as such (“2” before “10”); date, by the date the picture was taken (EXIF, otherwise the file&apos;s date), oldest first; after the last, the first comes again</translation>
    </message>
    <message>
        <source>un seul tour : chaque image une fois, dans l&apos;ordre de --order (sans lui, celui de --shuffle), puis la boîte revient (avec --start, le programme finit)</source>
        <translation>a single round: each picture once, in the order of --order (without it, that of --shuffle), then the dialog comes back (with --start, the program ends)</translation>
    </message>
    <message>
        <source>le fondu enchaîné (effet 27 de --effects) dure SECONDES secondes, de 0.2 à 10 (1 par défaut), quelle que soit la vitesse de la machine</source>
        <translation>the crossfade (effect 27 of --effects) lasts SECONDS seconds, from 0.2 to 10 (1 by default), whatever the speed of the machine</translation>
    </message>
    <message>
        <source>HH:MM-HH:MM</source>
        <translation>HH:MM-HH:MM</translation>
    </message>
    <message>
        <source>le diaporama ne se montre que pendant ces heures, qui peuvent passer minuit (22:00-07:00) ; hors d&apos;elles, il se met en pause sur l&apos;écran noir, laisse le bureau éteindre l&apos;écran, et reprend seul où il en était</source>
        <translation>show the slideshow only during these hours, which may span midnight (22:00-07:00); outside them, it pauses on a black screen, lets the desktop turn the screen off, and resumes by itself where it left off</translation>
    </message>
    <message>
        <source>suit le dossier pendant le diaporama : les images qui y arrivent sont montrées d&apos;abord, dans l&apos;ordre de leur arrivée, puis prennent leur place ; celles qui s&apos;en vont le quittent sans rien dire ; avec --start, un dossier vide, absent ou effacé est attendu sur l&apos;écran noir</source>
        <translation>watches the folder during the slideshow: pictures arriving in it are shown first, in order of arrival, then take their place; those leaving it go without a word; with --start, an empty, missing or deleted folder is awaited on a black screen</translation>
    </message>
    <message>
        <source>pendant le diaporama, ni les clics ni les touches (Espace, les flèches, --keys compris) ne font rien : seule Échap, pressée trois fois en deux secondes, le finit ; SIGTERM et SIGINT finissent proprement le programme (statut 0)</source>
        <translation>during the slideshow, clicks and keys (Space, the arrows, --keys included) do nothing: only Escape, pressed three times within two seconds, ends it; SIGTERM and SIGINT end the program cleanly (status 0)</translation>
    </message>
    <message>
        <source>lance le diaporama tout de suite, sans la boîte de réglages (avec ses valeurs de départ, ou celles des options) ; Échap, un clic ou Alt+F4 finissent alors le programme ; ce qu&apos;aurait dit une boîte va sur la sortie d&apos;erreur, et le programme finit (statut 1)</source>
        <translation>starts the show at once, without the settings dialog (with its default values, or those of the options); Escape, a click or Alt+F4 then end the program; what a message box would have said goes to the standard error, and the program ends (status 1)</translation>
    </message>
</context>
<context>
    <name>Catalogue</name>
    <message>
        <source>Le répertoire %1 n&apos;existe pas !</source>
        <translation>The folder %1 does not exist!</translation>
    </message>
</context>
<context>
    <name>Choix</name>
    <message>
        <source>Choisir le dossier des images</source>
        <translation>Choose the pictures folder</translation>
    </message>
    <message>
        <source>le sélecteur du bureau n&apos;a pas rendu un dossier de cette machine</source>
        <translation>the desktop&apos;s chooser did not give a folder of this machine</translation>
    </message>
</context>
<context>
    <name>Diaporama</name>
    <message>
        <source>Les réglages du diaporama des images du dossier, et son lancement</source>
        <translation>The settings of the slideshow of the folder&apos;s pictures, and its start</translation>
    </message>
    <message>
        <source>Pivorelle V1.0</source>
        <translation>Pivorelle V1.0</translation>
    </message>
    <message>
        <source>Paramètres de la présentation</source>
        <translation>Presentation settings</translation>
    </message>
    <message>
        <source> Paramètres de la présentation </source>
        <translation> Presentation settings </translation>
    </message>
    <message>
        <source>Durée de l&apos;affichage:</source>
        <translation>Display time:</translation>
    </message>
    <message>
        <source>Durée de l&apos;affichage</source>
        <translation>Display time</translation>
    </message>
    <message>
        <source>Les secondes que chaque image reste à l&apos;écran, de 1 à 60</source>
        <translation>The seconds each picture stays on the screen, from 1 to 60</translation>
    </message>
    <message>
        <source>Vitesse de l&apos;effet:</source>
        <translation>Effect speed:</translation>
    </message>
    <message>
        <source>Vitesse de l&apos;effet</source>
        <translation>Effect speed</translation>
    </message>
    <message>
        <source>Les pas de dessin de l&apos;effet entre deux rafraîchissements de l&apos;écran, de 1 à 20</source>
        <translation>The effect&apos;s drawing steps between two screen refreshes, from 1 to 20</translation>
    </message>
    <message>
        <source>Machine rapide</source>
        <translation>Fast machine</translation>
    </message>
    <message>
        <source>Chaque rafraîchissement attend un top d&apos;horloge : les effets ralentissent sur une machine rapide</source>
        <translation>Each refresh waits for a clock tick: the effects slow down on a fast machine</translation>
    </message>
    <message>
        <source>&amp;Machine rapide</source>
        <translation>&amp;Fast machine</translation>
    </message>
    <message>
        <source>Lancer</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Lance le diaporama ; Échap ou un clic sur l&apos;image ramène cette boîte</source>
        <translation>Starts the show; Escape or a click on the picture brings back this dialog</translation>
    </message>
    <message>
        <source>&amp;Lancer</source>
        <translation>&amp;Start</translation>
    </message>
    <message>
        <source>Aide</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>Ouvre le mode d&apos;emploi LisezMoi.txt dans l&apos;éditeur de texte</source>
        <translation>Opens the manual ReadMe.txt in the text editor</translation>
    </message>
    <message>
        <source>A&amp;ide</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>A propos...</source>
        <translation>About...</translation>
    </message>
    <message>
        <source>Montre le nom et la version du programme</source>
        <translation>Shows the program&apos;s name and version</translation>
    </message>
    <message>
        <source>&amp;A propos...</source>
        <translation>&amp;About...</translation>
    </message>
    <message>
        <source>Quitter</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>Ferme le programme</source>
        <translation>Closes the program</translation>
    </message>
    <message>
        <source>&amp;Quitter</source>
        <translation>&amp;Quit</translation>
    </message>
    <message>
        <source>Impossible de trouver le bloc-notes ou le fichier LisezMoi.txt !</source>
        <translation>Cannot find the text editor or the file ReadMe.txt!</translation>
    </message>
    <message>
        <source>Aucune image n&apos;a été trouvée !</source>
        <translation>No picture was found!</translation>
    </message>
    <message>
        <source>Aucune image BMP n&apos;a été trouvée !</source>
        <translation>No BMP picture was found!</translation>
    </message>
    <message>
        <source>pivorelle : aucune image BMP, mais une photo (JPEG, PNG…) : pivorelle --photos la montre
</source>
        <translation>pivorelle: no BMP picture, but one photo (JPEG, PNG…): pivorelle --photos shows it
</translation>
    </message>
    <message>
        <source>pivorelle : aucune image BMP, mais %1 photos (JPEG, PNG…) : pivorelle --photos les montre
</source>
        <translation>pivorelle: no BMP picture, but %1 photos (JPEG, PNG…): pivorelle --photos shows them
</translation>
    </message>
    <message>
        <source>%1 Le diaporama l&apos;attend.</source>
        <translation>%1 The slideshow waits for it.</translation>
    </message>
    <message>
        <source>%1 Le diaporama attend qu&apos;il en arrive dans %2.</source>
        <translation>%1 The slideshow waits for some to arrive in %2.</translation>
    </message>
</context>
<context>
    <name>Dossiers</name>
    <message>
        <source>Erreur d&apos;entrée-sortie %1</source>
        <translation>Input/output error %1</translation>
    </message>
</context>
<context>
    <name>Ecran</name>
    <message>
        <source>pivorelle : %1 ; le diaporama demande un écran. --list, --help et --version s&apos;en passent.
</source>
        <translation>pivorelle: %1; the slideshow needs a display. --list, --help and --version do without.
</translation>
    </message>
    <message>
        <source>aucun écran n&apos;est nommé (DISPLAY est vide)</source>
        <translation>no display is named (DISPLAY is empty)</translation>
    </message>
    <message>
        <source>l&apos;écran « %1 » (%2) ne répond pas</source>
        <translation>the display &apos;%1&apos; (%2) does not answer</translation>
    </message>
    <message>
        <source>aucun écran Wayland n&apos;est nommé (WAYLAND_DISPLAY est vide)</source>
        <translation>no Wayland display is named (WAYLAND_DISPLAY is empty)</translation>
    </message>
    <message>
        <source>l&apos;écran Wayland « %1 » (WAYLAND_DISPLAY) est introuvable : XDG_RUNTIME_DIR est vide</source>
        <translation>the Wayland display &apos;%1&apos; (WAYLAND_DISPLAY) cannot be found: XDG_RUNTIME_DIR is empty</translation>
    </message>
    <message>
        <source>l&apos;écran Wayland « %1 » (WAYLAND_DISPLAY) ne répond pas</source>
        <translation>the Wayland display &apos;%1&apos; (WAYLAND_DISPLAY) does not answer</translation>
    </message>
    <message>
        <source>ni l&apos;écran « %1 » (%2) ni l&apos;écran Wayland « %3 » (WAYLAND_DISPLAY) ne répondent</source>
        <translation>neither the display &apos;%1&apos; (%2) nor the Wayland display &apos;%3&apos; (WAYLAND_DISPLAY) answers</translation>
    </message>
</context>
<context>
    <name>Erreurs</name>
    <message>
        <source>Mémoire insuffisante</source>
        <translation>Out of memory</translation>
    </message>
    <message>
        <source>Erreur</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Pas assez de timers disponibles</source>
        <translation>Not enough timers available</translation>
    </message>
</context>
<context>
    <name>FrmAPropos</name>
    <message>
        <source>Le nom et la version du programme</source>
        <translation>The program&apos;s name and version</translation>
    </message>
    <message>
        <source>A propos de Pivorelle</source>
        <translation>About Pivorelle</translation>
    </message>
    <message>
        <source>Icône de Pivorelle</source>
        <translation>Pivorelle&apos;s icon</translation>
    </message>
    <message>
        <source>Version 1.0, décembre 2026</source>
        <translation>Version 1.0, December 2026</translation>
    </message>
    <message>
        <source>Questions : voir LisezMoi.txt</source>
        <translation>Questions: see ReadMe.txt</translation>
    </message>
    <message>
        <source>Bannière de Pivorelle</source>
        <translation>Pivorelle&apos;s banner</translation>
    </message>
    <message>
        <source>Les éditions Pivorelle</source>
        <translation>Pivorelle Editions</translation>
    </message>
    <message>
        <source>Fait avec Qt 6</source>
        <translation>Made with Qt 6</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Ferme cette boîte</source>
        <translation>Closes this box</translation>
    </message>
    <message>
        <source>Présentation du programme</source>
        <translation>About the program</translation>
    </message>
</context>
<context>
    <name>Lecture</name>
    <message>
        <source>Impossible de lire l&apos;image %1</source>
        <translation>Cannot read the picture %1</translation>
    </message>
</context>
<context>
    <name>LibGr</name>
    <message>
        <source>LibGr</source>
        <translation>LibGr</translation>
    </message>
</context>
<context>
    <name>Ligne</name>
    <message>
        <source>l&apos;option --null ne va qu&apos;avec --list</source>
        <translation>the option --null goes only with --list</translation>
    </message>
    <message>
        <source>pivorelle : %1
</source>
        <translation>pivorelle: %1
</translation>
    </message>
    <message>
        <source>pivorelle : %1
Essayez « pivorelle --help ».
</source>
        <translation>pivorelle: %1
Try &apos;pivorelle --help&apos;.
</translation>
    </message>
    <message>
        <source>la valeur « %1 » de %2 %3</source>
        <translation>the value &apos;%1&apos; of %2 %3</translation>
    </message>
    <message>
        <source>n&apos;est pas un nombre entier de %1 à %2</source>
        <translation>is not a whole number from %1 to %2</translation>
    </message>
    <message>
        <source>ni %1</source>
        <translation>not %1</translation>
    </message>
    <message>
        <source>n&apos;est %1</source>
        <translation>is %1</translation>
    </message>
    <message>
        <source>l&apos;option %1 demande une valeur (%2)</source>
        <translation>the option %1 needs a value (%2)</translation>
    </message>
    <message>
        <source>option inconnue « %1 »</source>
        <translation>unknown option &apos;%1&apos;</translation>
    </message>
    <message>
        <source>n&apos;est pas une liste d&apos;effets de 1 à %1 (ainsi : 1-13,21)</source>
        <translation>is not a list of effects from 1 to %1 (for example: 1-13,21)</translation>
    </message>
    <message>
        <source>l&apos;écran %1 n&apos;existe pas : il n&apos;y en a qu&apos;un</source>
        <translation>screen %1 does not exist: there is only one</translation>
    </message>
    <message>
        <source>l&apos;écran %1 n&apos;existe pas : il n&apos;y en a que %2</source>
        <translation>screen %1 does not exist: there are only %2</translation>
    </message>
    <message>
        <source>%1 : %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>n&apos;est pas un nombre de secondes de %1 à %2 (ainsi : 1.5)</source>
        <translation>is not a number of seconds from %1 to %2 (for example: 1.5)</translation>
    </message>
    <message>
        <source>n&apos;est pas une plage HH:MM-HH:MM de deux heures différentes (ainsi : 08:00-22:30)</source>
        <translation>is not a range HH:MM-HH:MM of two different times (for example: 08:00-22:30)</translation>
    </message>
</context>
<context>
    <name>ModeDEmploi</name>
    <message>
        <source>LisezMoi.txt</source>
        <translation>ReadMe.txt</translation>
    </message>
</context>
<context>
    <name>Notification</name>
    <message>
        <source>aucune image : le diaporama attend qu&apos;il en arrive</source>
        <translation>no picture: the slideshow waits for some to arrive</translation>
    </message>
    <message>
        <source>hors des heures : l&apos;écran noir</source>
        <translation>outside the hours: the screen black</translation>
    </message>
    <message>
        <source>montre %1</source>
        <translation>showing %1</translation>
    </message>
</context>
<context>
    <name>Refus</name>
    <message>
        <source>fichier introuvable</source>
        <translation>file not found</translation>
    </message>
    <message>
        <source>fichier inaccessible</source>
        <translation>file not accessible</translation>
    </message>
    <message>
        <source>fichier vide</source>
        <translation>empty file</translation>
    </message>
    <message>
        <source>fichier de plus de 1 Gio</source>
        <translation>file larger than 1 GiB</translation>
    </message>
    <message>
        <source>format non pris en charge</source>
        <translation>unsupported format</translation>
    </message>
    <message>
        <source>fichier tronqué</source>
        <translation>truncated file</translation>
    </message>
    <message>
        <source>plus de 32 767 pixels de côté</source>
        <translation>a side of more than 32,767 pixels</translation>
    </message>
    <message>
        <source>plus de 128 Mi pixels</source>
        <translation>more than 128 Mi pixels</translation>
    </message>
    <message>
        <source>demande trop de mémoire</source>
        <translation>needs too much memory</translation>
    </message>
    <message>
        <source>lecture trop longue</source>
        <translation>reading takes too long</translation>
    </message>
    <message>
        <source>image abîmée</source>
        <translation>damaged picture</translation>
    </message>
</context>
<context>
    <name>Veille</name>
    <message>
        <source>Diaporama en cours</source>
        <translation>Slideshow running</translation>
    </message>
</context>
</TS>
