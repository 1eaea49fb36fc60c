#pragma once

#include <QString>

class QCoreApplication;

// La langue des messages. Le français des sources est celui des locales fr*, C et POSIX ;
// toute autre locale lit l'anglais de translations/pivorelle_en.ts. Décidée une fois, au
// premier besoin, d'après LC_ALL, LC_MESSAGES puis LANG (le premier qui n'est pas vide),
// comme le veut POSIX : --help et --list parlent avant toute QApplication.
namespace Plateforme {

bool LangueFrancaise();
// La même décision, pour ces valeurs de LC_ALL, LC_MESSAGES et LANG (nulles si absentes).
bool LangueFrancaiseDe(const char *lcAll, const char *lcMessages, const char *lang);

// Le texte dans la langue des messages, le français des sources faute de traduction. Sans
// QApplication comme avec ; lupdate le lit comme QCoreApplication::translate (voir
// docs/architecture.md).
QString Traduit(const char *contexte, const char *texte);

// Les traductions du programme et de Qt (qtbase_fr) dans l'application : les tr() des
// formulaires et les textes de Qt lui-même (menu des boîtes numériques).
void InstalleLangue(QCoreApplication &application);

} // namespace Plateforme
