#pragma once
// The crop selection: dragging with the left button, the ratio lock and the readouts in photo pixels.

#include <QString>

// Two opposite corners of the selection in canvas pixels.
struct Ecken {
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
};

// The four readouts in photo pixels.
struct Ablesung {
    int x = 0;
    int y = 0;
    int breite = 0;
    int hoehe = 0;
};

// One mouse move of a drag: moves the edge that follows the mouse, and with a locked ratio
// derives the opposite row from the width, clamped to anzeige_hoehe.
Ecken auswahl_ziehen(Ecken ecken, int maus_x, int maus_y, float verhaeltnis, int anzeige_hoehe);

// The readouts of a selection, kept inside the photo of foto_breite x foto_hoehe.
Ablesung ablesung_berechnen(const Ecken& ecken, float faktor, float verhaeltnis, int foto_breite,
                            int foto_hoehe);

// The locked ratio (height / width) of a proportion entry; 0 for "Frei" or anything not "a:b".
float verhaeltnis_aus_text(const QString& eintrag, bool querformat);

// Left button pressed on the canvas: a new selection starts at the last mouse position.
void maus_gedrueckt();
// Left button released: the selection is finished.
void maus_losgelassen();
// The mouse moved over the canvas to (x, y).
void maus_bewegt(int x, int y);
// An entry was picked in the proportion box.
void proportion_gewaehlt();
// "Querformat" was clicked.
void querformat_umgeschaltet();
