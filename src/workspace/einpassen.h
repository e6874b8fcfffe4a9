#pragma once
// Fitting a photo already taken in anew, when the canvas changed its size: the display copy is made again
// from the photo as the intake makes it; the photo is not decoded again.

#include "workspace/auswahl.h"

// The selection's corners on the display copy of a new scale: the same photo pixels (canvas pixels times
// alt), divided by neu and rounded, kept on the new copy of breite x hoehe.
Ecken ecken_umrechnen(const Ecken& ecken, float alt, float neu, int breite, int hoehe);

// Whether the display copy was made for another device pixel ratio than the canvas has now (the window went
// to another screen, or the screen's ratio changed).
bool kopie_veraltet();

// After the canvas changed its size or ratio: the loaded photo gets the display scale and copy the intake
// would give it now, the selection stays on the same photo pixels and the readouts stay as they are; a
// change of the ratio alone changes only the copy's resolution. Without a photo, on a canvas without area
// or without memory for the new copy, nothing changes.
void bild_neu_einpassen();
