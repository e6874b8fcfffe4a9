#include "export/namen_klaeren.h"

#include "export/dialog_bau.h"
#include "export/dialog_geometrie.h"
#include "platform/dialoge.h"
#include "platform/ereignisse.h"
#include "platform/fenster.h"
#include "platform/system.h"
#include "platform/vorschau.h"
#include "workspace/jpeg_lesen.h"

#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The dialog's gadgets.
struct KlaerenDialog {
    DialogFenster* fenster = nullptr;
    QLabel* vorhanden = nullptr;
    QLabel* alt_groesse = nullptr;
    QPushButton* knopf_ersetzen = nullptr;
    QLabel* name = nullptr;
    QLabel* zielname = nullptr;
    Vorschau* vorschau_alt = nullptr;
    QLabel* neu = nullptr;
    QLabel* neu_groesse = nullptr;
    Vorschau* vorschau_neu = nullptr;
    QLineEdit* feld_name = nullptr;
    QPushButton* knopf_anderer_name = nullptr;
    QPushButton* knopf_abbrechen = nullptr;
};

// A label in the bold font of the main window.
QLabel* fetter_label(QWidget* panel, const QString& name, const QString& text) {
    QLabel* label = dialog_label(panel, name, text);
    if (zustand.fett_schrift) label->setFont(*zustand.fett_schrift);
    return label;
}

// A preview panel scaled by its width.
Vorschau* vorschau_anlegen(QWidget* panel, const QString& name, const QString& zugang) {
    auto* vorschau = new Vorschau(VorschauMass::NachBreite, panel);
    vorschau->setObjectName(name);
    vorschau->setAccessibleName(zugang);
    return vorschau;
}

// The left column: the existing file with its size, name and the button that replaces it.
void spalte_alt_anlegen(KlaerenDialog& d, QWidget* panel, const QString& zielname, Groesse alt) {
    d.vorhanden = fetter_label(panel, QStringLiteral("label_vorhanden"), QStringLiteral("Vorhandenes Bild"));
    d.alt_groesse =
        dialog_label(panel, QStringLiteral("label_alt_groesse"), groesse_text(alt.breite, alt.hoehe));
    d.knopf_ersetzen = dialog_knopf(panel, QStringLiteral("knopf_ersetzen"), QStringLiteral("Ersetzen"));
    d.name = dialog_label(panel, QStringLiteral("label_name"), QStringLiteral("Name:"));
    d.zielname = fetter_label(panel, QStringLiteral("label_zielname"), ohne_endung(zielname));
    label_farbe_setzen(d.zielname, QColor(255, 0, 0));
    d.vorschau_alt =
        vorschau_anlegen(panel, QStringLiteral("vorschau_alt"), QStringLiteral("Vorhandenes Bild"));
}

// The right column: the new picture with its size.
void spalte_neu_anlegen(KlaerenDialog& d, QWidget* panel, Groesse neu) {
    d.neu = fetter_label(panel, QStringLiteral("label_neu"), QStringLiteral("Neues Bild"));
    d.neu_groesse =
        dialog_label(panel, QStringLiteral("label_neu_groesse"), groesse_text(neu.breite, neu.hoehe));
    d.vorschau_neu = vorschau_anlegen(panel, QStringLiteral("vorschau_neu"), QStringLiteral("Neues Bild"));
}

// The name field and the two buttons along the bottom.
void fuss_anlegen(KlaerenDialog& d, QWidget* panel, const QString& zielname) {
    d.feld_name = new QLineEdit(ohne_endung(zielname), panel);
    d.feld_name->setObjectName(QStringLiteral("feld_name"));
    d.feld_name->setAccessibleName(QStringLiteral("Neuer Name"));
    als_gadget_verbinden(d.feld_name);
    d.knopf_anderer_name =
        dialog_knopf(panel, QStringLiteral("knopf_anderer_name"), QStringLiteral("Anderen Namen verwenden"));
    d.knopf_anderer_name->setDefault(true);
    d.knopf_anderer_name->setEnabled(false);
    d.knopf_abbrechen = dialog_knopf(panel, QStringLiteral("knopf_abbrechen"), QStringLiteral("Abbrechen"));
    d.fenster->abbrechen_knopf_setzen(d.knopf_abbrechen);
}

// Every gadget and the title for the client area the dialog has: the window manager may give it less room
// than it asked for.
void anordnen(const KlaerenDialog& d, Groesse alt, Groesse neu, Groesse schirm, Groesse client) {
    const KlaerenAnordnung a =
        klaeren_anordnung(alt.breite, alt.hoehe, neu.breite, neu.hoehe, schirm, client);
    d.vorhanden->setGeometry(a.vorhanden);
    d.alt_groesse->setGeometry(a.alt_groesse);
    d.knopf_ersetzen->setGeometry(a.ersetzen);
    d.name->setGeometry(a.name);
    d.zielname->setGeometry(a.zielname);
    d.vorschau_alt->setGeometry(a.vorschau_alt);
    d.neu->setGeometry(a.neu);
    d.neu_groesse->setGeometry(a.neu_groesse);
    d.vorschau_neu->setGeometry(a.vorschau_neu);
    d.feld_name->setGeometry(a.feld_name);
    d.knopf_anderer_name->setGeometry(a.anderer_name);
    d.knopf_abbrechen->setGeometry(a.abbrechen);
    d.fenster->setWindowTitle(klaeren_titel(a.masse));
}

KlaerenDialog dialog_bauen(const QString& zielname, const Pixmap& alt_bild, const Pixmap& bild,
                           int neue_breite, int neue_hoehe) {
    const Groesse alt{alt_bild.breite, alt_bild.hoehe};
    const Groesse neu{neue_breite, neue_hoehe};
    const Groesse schirm{bildschirm_breite(), bildschirm_hoehe()};
    const KlaerenMasse m =
        klaeren_masse(alt.breite, alt.hoehe, neu.breite, neu.hoehe, schirm.breite, schirm.hoehe);
    KlaerenDialog d;
    // a picture reduced vertically in the client area the window gets: it goes to the top edge of the screen
    d.fenster = dialog_fenster_anlegen(
        QStringLiteral("namen_klaeren"), klaeren_titel(m), m.fenster, [alt, neu, schirm](Groesse client) {
            return klaeren_anordnung(alt.breite, alt.hoehe, neu.breite, neu.hoehe, schirm, client)
                .masse.nach_oben;
        });
    QWidget* panel = dialog_panel_anlegen(d.fenster);
    spalte_alt_anlegen(d, panel, zielname, alt);
    spalte_neu_anlegen(d, panel, neu);
    fuss_anlegen(d, panel, zielname);
    nach_der_groesse_anordnen(
        d.fenster, panel, [d, alt, neu, schirm](Groesse client) { anordnen(d, alt, neu, schirm, client); });
    // after the layout: each picture is scaled once for its preview's size
    d.vorschau_alt->bild_setzen(alt_bild);
    d.vorschau_neu->bild_setzen(bild);
    return d;
}

// Runs the dialog's loop until one of its ways out is taken.
TAntwort dialog_laufen(const KlaerenDialog& d, const QString& zielname) {
    for (;;) {
        const Ereignis e = ereignis_warten();
        if (e.art == EreignisArt::FensterSchliessen) return {};
        if (e.art != EreignisArt::GadgetAktion) continue;
        if (e.quelle == d.feld_name)
            d.knopf_anderer_name->setEnabled(anderer_name_moeglich(d.feld_name->text(), zielname));
        else if (e.quelle == d.knopf_ersetzen)
            return {ohne_endung(zielname), 1};
        else if (e.quelle == d.knopf_anderer_name)
            return {d.feld_name->text(), 0};
        else if (e.quelle == d.knopf_abbrechen)
            return {};
    }
}

} // namespace

TAntwort namen_klaeren(const QString& zielname, const Pixmap& bild, int neue_breite, int neue_hoehe) {
    Pixmap alt_bild;
    // no picture and the size 0 x 0 when the file can't be decoded or would not fit the memory bound
    if (jpeg_lesen(lokaler_pfad(zielname), alt_bild, einlese_grenze()) != LeseErgebnis::Gelesen)
        alt_bild = Pixmap{};
    // the keyboard goes back to where it was, whatever was clicked meanwhile
    const FokusZurueck fokus;
    const KlaerenDialog d = dialog_bauen(zielname, alt_bild, bild, neue_breite, neue_hoehe);
    dialog_zeigen(d.fenster);
    // the name field, not "Ersetzen", takes the first key: a stray blank must not replace the old picture
    d.feld_name->setFocus();
    d.feld_name->selectAll();
    const TAntwort antwort = dialog_laufen(d, zielname);
    d.fenster->entsorgen();
    return antwort;
}
