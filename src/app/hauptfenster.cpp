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

const char* const proportionen[10] = {"Frei", "2.5:1",   "2:1", "16:9", "1.618:1",
                                      "3:2",  "1.414:1", "4:3", "5:4",  "1:1"};

namespace {

constexpr int zeile_oben = 5;
constexpr int zeile_hoehe = 25;

QLabel* beschriftung(const char* text, int links, int breite) {
    auto* label = new QLabel(QString::fromUtf8(text), zustand.hauptpanel);
    // "&" is an ordinary character here
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setGeometry(links, zeile_oben, breite, zeile_hoehe);
    return label;
}

QLineEdit* feld(const char* name, QLabel* label, int links, bool aktiv) {
    auto* f = new QLineEdit(zustand.hauptpanel);
    f->setObjectName(QString::fromLatin1(name));
    f->setGeometry(links, zeile_oben, 45, zeile_hoehe);
    f->setEnabled(aktiv);
    if (label) label->setBuddy(f);
    als_gadget_verbinden(f);
    return f;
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
    QLabel* breite = beschriftung("Max-Breite:", 10, 80);
    zustand.feld_max_breite = feld("feld_max_breite", breite, 95, true);
    zustand.feld_max_breite->setText(QString::number(zustand.max_breite));
    beschriftung("Pixel", 145, 30);
    QLabel* hoehe = beschriftung("Max-Höhe:", 190, 80);
    zustand.feld_max_hoehe = feld("feld_max_hoehe", hoehe, 275, true);
    zustand.feld_max_hoehe->setText(QString::number(zustand.max_hoehe));
    beschriftung("Pixel", 325, 30);
    zustand.feld_x = feld("feld_x", beschriftung("x:", 390, 15), 410, false);
    zustand.feld_y = feld("feld_y", beschriftung("y:", 465, 15), 485, false);
    zustand.feld_breite = feld("feld_breite", beschriftung("Breite:", 540, 45), 590, false);
    zustand.feld_hoehe = feld("feld_hoehe", beschriftung("Höhe:", 645, 45), 695, false);
    QLabel* proportion = beschriftung("Proportionen:", 760, 100);

    auto* box = new QComboBox(zustand.hauptpanel);
    box->setObjectName(QStringLiteral("box_proportion"));
    box->setEditable(false);
    box->setGeometry(865, zeile_oben, 80, zeile_hoehe);
    for (const char* eintrag : proportionen)
        box->addItem(QString::fromLatin1(eintrag));
    // only an exactly equal entry is pre-selected; otherwise the box shows nothing
    box->setCurrentIndex(box->findText(zustand.proportion, Qt::MatchExactly | Qt::MatchCaseSensitive));
    proportion->setBuddy(box);
    als_gadget_verbinden(box);
    zustand.box_proportion = box;

    zustand.feld_verhaeltnis = feld("feld_verhaeltnis", nullptr, 950, true);
    zustand.feld_verhaeltnis->setAccessibleName(QStringLiteral("Verhältnis"));

    auto* quer = new DreiZustandsBox(QStringLiteral("Querformat"), zustand.hauptpanel);
    quer->setObjectName(QStringLiteral("knopf_querformat"));
    quer->setGeometry(1010, zeile_oben, 100, zeile_hoehe);
    quer->zustand_setzen(zustand.quer);
    als_gadget_verbinden(quer);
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
    panel->bei_neuer_groesse(anordnen);

    auto* status = new QLabel(zustand.hauptpanel);
    status->setObjectName(QStringLiteral("statuszeile"));
    status->setTextFormat(Qt::PlainText);
    status->setAccessibleDescription(QStringLiteral("Statuszeile"));
    status->setGeometry(1200, zeile_oben, 300, zeile_hoehe);
    zustand.statuszeile = status;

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
