#pragma once
// Where the controls of the main window go, from the panel's width and height alone.

#include <QRect>
#include <array>
#include <cstddef>

// The tool row's controls and the status line, in the order the window creates them.
enum class Werkzeug : std::size_t {
    max_breite_text,
    feld_max_breite,
    pixel_breite,
    max_hoehe_text,
    feld_max_hoehe,
    pixel_hoehe,
    x_text,
    feld_x,
    y_text,
    feld_y,
    breite_text,
    feld_breite,
    hoehe_text,
    feld_hoehe,
    proportion_text,
    box_proportion,
    feld_verhaeltnis,
    knopf_querformat,
    statuszeile,
    anzahl
};

inline constexpr std::size_t werkzeug_anzahl = static_cast<std::size_t>(Werkzeug::anzahl);

struct HauptAnordnung {
    QRect leinwand;
    QRect bild_speichern;
    QRect auswahl_speichern;
    QRect beenden;
    std::array<QRect, werkzeug_anzahl> werkzeuge;

    const QRect& operator[](Werkzeug w) const { return werkzeuge[static_cast<std::size_t>(w)]; }
    bool operator==(const HauptAnordnung&) const = default;
};

// Panels at least this wide (a 1920 screen less a frame's borders or a tiling gap) get the row as designed:
// readouts 45 wide, the status line at (1200, 5), 300 wide.
inline constexpr int breite_anordnung_ab = 1900;
// Below it the readouts are this wide: "65500.0000", the widest text they show (a photo's size by "%#.9g"),
// in a 10-point sans serif font with the field's frame and margins.
inline constexpr int ablesung_breite = 90;

// The canvas at (20, 40), W - 40 wide and H - 135 high, and the button row 15 below it (H - 80), the last
// button ending 10 before the right edge; the tool row along the top, the status line right of it. A
// narrower panel gets wider readouts and keeps the tool row in the panel: one row while it fits, else the
// proportion controls in a second row with the canvas 30 lower; its status line spans the panel's width
// below the button row. A panel too small for the canvas gives it no area, never a negative one.
HauptAnordnung hauptfenster_anordnung(int w, int h);
