/*
 * Repaints the whole canvas from zustand: the surface is cleared to white, gets either the display
 * copy with the selection frame or the prompt text, and is then presented.
 */
#include "workspace/leinwand_zeichnen.h"

#include "platform/leinwand.h"
#include "platform/spur_protokoll.h"
#include "platform/zeichnen.h"
#include "workspace/einpassen.h"
#include "zustand.h"

namespace {

constexpr unsigned weiss = 0xffffffu;
constexpr unsigned schwarz = 0x000000u;

unsigned farbwert(const TFarbe& farbe) {
    // Packs the parts as 0xRRGGBB, keeping the low 8 bits of each: 255, 128, 0 gives 0xff8000.
    return (static_cast<unsigned>(farbe.rot_anteil & 0xff) << 16) |
           (static_cast<unsigned>(farbe.gruen_anteil & 0xff) << 8) |
           static_cast<unsigned>(farbe.blau_anteil & 0xff);
}

} // namespace

void leinwand_zeichnen() {
    Leinwand* leinwand = zustand.leinwand;
    if (!leinwand) return;
    QImage& flaeche = leinwand->flaeche();
    // the window went to a screen of another ratio: the copy is made again for it, once, before it is copied
    if (kopie_veraltet()) bild_neu_einpassen();
    flaeche_leeren(flaeche, weiss);
    if (zustand.bild_geladen != 0) {
        bild_zeichnen(flaeche, zustand.anzeige_bild, 0, 0);
        if (zustand.auswahl_aktiv != 0) {
            const unsigned rahmen = farbwert(zustand.rahmenfarbe);
            const int x1 = zustand.auswahl_x1, y1 = zustand.auswahl_y1;
            const int x2 = zustand.auswahl_x2, y2 = zustand.auswahl_y2;
            // The frame is drawn after the picture, which would otherwise cover it, and onto the
            // surface, so the display copy keeps no trace of an old selection.
            linie_zeichnen(flaeche, x1, y1, x2, y1, rahmen);
            linie_zeichnen(flaeche, x2, y1, x2, y2, rahmen);
            linie_zeichnen(flaeche, x2, y2, x1, y2, rahmen);
            linie_zeichnen(flaeche, x1, y2, x1, y1, rahmen);
        }
    } else {
        text_zeichnen(flaeche, zustand.leinwand_schrift.get(), zustand.leinwand_text, 50, 50, schwarz);
    }
    // Set once drawing is done but before presenting, so the mark does not include the time
    // praesentieren takes.
    offene_spur_markieren("leinwand gemalt");
    leinwand->praesentieren();
}
