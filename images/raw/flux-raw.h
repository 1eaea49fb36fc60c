#pragma once

#include <QByteArray>
#include <QIODevice>
#include <functional>
#include <libraw/libraw_datastream.h>

// Ce que LibRaw lit : le fichier ouvert (une source, sous l'échéance), par blocs. Ses
// décodeurs en prennent souvent un octet à la fois.
namespace Photos {

class TFluxRaw final : public LibRaw_abstract_datastream
{
public:
    // echu est appelé dès qu'une lecture échoue (l'échéance passée, le plus souvent).
    TFluxRaw(QIODevice &fichier, std::function<void()> echu);

    int valid() override { return 1; }
    int read(void *destination, size_t taille, size_t nombre) override;
    int seek(INT64 decalage, int depuis) override;
    INT64 tell() override { return position; }
    INT64 size() override { return taille; }
    int get_char() override
    {
        if (position >= debut && position < debut + bloc.size())
            return static_cast<uchar>(bloc[qsizetype(position++ - debut)]);
        return CharLent();
    }
    char *gets(char *destination, int n) override;
    int scanf_one(const char *format, void *valeur) override;
    int eof() override { return position >= taille; }
    void *make_jas_stream() override { return nullptr; }

private:
    static constexpr qint64 Bloc = 256 * 1024;

    int CharLent();
    // Le bloc qui commence à la position ; faux à la fin ou si la lecture échoue.
    bool Remplit();

    QIODevice &fichier;
    std::function<void()> echu;
    const qint64 taille;
    qint64 position = 0;
    qint64 debut = 0; // du bloc, dans le fichier
    QByteArray bloc;
};

} // namespace Photos
