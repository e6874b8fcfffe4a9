/*
 * Turns a panel's width and height into rectangles for the tool row, canvas, button row and status
 * line, keeping no state between calls. Constant tables hold left edges and widths; the panel's
 * width decides which tables are used and where the proportion controls go. The canvas is derived
 * next and the buttons from it. In the narrow layout the status line comes last, because it hangs
 * below the buttons.
 */
#include "app/anordnung.h"

#include <algorithm>

namespace {

constexpr int zeile_oben = 5;
constexpr int zeile_hoehe = 25;
constexpr int zeilen_abstand = 30;

struct Spalte {
    Werkzeug werkzeug;
    int links, breite;
};

// These 19 rows cover each Werkzeug before anzahl, the status line included. A control without a
// row would keep a default, empty QRect.
constexpr Spalte wie_entworfen[] = {
    {Werkzeug::max_breite_text, 10, 80},   {Werkzeug::feld_max_breite, 95, 45},
    {Werkzeug::pixel_breite, 145, 30},     {Werkzeug::max_hoehe_text, 190, 80},
    {Werkzeug::feld_max_hoehe, 275, 45},   {Werkzeug::pixel_hoehe, 325, 30},
    {Werkzeug::x_text, 390, 15},           {Werkzeug::feld_x, 410, 45},
    {Werkzeug::y_text, 465, 15},           {Werkzeug::feld_y, 485, 45},
    {Werkzeug::breite_text, 540, 45},      {Werkzeug::feld_breite, 590, 45},
    {Werkzeug::hoehe_text, 645, 45},       {Werkzeug::feld_hoehe, 695, 45},
    {Werkzeug::proportion_text, 760, 100}, {Werkzeug::box_proportion, 865, 80},
    {Werkzeug::feld_verhaeltnis, 950, 45}, {Werkzeug::knopf_querformat, 1010, 100},
    {Werkzeug::statuszeile, 1200, 300},
};

// The limits as designed, then the readouts at their readable width.
constexpr Spalte schmal_grenzen_und_ablesungen[] = {
    {Werkzeug::max_breite_text, 10, 80},
    {Werkzeug::feld_max_breite, 95, 45},
    {Werkzeug::pixel_breite, 145, 30},
    {Werkzeug::max_hoehe_text, 190, 80},
    {Werkzeug::feld_max_hoehe, 275, 45},
    {Werkzeug::pixel_hoehe, 325, 30},
    {Werkzeug::x_text, 365, 15},
    {Werkzeug::feld_x, 385, ablesung_breite},
    {Werkzeug::y_text, 395 + ablesung_breite, 15},
    {Werkzeug::feld_y, 415 + ablesung_breite, ablesung_breite},
    {Werkzeug::breite_text, 425 + 2 * ablesung_breite, 45},
    {Werkzeug::feld_breite, 475 + 2 * ablesung_breite, ablesung_breite},
    {Werkzeug::hoehe_text, 485 + 3 * ablesung_breite, 45},
    {Werkzeug::feld_hoehe, 535 + 3 * ablesung_breite, ablesung_breite},
};
// Right edge of the last readout: with ablesung_breite at 90 it starts at 805 and ends at 895.
// Keep it in step with the table's last row.
constexpr int ablesungen_ende = 535 + 4 * ablesung_breite;

// The proportion controls, from a left edge on; "Querformat" with its box needs 101 in a 10-point font.
constexpr Spalte proportion_ab_null[] = {
    {Werkzeug::proportion_text, 0, 95},
    {Werkzeug::box_proportion, 100, 80},
    {Werkzeug::feld_verhaeltnis, 185, 45},
    {Werkzeug::knopf_querformat, 245, 110},
};
constexpr int proportion_breite = 355;
constexpr int proportion_abstand = 15;

void setzen(HauptAnordnung& a, const Spalte& s, int versatz, int oben) {
    a.werkzeuge[static_cast<std::size_t>(s.werkzeug)] = QRect(s.links + versatz, oben, s.breite, zeile_hoehe);
}

void leinwand_und_knoepfe(HauptAnordnung& a, int w, int h, int leinwand_oben) {
    // A height of 1000 with the top at 40 gives 865, which puts the buttons at 920. Once h is
    // below 95 + leinwand_oben the height stays 0 and the buttons stay at leinwand_oben + 15.
    a.leinwand = QRect(20, leinwand_oben, std::max(0, w - 40), std::max(0, h - 95 - leinwand_oben));
    const int oben = a.leinwand.y() + a.leinwand.height() + 15;
    a.bild_speichern = QRect(10, oben, 280, 30);
    a.auswahl_speichern = QRect(320, oben, 280, 30);
    a.beenden = QRect(w - 290, oben, 280, 30);
}

} // namespace

HauptAnordnung hauptfenster_anordnung(int w, int h) {
    HauptAnordnung a;
    if (w >= breite_anordnung_ab) {
        for (const Spalte& s : wie_entworfen)
            setzen(a, s, 0, zeile_oben);
        leinwand_und_knoepfe(a, w, h, 40);
        return a;
    }
    for (const Spalte& s : schmal_grenzen_und_ablesungen)
        setzen(a, s, 0, zeile_oben);
    // the proportion controls after the readouts while the row fits, else at the start of a second row
    const int rechts = ablesungen_ende + proportion_abstand;
    // rechts is 910, so one row needs 910 + 355 + 10 = 1275 pixels; at 1274 the proportion
    // controls drop to y 35.
    const bool eine_zeile = rechts + proportion_breite + 10 <= w;
    for (const Spalte& s : proportion_ab_null)
        setzen(a, s, eine_zeile ? rechts : 10, eine_zeile ? zeile_oben : zeile_oben + zeilen_abstand);
    // Must run before the status line is placed, which reads the button's bottom(). That is top +
    // height - 1, so 5 pixels stay free between them.
    leinwand_und_knoepfe(a, w, h, eine_zeile ? 40 : 40 + zeilen_abstand);
    // the whole width for the longest messages, in the strip below the button row
    a.werkzeuge[static_cast<std::size_t>(Werkzeug::statuszeile)] =
        QRect(10, a.bild_speichern.bottom() + 6, std::max(0, w - 20), zeile_hoehe);
    return a;
}
