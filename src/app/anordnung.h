#pragma once
// Where the canvas and the button row of the main window go, from the panel's width and height alone.

#include <QRect>

struct HauptAnordnung {
    QRect leinwand;
    QRect bild_speichern;
    QRect auswahl_speichern;
    QRect beenden;

    bool operator==(const HauptAnordnung&) const = default;
};

// The canvas at (20, 40), W - 40 wide and H - 135 high, and the button row 15 below it (H - 80), the last
// button ending 10 before the right edge. A panel too small for the canvas gives it no area, never a
// negative one.
HauptAnordnung hauptfenster_anordnung(int w, int h);
