/*
 * Turns mouse movement over the displayed photo into a selection rectangle and shows its place and
 * size in photo pixels. The global zustand holds all the state: a press collapses the rectangle to
 * the last mouse position, moves reshape it, and a release freezes it and allows saving if it has
 * an area. maus_gedrueckt takes no coordinates, so maus_bewegt must have recorded the position
 * before. The ratio is height over width, with 0 for a free shape; changing it takes effect with
 * the next move of a drag.
 */
#include "workspace/auswahl.h"

#include "platform/gadgets.h"
#include "platform/leinwand.h"
#include "texte.h"
#include "zustand.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <algorithm>
#include <cstdlib>

namespace {

int klemmen(int wert, int unten, int oben) {
    if (wert < unten) wert = unten;
    if (wert > oben) wert = oben;
    return wert;
}

// floor(v + 1/2) for v >= 0
int runden(double wert) {
    return static_cast<int>(wert + 0.5);
}

void ablesungen_zeigen() {
    const Ecken ecken{zustand.auswahl_x1, zustand.auswahl_y1, zustand.auswahl_x2, zustand.auswahl_y2};
    const Ablesung a = ablesung_berechnen(ecken, zustand.anzeige_faktor, zustand.verhaeltnis,
                                          zustand.foto.breite, zustand.foto.hoehe);
    ablesung_setzen(zustand.feld_x, QString::number(a.x));
    ablesung_setzen(zustand.feld_y, QString::number(a.y));
    ablesung_setzen(zustand.feld_breite, QString::number(a.breite));
    ablesung_setzen(zustand.feld_hoehe, QString::number(a.hoehe));
    // A flat rectangle has no ratio, so the field then keeps its old text. Shown is width over
    // height, the reciprocal of zustand.verhaeltnis.
    if (ecken.y2 != ecken.y1) {
        const auto breite = static_cast<float>(std::abs(ecken.x1 - ecken.x2));
        const auto hoehe = static_cast<float>(std::abs(ecken.y2 - ecken.y1));
        ablesung_setzen(zustand.feld_verhaeltnis, zahl_text(breite / hoehe));
    }
}

} // namespace

Ecken auswahl_ziehen(Ecken e, int maus_x, int maus_y, float verhaeltnis, int anzeige_hoehe) {
    // right of the left edge the right edge follows; otherwise the left edge does
    if (maus_x > e.x1)
        e.x2 = maus_x;
    else
        e.x1 = maus_x;
    // In a free drag y2 may lie above y1, while x1 never passes x2.
    if (verhaeltnis == 0.0f) {
        e.y2 = maus_y;
        return e;
    }
    // a locked drag always grows downward from the anchor row
    const double v = static_cast<double>(verhaeltnis);
    // With ratio 0.5625, x from 100 to 500 and y1 at 300, y2 becomes 525. If the display is 400
    // high, y2 is cut to 400 and the width shrinks to 100 / 0.5625, rounded to 178, so the ratio
    // survives the cut.
    e.y2 = e.y1 + runden(v * (e.x2 - e.x1));
    if (e.y2 > anzeige_hoehe) {
        e.y2 = anzeige_hoehe;
        const int w = runden((e.y2 - e.y1) / v);
        // Gives the same answer as the first test, so the edge that followed the mouse is the one
        // pulled back.
        if (maus_x > e.x1)
            e.x2 = e.x1 + w;
        else
            e.x1 = e.x2 - w;
    }
    return e;
}

Ablesung ablesung_berechnen(const Ecken& e, float faktor, float verhaeltnis, int foto_breite,
                            int foto_hoehe) {
    const double f = static_cast<double>(faktor);
    Ablesung a;
    a.x = runden(std::min(e.x1, e.x2) * f);
    a.y = runden(std::min(e.y1, e.y2) * f);
    a.breite = runden(std::abs(e.x2 - e.x1) * f);
    // rounding can push the rectangle a few pixels past the photo's edge; keep it inside
    a.x = std::min(a.x, foto_breite);
    a.y = std::min(a.y, foto_hoehe);
    // With factor 2.5 and a photo 1000 wide, x from 101 to 400 gives 253 and 748, together 1001;
    // the width is cut to 747. a.x has to be limited first, or the remainder could be negative.
    a.breite = std::min(a.breite, foto_breite - a.x);
    // Taken from the width already cut, so that the locked ratio holds in photo pixels.
    if (verhaeltnis != 0.0f)
        a.hoehe = runden(a.breite * static_cast<double>(verhaeltnis));
    else
        a.hoehe = runden(std::abs(e.y2 - e.y1) * f);
    a.hoehe = std::min(a.hoehe, foto_hoehe - a.y);
    return a;
}

float verhaeltnis_aus_text(const QString& eintrag, bool querformat) {
    if (eintrag == QStringLiteral("Frei")) return 0.0f;
    const QStringList teile = eintrag.split(u':');
    if (teile.size() != 2) return 0.0f;
    const float a = teile[0].toFloat();
    const float b = teile[1].toFloat();
    // Text that is no number reads as 0 and counts as free too; this also keeps both divisions
    // below from dividing by zero.
    if (a == 0.0f || b == 0.0f) return 0.0f;
    // "16:9" gives 0.5625 in landscape and about 1.778 otherwise.
    float v = b / a;
    if (!querformat) v = 1.0f / v;
    return v;
}

void maus_gedrueckt() {
    zustand.auswahl_x1 = zustand.auswahl_x2 = zustand.maus_x;
    zustand.auswahl_y1 = zustand.auswahl_y2 = zustand.maus_y;
    zustand.auswahl_aktiv = 1;
    zustand.auswahl_fertig = 0;
    zustand.knopf_auswahl_speichern->setEnabled(false);
    zustand.leinwand->neu_zeichnen_anfordern();
}

void maus_losgelassen() {
    zustand.auswahl_fertig = 1;
    // A click without a drag leaves no area, and the button stays disabled as the press left it.
    if (zustand.auswahl_x2 - zustand.auswahl_x1 != 0 && zustand.auswahl_y2 - zustand.auswahl_y1 != 0)
        zustand.knopf_auswahl_speichern->setEnabled(true);
    zustand.leinwand->neu_zeichnen_anfordern();
}

void maus_bewegt(int x, int y) {
    // The upper limit is included, so a selection can reach the photo's far edge. The position is
    // kept even without a drag, for the next press to start from.
    zustand.maus_x = klemmen(x, 0, zustand.anzeige_breite);
    zustand.maus_y = klemmen(y, 0, zustand.anzeige_hoehe);
    if (zustand.auswahl_aktiv != 0 && zustand.auswahl_fertig == 0) {
        const Ecken e = auswahl_ziehen(
            Ecken{zustand.auswahl_x1, zustand.auswahl_y1, zustand.auswahl_x2, zustand.auswahl_y2},
            zustand.maus_x, zustand.maus_y, zustand.verhaeltnis, zustand.anzeige_hoehe);
        zustand.auswahl_x1 = e.x1;
        zustand.auswahl_y1 = e.y1;
        zustand.auswahl_x2 = e.x2;
        zustand.auswahl_y2 = e.y2;
        ablesungen_zeigen();
    }
    zustand.leinwand->neu_zeichnen_anfordern();
}

void proportion_gewaehlt() {
    // the mixed state of "Querformat" counts as ticked
    zustand.verhaeltnis =
        verhaeltnis_aus_text(zustand.box_proportion->currentText(), zustand.knopf_querformat->zustand() != 0);
}

void querformat_umgeschaltet() {
    // Swaps width and height, 0.5625 to about 1.778; the 0 of a free shape must stay 0.
    if (zustand.verhaeltnis != 0.0f) zustand.verhaeltnis = 1.0f / zustand.verhaeltnis;
}
