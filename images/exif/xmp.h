#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <initializer_list>

// Le lecteur des paquets XMP (du RDF en XML), le seul du programme : QXmlStreamReader, qui ne
// va chercher aucune entité au-dehors et en borne l'expansion.
namespace Exif {

// Au-delà, un paquet n'est pas lu.
constexpr quint64 XmpMax = 1024 * 1024;

// Une propriété simple, par son espace de noms et son nom.
struct TProprieteXmp
{
    const char *Espace; // « http://ns.adobe.com/photoshop/1.0/ »
    const char *Nom;    // « DateCreated »
};

// Le texte de chacune de ces propriétés, attribut d'une description ou élément à elle, dans leur
// ordre ; vide pour une absente. Un paquet mal formé rend ce qui précède sa faute.
QList<QString> ValeursXmp(QByteArrayView paquet, std::initializer_list<TProprieteXmp> proprietes);

} // namespace Exif
