/*
 * Holds the one application state, shows message boxes captioned from it, and resets it.
 */
#include "zustand.h"

#include "platform/bildschrift.h"
#include "platform/dialoge.h"

#include "platform/fenster.h"

#include <QFont>

Zustand zustand;

TFarbe TFarbe::Create(int rot, int gruen, int blau) const {
    TFarbe farbe;
    farbe.rot_anteil = rot;
    farbe.gruen_anteil = gruen;
    farbe.blau_anteil = blau;
    return farbe;
}

void meldung(const QString& text, bool ernst) {
    system_dialoge().nachricht(zustand.anwendungstitel, text, ernst);
}

void zustand_zuruecksetzen() {
    // Must precede the assignment, which nulls this raw pointer without freeing the window.
    delete zustand.hauptfenster;
    zustand = Zustand{};
}
