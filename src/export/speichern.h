#pragma once
// The save pipeline: limits, rectangle, cut, scale, name, collision, write, report.

#include "zustand.h"

#include <QString>

// Lower-cases (Unicode), trims characters below code 33, turns blanks into "_" and appends ".jpg"
// unless the name ends with it.
QString namen_normalisieren(const QString& text);

// Saves the rectangle (x, y, b, h) of the photo, ausschnitt 1 for a selection, 0 for the whole photo.
int speichern(int x, int y, int b, int h, int ausschnitt);

// The two dialogs of a save; tests put scripted ones in their place (nullptr: the real dialogs).
using NamenErfragen = QString (*)(const Pixmap& bild, const QString& frage, int ausschnitt,
                                  const QString& vorgabe, const QString& knopf_text, int min_laenge,
                                  int max_laenge);
using NamenKlaeren = TAntwort (*)(const QString& zielname, const Pixmap& bild, int neue_breite,
                                  int neue_hoehe);
void export_dialoge_setzen(NamenErfragen erfragen, NamenKlaeren klaeren);
