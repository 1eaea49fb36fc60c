#pragma once

// Les images du programme et ses polices, à préparer avant de bâtir une fenêtre.
void PrepareRessources();
