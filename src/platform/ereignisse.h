#pragma once
// The program's one event queue: Qt signals and event overrides push records, the main loop
// and the dialog loops take them one at a time with ereignis_warten().

#include <QString>

class QObject;
class QAbstractButton;
class QComboBox;
class QLineEdit;
class QAction;

enum class EreignisArt {
    GadgetPaint,
    MausRunter,
    MausBewegt,
    MausHoch,
    GadgetAktion,
    FensterSchliessen,
    FensterAnnahme,
    MenueAktion,
    Andere,
};

struct Ereignis {
    EreignisArt art = EreignisArt::Andere;
    // the control, window or menu item that raised it
    QObject* quelle = nullptr;
    // mouse button (1 left, 2 right, 3 middle) or menu tag
    int daten = 0;
    int x = 0;
    int y = 0;
    // path of a dropped file
    QString text;
};

// Appends a record at the end of the queue.
void ereignis_einreihen(const Ereignis& ereignis);

// Takes the oldest record; while the queue is empty, lets Qt process window-system events (calling
// nahtstellen.warte_beobachter on every pass).
Ereignis ereignis_warten();

// Takes the oldest record if there is one, without waiting.
bool ereignis_holen(Ereignis& ereignis);

// Whether a record of this kind and source is waiting.
bool ereignis_wartet(EreignisArt art, const QObject* quelle);

// Number of records waiting.
int ereignisse_wartend();

// Drops every waiting record.
void ereignisse_verwerfen();

// Drops the waiting records raised by fenster or any of its children: once the window is gone, its
// records would name a freed object, which a window made later at the same address could be taken for.
void ereignisse_verwerfen_von(const QObject* fenster);

// Wiring: each pushes a gadget action with the control as source; for a check box after it toggled.
void als_gadget_verbinden(QAbstractButton* knopf);
// Only edits by the user raise an action, never a text set by the program.
void als_gadget_verbinden(QLineEdit* feld);
// Only a pick that differs from the current entry raises an action.
void als_gadget_verbinden(QComboBox* box);
// A menu item raises a menu action carrying its tag.
void als_menue_verbinden(QAction* eintrag, int tag);
