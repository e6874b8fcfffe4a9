#include "app/hauptfenster.h"

#include "app/anordnung.h"

#include "platform/bildschrift.h"
#include "platform/ereignisse.h"
#include "platform/fenster.h"
#include "platform/gadgets.h"
#include "platform/leinwand.h"
#include "workspace/einpassen.h"
#include "workspace/leinwand_zeichnen.h"
#include "zustand.h"

#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <array>
#include <cstddef>

const char* const proportionen[10] = {"Frei", "2.5:1",   "2:1", "16:9", "1.618:1",
                                      "3:2",  "1.414:1", "4:3", "5:4",  "1:1"};

namespace {

// The tool row's controls and the status line, in the order of Werkzeug: placed by anordnen.
std::array<QWidget*, werkzeug_anzahl> werkzeuge{};

void merken(Werkzeug w, QWidget* gadget) {
    werkzeuge[static_cast<std::size_t>(w)] = gadget;
}

QLabel* beschriftung(Werkzeug w, const char* text) {
    auto* label = new QLabel(QString::fromUtf8(text), zustand.hauptpanel);
    // "&" is an ordinary character here
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    merken(w, label);
    return label;
}

QLineEdit* feld(Werkzeug w, const char* name, QLabel* label, QLineEdit* f) {
    f->setObjectName(QString::fromLatin1(name));
    if (label) label->setBuddy(f);
    als_gadget_verbinden(f);
    merken(w, f);
    return f;
}

QLineEdit* eingabefeld(Werkzeug w, const char* name, QLabel* label) {
    return feld(w, name, label, new QLineEdit(zustand.hauptpanel));
}

QLineEdit* ablesefeld(Werkzeug w, const char* name, QLabel* label) {
    return feld(w, name, label, new AbleseFeld(zustand.hauptpanel));
}

// A button of the button row; its place comes with the canvas's.
QPushButton* knopf(const char* name, const char* text) {
    auto* k = new QPushButton(QString::fromUtf8(text), zustand.hauptpanel);
    k->setObjectName(QString::fromLatin1(name));
    k->setAutoDefault(false);
    als_gadget_verbinden(k);
    return k;
}

void fenster_anlegen() {
    auto* fenster = new HauptFenster();
    fenster->setObjectName(QStringLiteral("hauptfenster"));
    fenster->setWindowTitle(zustand.titel);
    fenster->setMenuBar(new QMenuBar(fenster));
    // the outer frame, title bar and borders included, covers the work area (the screen where no panel
    // takes a part of it); a window manager's frame is taken off the client area
    fenster->aussen_rahmen().setzen(arbeitsbereich(), QMargins());
    zustand.hauptfenster = fenster;
}

// Whoever changed the panel's size (the main window's layout below the menu bar, the frame, a tiling layout,
// a compositor, the user): the canvas and the button row are laid out for it, and a photo on the canvas is
// fitted to the canvas's new size.
void anordnen(QSize panel) {
    const HauptAnordnung a = hauptfenster_anordnung(panel.width(), panel.height());
    for (std::size_t i = 0; i < werkzeug_anzahl; ++i)
        werkzeuge[i]->setGeometry(a.werkzeuge[i]);
    zustand.leinwand->setGeometry(a.leinwand);
    zustand.knopf_bild_speichern->setGeometry(a.bild_speichern);
    zustand.knopf_auswahl_speichern->setGeometry(a.auswahl_speichern);
    zustand.knopf_beenden->setGeometry(a.beenden);
    bild_neu_einpassen();
}

// The central widget: the main window keeps it below its menu bar, filling the rest of the client area.
GroessenPanel* panel_anlegen() {
    auto* panel = new GroessenPanel(zustand.hauptfenster);
    panel->setObjectName(QStringLiteral("hauptpanel"));
    zustand.hauptfenster->setCentralWidget(panel);
    zustand.hauptpanel = panel;
    return panel;
}

void werkzeugzeile_anlegen() {
    QLabel* breite = beschriftung(Werkzeug::max_breite_text, "Max-Breite:");
    zustand.feld_max_breite = eingabefeld(Werkzeug::feld_max_breite, "feld_max_breite", breite);
    zustand.feld_max_breite->setText(QString::number(zustand.max_breite));
    beschriftung(Werkzeug::pixel_breite, "Pixel");
    QLabel* hoehe = beschriftung(Werkzeug::max_hoehe_text, "Max-Höhe:");
    zustand.feld_max_hoehe = eingabefeld(Werkzeug::feld_max_hoehe, "feld_max_hoehe", hoehe);
    zustand.feld_max_hoehe->setText(QString::number(zustand.max_hoehe));
    beschriftung(Werkzeug::pixel_hoehe, "Pixel");
    zustand.feld_x = ablesefeld(Werkzeug::feld_x, "feld_x", beschriftung(Werkzeug::x_text, "x:"));
    zustand.feld_y = ablesefeld(Werkzeug::feld_y, "feld_y", beschriftung(Werkzeug::y_text, "y:"));
    zustand.feld_breite =
        ablesefeld(Werkzeug::feld_breite, "feld_breite", beschriftung(Werkzeug::breite_text, "Breite:"));
    zustand.feld_hoehe =
        ablesefeld(Werkzeug::feld_hoehe, "feld_hoehe", beschriftung(Werkzeug::hoehe_text, "Höhe:"));
    QLabel* proportion = beschriftung(Werkzeug::proportion_text, "Proportionen:");

    auto* box = new QComboBox(zustand.hauptpanel);
    box->setObjectName(QStringLiteral("box_proportion"));
    box->setEditable(false);
    for (const char* eintrag : proportionen)
        box->addItem(QString::fromLatin1(eintrag));
    // only an exactly equal entry is pre-selected; otherwise the box shows nothing
    box->setCurrentIndex(box->findText(zustand.proportion, Qt::MatchExactly | Qt::MatchCaseSensitive));
    proportion->setBuddy(box);
    als_gadget_verbinden(box);
    merken(Werkzeug::box_proportion, box);
    zustand.box_proportion = box;

    zustand.feld_verhaeltnis = eingabefeld(Werkzeug::feld_verhaeltnis, "feld_verhaeltnis", nullptr);
    zustand.feld_verhaeltnis->setAccessibleName(QStringLiteral("Verhältnis"));

    auto* quer = new DreiZustandsBox(QStringLiteral("Querformat"), zustand.hauptpanel);
    quer->setObjectName(QStringLiteral("knopf_querformat"));
    quer->zustand_setzen(zustand.quer);
    als_gadget_verbinden(quer);
    merken(Werkzeug::knopf_querformat, quer);
    zustand.knopf_querformat = quer;
}

void knopfzeile_anlegen() {
    zustand.knopf_bild_speichern = knopf("knopf_bild_speichern", "Komplettes Bild speichern ...");
    zustand.knopf_bild_speichern->setEnabled(false);
    zustand.knopf_auswahl_speichern = knopf("knopf_auswahl_speichern", "Auswahl speichern ...");
    zustand.knopf_auswahl_speichern->setEnabled(false);
    zustand.knopf_beenden = knopf("knopf_beenden", "Programm beenden");
}

} // namespace

void hauptfenster_aufbauen() {
    fenster_anlegen();
    GroessenPanel* panel = panel_anlegen();

    auto* leinwand = new Leinwand(zustand.hauptpanel);
    leinwand->setObjectName(QStringLiteral("leinwand"));
    leinwand->setAccessibleName(QStringLiteral("Leinwand"));
    zustand.leinwand = leinwand;

    QFont fett = QApplication::font("QMessageBox");
    fett.setPointSize(12);
    fett.setBold(true);
    zustand.fett_schrift = std::make_unique<QFont>(fett);

    werkzeugzeile_anlegen();
    knopfzeile_anlegen();

    auto* status = new QLabel(zustand.hauptpanel);
    status->setObjectName(QStringLiteral("statuszeile"));
    status->setTextFormat(Qt::PlainText);
    status->setAccessibleDescription(QStringLiteral("Statuszeile"));
    merken(Werkzeug::statuszeile, status);
    zustand.statuszeile = status;
    panel->bei_neuer_groesse(anordnen);

    zustand.leinwand_schrift = BildSchrift::laden(bildschrift_datei(), 32);
}

void hauptfenster_zeigen() {
    HauptFenster* fenster = zustand.hauptfenster;
    // the main window's layout puts the menu bar and the panel below it, and sets the window's minimum size:
    // now, so that no size constraint changes between the compositor's first configure and the first frame
    fenster->layout()->activate();
    // a hidden panel gets its resize event only when shown: the controls have their places before that
    anordnen(zustand.hauptpanel->size());
    // the canvas drawn before the first show, so that no second frame follows it: on Wayland the
    // compositor's first size may come while that frame is painted, and Qt 6.4 then shows it, of the old
    // size, after acknowledging the new one (a jump)
    leinwand_zeichnen();
    fenster->zeigen();
}
