#pragma once
// The save-name dialog.

#include "platform/pixmap.h"

#include <QString>

// Asks for the name of the picture bild in a modal window with a preview; the scale shown is against
// export_faktor for a selection (ausschnitt 1). Returns the confirmed text untrimmed, or "" when cancelled or
// closed. The main window is disabled meanwhile.
QString namen_erfragen(const Pixmap& bild, const QString& frage, int ausschnitt, float export_faktor,
                       const QString& vorgabe, const QString& knopf_text, int min_laenge, int max_laenge);
