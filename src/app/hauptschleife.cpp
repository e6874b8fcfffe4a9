/*
 * Takes events one at a time and hands each to the code for its kind. Gadget events are told apart
 * by comparing the source pointer with the controls held in zustand, so the main window must be
 * built before the loop starts. The loop has no exit of its own: the program ends through
 * programm_beenden.
 */
#include "app/hauptschleife.h"

#include "app/beenden.h"
#include "export/speichern.h"
#include "platform/ereignisse.h"
#include "platform/fenster.h"
#include "platform/gadgets.h"
#include "texte.h"
#include "workspace/auswahl.h"
#include "workspace/einlesen.h"
#include "workspace/leinwand_zeichnen.h"
#include "zustand.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

int feld_zahl(const QLineEdit* feld) {
    return text_zu_int(feld->text());
}

// A source that matches no branch does nothing, so a newly connected control needs its own branch
// here.
void gadget_aktion(const QObject* quelle) {
    if (quelle == zustand.knopf_auswahl_speichern) {
        // The rectangle is read back from the text of the four readouts at the moment of the
        // click.
        speichern(feld_zahl(zustand.feld_x), feld_zahl(zustand.feld_y), feld_zahl(zustand.feld_breite),
                  feld_zahl(zustand.feld_hoehe), 1);
    } else if (quelle == zustand.knopf_bild_speichern) {
        // The last argument tells the two saves apart: 0 for the whole photo, 1 for the selection.
        speichern(0, 0, zustand.foto.breite, zustand.foto.hoehe, 0);
    } else if (quelle == zustand.knopf_beenden) {
        programm_beenden();
    } else if (quelle == zustand.box_proportion) {
        proportion_gewaehlt();
    } else if (quelle == zustand.knopf_querformat) {
        querformat_umgeschaltet();
    }
}

} // namespace

void ereignis_verarbeiten(const Ereignis& ereignis) {
    switch (ereignis.art) {
    case EreignisArt::GadgetPaint:
        leinwand_zeichnen();
        break;
    case EreignisArt::MausRunter:
        if (ereignis.daten == 1) maus_gedrueckt();
        break;
    case EreignisArt::MausBewegt:
        maus_bewegt(ereignis.x, ereignis.y);
        break;
    case EreignisArt::MausHoch:
        if (ereignis.daten == 1) maus_losgelassen();
        break;
    case EreignisArt::GadgetAktion:
        gadget_aktion(ereignis.quelle);
        break;
    case EreignisArt::FensterSchliessen:
        // only the main window's own close box ends the program; a dialog's late close request is no
        // request to close the main window
        if (ereignis.quelle == zustand.hauptfenster) programm_beenden();
        break;
    case EreignisArt::FensterAnnahme:
        if (ereignis.quelle == zustand.hauptfenster) bild_einfuegen(ereignis.text);
        break;
    case EreignisArt::MenueAktion:
        zustand.menue->Ereignis(ereignis.daten, ereignis.quelle);
        break;
    case EreignisArt::Andere:
        break;
    }
}

void hauptschleife() {
    for (;;)
        ereignis_verarbeiten(ereignis_warten());
}
