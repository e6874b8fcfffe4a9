#pragma once
// The save pipeline: limits, rectangle, cut, scale and encode within the memory bound, name, collision,
// write, report.

#include "zustand.h"

#include <QString>

// Lower-cases (Unicode), trims characters below code 33, turns blanks into "_" and appends ".jpg"
// unless the name ends with it.
QString namen_normalisieren(const QString& text);

// Saves the rectangle (x, y, b, h) of the photo, ausschnitt 1 for a selection, 0 for the whole photo; the
// dialogs are those in nahtstellen when a test put some there.
int speichern(int x, int y, int b, int h, int ausschnitt);
