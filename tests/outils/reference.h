#pragma once

#include <QByteArrayList>

// Les images d'un arbre dans l'ordre du parcours, prises par un autre lecteur de dossiers
// (celui de Qt, non trié) en le plus simple des parcours : un dossier à la fois, en
// profondeur, un sous-dossier à la place de son entrée. Retenus : les fichiers (ou liens
// vers des fichiers) en .bmp, toute casse, et les photos avec tousFormats ; ni les noms
// cachés, ni les liens vers des dossiers. Avec commeAutrui, les dossiers que les droits des
// « autres » ne laissent pas lire et traverser sont passés, comme pour « nobody ».
QByteArrayList ParcoursDeReference(const QByteArray &dossier, bool tousFormats = false,
                                   bool commeAutrui = false);
