/*
 * Remakes the display copy of the loaded photo after the canvas changed its size or device pixel
 * ratio, and moves the selection along. bild_neu_einpassen asks anzeige_masse for the new
 * measures, compares them with those kept in the global zustand and scales the photo only if they
 * or the ratio differ. zustand is written only after the last point of giving up, so picture,
 * scale and selection stay matched.
 */
#include "workspace/einpassen.h"

#include "platform/leinwand.h"
#include "platform/zeichnen.h"
#include "workspace/einlesen_kern.h"
#include "workspace/jpeg_lesen.h"
#include "workspace/skalieren.h"
#include "zustand.h"

#include <algorithm>

namespace {

// Adding 0.5 before the cut rounds halves up: 101 at ratio 0.5 gives 50.5 and so 51. grenze itself
// is allowed, so a corner may lie on the far edge.
int umrechnen(int wert, double verhaeltnis, int grenze) {
    return std::clamp(static_cast<int>(wert * verhaeltnis + 0.5), 0, grenze);
}

} // namespace

Ecken ecken_umrechnen(const Ecken& e, float alt, float neu, int breite, int hoehe) {
    const double v = static_cast<double>(alt) / static_cast<double>(neu);
    return {umrechnen(e.x1, v, breite), umrechnen(e.y1, v, hoehe), umrechnen(e.x2, v, breite),
            umrechnen(e.y2, v, hoehe)};
}

bool kopie_veraltet() {
    const Leinwand* leinwand = zustand.leinwand;
    if (zustand.bild_geladen == 0 || zustand.anzeige_bild.isNull() || !leinwand) return false;
    return zustand.anzeige_bild.devicePixelRatio() != leinwand->verhaeltnis();
}

void bild_neu_einpassen() {
    Leinwand* leinwand = zustand.leinwand;
    if (zustand.bild_geladen == 0 || zustand.foto.leer() || !leinwand) return;
    if (leinwand->width() <= 0 || leinwand->height() <= 0) return;
    const AnzeigeMasse m = anzeige_masse(zustand.foto.breite, zustand.foto.hoehe, leinwand->width(),
                                         leinwand->height(), leinwand->verhaeltnis());
    const bool gleicher_massstab = m.faktor == zustand.anzeige_faktor && m.breite == zustand.anzeige_breite &&
                                   m.hoehe == zustand.anzeige_hoehe;
    if (gleicher_massstab && !kopie_veraltet()) return;
    QImage kopie;
    // Measures of zero skip the scaling and leave kopie null; the state below is still brought up
    // to date.
    if (m.breite > 0 && m.hoehe > 0) {
        const auto bedarf = einlese_bedarf(0, 0, 0, m.geraete_breite, m.geraete_hoehe);
        if (!bedarf || *bedarf > einlese_grenze()) return;
        Rgb32Bild neu = bilinear_skalieren_anzeige(zustand.foto.sicht(), m.geraete_breite, m.geraete_hoehe);
        neu.verhaeltnis = m.verhaeltnis;
        kopie = als_qimage(neu);
        if (kopie.isNull()) return;
    }
    if (gleicher_massstab) {
        // only the screen's ratio changed: the same picture at another resolution, nothing logical moves
        zustand.anzeige_bild = std::move(kopie);
        leinwand->neu_zeichnen_anfordern();
        return;
    }
    // Must run before anzeige_faktor is overwritten below, as the old corners belong to the old
    // scale.
    const Ecken e =
        ecken_umrechnen({zustand.auswahl_x1, zustand.auswahl_y1, zustand.auswahl_x2, zustand.auswahl_y2},
                        zustand.anzeige_faktor, m.faktor, m.breite, m.hoehe);
    zustand.auswahl_x1 = e.x1;
    zustand.auswahl_y1 = e.y1;
    zustand.auswahl_x2 = e.x2;
    zustand.auswahl_y2 = e.y2;
    zustand.maus_x = std::min(zustand.maus_x, m.breite);
    zustand.maus_y = std::min(zustand.maus_y, m.hoehe);
    zustand.anzeige_faktor = m.faktor;
    zustand.anzeige_breite = m.breite;
    zustand.anzeige_hoehe = m.hoehe;
    zustand.anzeige_bild = std::move(kopie);
    leinwand->neu_zeichnen_anfordern();
}
