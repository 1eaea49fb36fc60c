// L'effet 1 : la photo entière en un pas. Il finit aussi les effets 15, 18 et 26.
#include "effets.h"

void TEffets::EffetDirect()
{
    Devoile({0, 0, W(), H()});
}
