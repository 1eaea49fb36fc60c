#pragma once

#include <QString>

// Les images du programme et ses polices, à préparer avant de bâtir une fenêtre.
void PrepareRessources();

// Le nom du mode d'emploi qu'ouvre « Aide » et que nomme « A propos », dans la langue du
// programme (LisezMoi.txt, ReadMe.txt en anglais) ; il se tient dans le dossier du programme.
QString ModeDEmploi();
