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

// The gadgets that the dialog's loop acts on.
struct KlaerenDialog {
    DialogFenster* fenster = nullptr;
    QLineEdit* feld_name = nullptr;
    QPushButton* knopf_ersetzen = nullptr;
    QPushButton* knopf_anderer_name = nullptr;
    QPushButton* knopf_abbrechen = nullptr;
};

// A label in the bold font of the main window.
QLabel* fetter_label(QWidget* panel, const QString& name, const QString& text, int links, int oben,
                     int breite, int hoehe) {
    QLabel* label = dialog_label(panel, name, text, links, oben, breite, hoehe);
    if (zustand.fett_schrift) label->setFont(*zustand.fett_schrift);
    return label;
}

// A preview panel scaled by its width.
void vorschau_anlegen(QWidget* panel, const QString& name, const QString& zugang, int links, Groesse groesse,
                      const Pixmap& bild) {
    auto* vorschau = new Vorschau(VorschauMass::NachBreite, panel);
    vorschau->setObjectName(name);
    vorschau->setAccessibleName(zugang);
    vorschau->setGeometry(links, 80, groesse.breite, groesse.hoehe);
    vorschau->bild_setzen(bild);
}

// The left column: the existing file with its size, name and the button that replaces it.
void spalte_alt_anlegen(KlaerenDialog& d, QWidget* panel, const KlaerenMasse& m, const QString& zielname,
                        const Pixmap& alt_bild) {
    fetter_label(panel, QStringLiteral("label_vorhanden"), QStringLiteral("Vorhandenes Bild"), 10, 5, 180,
                 30);
    dialog_label(panel, QStringLiteral("label_alt_groesse"), groesse_text(alt_bild.breite, alt_bild.hoehe),
                 190, 10, 90, 25);
    d.knopf_ersetzen = dialog_knopf(panel, QStringLiteral("knopf_ersetzen"), QStringLiteral("Ersetzen"),
                                    m.spalte_links - 130, 8, 120, 30);
    dialog_label(panel, QStringLiteral("label_name"), QStringLiteral("Name:"), 10, 45, 40, 25);
    QLabel* name =
        fetter_label(panel, QStringLiteral("label_zielname"), ohne_endung(zielname), 60, 40, 600, 30);
    label_farbe_setzen(name, QColor(255, 0, 0));
    vorschau_anlegen(panel, QStringLiteral("vorschau_alt"), QStringLiteral("Vorhandenes Bild"), 10,
                     m.vorschau_alt, alt_bild);
}

// The right column: the new picture with its size.
void spalte_neu_anlegen(QWidget* panel, const KlaerenMasse& m, const Pixmap& bild, int neue_breite,
                        int neue_hoehe) {
    fetter_label(panel, QStringLiteral("label_neu"), QStringLiteral("Neues Bild"), m.spalte_links + 20, 5,
                 180, 30);
    dialog_label(panel, QStringLiteral("label_neu_groesse"), groesse_text(neue_breite, neue_hoehe),
                 m.spalte_links + 210, 10, 90, 25);
    vorschau_anlegen(panel, QStringLiteral("vorschau_neu"), QStringLiteral("Neues Bild"), m.spalte_links + 20,
                     m.vorschau_neu, bild);
}

// The name field and the two buttons along the bottom.
void fuss_anlegen(KlaerenDialog& d, QWidget* panel, const QString& zielname) {
    const int w = panel->width();
    const int h = panel->height();
    d.feld_name = new QLineEdit(ohne_endung(zielname), panel);
    d.feld_name->setObjectName(QStringLiteral("feld_name"));
    d.feld_name->setAccessibleName(QStringLiteral("Neuer Name"));
    d.feld_name->setGeometry(10, h - 45, 200, 30);
    als_gadget_verbinden(d.feld_name);
    d.knopf_anderer_name = dialog_knopf(panel, QStringLiteral("knopf_anderer_name"),
                                        QStringLiteral("Anderen Namen verwenden"), 220, h - 45, 240, 30);
    d.knopf_anderer_name->setDefault(true);
    d.knopf_anderer_name->setEnabled(false);
    d.knopf_abbrechen = dialog_knopf(panel, QStringLiteral("knopf_abbrechen"), QStringLiteral("Abbrechen"),
                                     w - 135, h - 45, 120, 30);
    d.fenster->abbrechen_knopf_setzen(d.knopf_abbrechen);
    am_unteren_rand_halten({d.feld_name, d.knopf_anderer_name});
    an_der_unteren_rechten_ecke_halten(d.knopf_abbrechen);
}

// The columns, the previews and the title for the client area the dialog has now: the window manager may give
// it less room than it asked for.
void spalten_anordnen(DialogFenster* fenster, QWidget* panel, Groesse alt, Groesse neu) {
    const auto groesse = [](QSize s) { return Groesse{s.width(), s.height()}; };
    const Groesse schirm = klaeren_schirm(
        {bildschirm_breite(), bildschirm_hoehe()}, groesse(fenster->aussen_rahmen().aussen().size()),
        groesse(fenster->aussen_rahmen().angefordert()), groesse(panel->size()));
    const KlaerenMasse m =
        klaeren_masse(alt.breite, alt.hoehe, neu.breite, neu.hoehe, schirm.breite, schirm.hoehe);
    const auto setzen = [panel](const char* name, int links, int oben) {
        if (auto* gadget = panel->findChild<QWidget*>(QLatin1String(name))) gadget->move(links, oben);
    };
    setzen("knopf_ersetzen", m.spalte_links - 130, 8);
    setzen("label_neu", m.spalte_links + 20, 5);
    setzen("label_neu_groesse", m.spalte_links + 210, 10);
    if (auto* vorschau = panel->findChild<Vorschau*>(QStringLiteral("vorschau_alt")))
        vorschau->setGeometry(10, 80, m.vorschau_alt.breite, m.vorschau_alt.hoehe);
    if (auto* vorschau = panel->findChild<Vorschau*>(QStringLiteral("vorschau_neu")))
        vorschau->setGeometry(m.spalte_links + 20, 80, m.vorschau_neu.breite, m.vorschau_neu.hoehe);
    fenster->setWindowTitle(klaeren_titel(m));
}

KlaerenDialog dialog_bauen(const QString& zielname, const Pixmap& alt_bild, const Pixmap& bild,
                           int neue_breite, int neue_hoehe) {
    const KlaerenMasse m = klaeren_masse(alt_bild.breite, alt_bild.hoehe, neue_breite, neue_hoehe,
                                         bildschirm_breite(), bildschirm_hoehe());
    KlaerenDialog d;
    d.fenster = dialog_fenster_anlegen(QStringLiteral("namen_klaeren"), klaeren_titel(m), m.fenster);
    QWidget* panel = dialog_panel_anlegen(d.fenster);
    spalte_alt_anlegen(d, panel, m, zielname, alt_bild);
    spalte_neu_anlegen(panel, m, bild, neue_breite, neue_hoehe);
    fuss_anlegen(d, panel, zielname);
    if (m.nach_oben) nach_oben_schieben(d.fenster);
    d.fenster->bei_neuer_groesse(
        [fenster = d.fenster, panel, alt = Groesse{alt_bild.breite, alt_bild.hoehe},
         neu = Groesse{neue_breite, neue_hoehe}] { spalten_anordnen(fenster, panel, alt, neu); });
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
    if (jpeg_lesen(zielname, alt_bild, einlese_grenze()) != LeseErgebnis::Gelesen) alt_bild = Pixmap{};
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
