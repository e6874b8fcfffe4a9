#include "export/namen_erfragen.h"

#include "export/dialog_bau.h"
#include "export/dialog_geometrie.h"
#include "platform/dialoge.h"
#include "platform/ereignisse.h"
#include "platform/fenster.h"
#include "platform/system.h"
#include "platform/vorschau.h"
#include "zustand.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

namespace {

// The dialog's gadgets.
struct ErfragenDialog {
    DialogFenster* fenster = nullptr;
    QLabel* abmessung = nullptr;
    QLabel* verkleinert = nullptr;
    QLabel* skalierung = nullptr;
    Vorschau* vorschau = nullptr;
    QLabel* bildname = nullptr;
    QLineEdit* feld_name = nullptr;
    QPushButton* knopf_ok = nullptr;
    QPushButton* knopf_abbrechen = nullptr;
};

// The size and scale labels, the label "verkleinerte Vorschau" (empty while the preview is not reduced) and
// the preview.
void kopf_anlegen(ErfragenDialog& d, QWidget* panel, const Pixmap& bild, int ausschnitt,
                  float export_faktor) {
    d.abmessung = dialog_label(panel, QStringLiteral("label_abmessung"),
                               QStringLiteral("Abmessung: ") + groesse_text(bild.breite, bild.hoehe));
    const int prozent = skalierung_prozent(ausschnitt, export_faktor, zustand.anzeige_faktor);
    d.skalierung =
        dialog_label(panel, QStringLiteral("label_skalierung"),
                     QStringLiteral("Skalierung: ") + QString::number(prozent) + QStringLiteral(" %"));
    d.verkleinert = dialog_label(panel, QStringLiteral("label_verkleinert"), QString());
    d.vorschau = new Vorschau(VorschauMass::Einpassen, panel);
    d.vorschau->setObjectName(QStringLiteral("vorschau"));
    d.vorschau->setAccessibleName(QStringLiteral("Vorschau"));
}

// The name field with its label and the two buttons along the bottom.
void fuss_anlegen(ErfragenDialog& d, QWidget* panel, const QString& vorgabe, const QString& knopf_text,
                  int min_laenge) {
    d.bildname = dialog_label(panel, QStringLiteral("label_bildname"), QStringLiteral("Bildname:"));
    d.feld_name = new QLineEdit(vorgabe, panel);
    d.feld_name->setObjectName(QStringLiteral("feld_name"));
    d.bildname->setBuddy(d.feld_name);
    als_gadget_verbinden(d.feld_name);

    d.knopf_ok = dialog_knopf(panel, QStringLiteral("knopf_ok"), knopf_text);
    d.knopf_ok->setDefault(true);
    d.knopf_ok->setEnabled(bestaetigen_moeglich(vorgabe, min_laenge));
    d.knopf_abbrechen = dialog_knopf(panel, QStringLiteral("knopf_abbrechen"), QStringLiteral("Abbrechen"));
    d.fenster->abbrechen_knopf_setzen(d.knopf_abbrechen);
}

// Every gadget, the hint and the title for the client area the dialog has: the window manager may give it
// another than the one asked for.
void anordnen(const ErfragenDialog& d, Groesse bild, const QString& frage, Groesse client) {
    const ErfragenAnordnung a = erfragen_anordnung(bild.breite, bild.hoehe, client.breite, client.hoehe);
    d.abmessung->setGeometry(a.abmessung);
    d.verkleinert->setGeometry(a.verkleinert);
    d.skalierung->setGeometry(a.skalierung);
    d.vorschau->setGeometry(a.bild);
    d.bildname->setGeometry(a.bildname);
    d.feld_name->setGeometry(a.feld_name);
    d.knopf_ok->setGeometry(a.knopf_ok);
    d.knopf_abbrechen->setGeometry(a.knopf_abbrechen);
    d.verkleinert->setText(a.vorschau.verkleinert ? QStringLiteral("verkleinerte Vorschau") : QString());
    label_farbe_setzen(d.verkleinert, a.vorschau.verkleinert ? QColor(255, 0, 0) : QColor(0, 0, 0));
    d.fenster->setWindowTitle(erfragen_titel(frage, a.vorschau));
}

ErfragenDialog dialog_bauen(const Pixmap& bild, const QString& frage, int ausschnitt, float export_faktor,
                            const QString& vorgabe, const QString& knopf_text, int min_laenge) {
    ErfragenDialog d;
    const Groesse groesse{bild.breite, bild.hoehe};
    const Groesse aussen = erfragen_fenster(bild.breite, bild.hoehe, bildschirm_breite(), bildschirm_hoehe());
    // a preview limited by the height: the window goes to the top edge of the screen
    d.fenster =
        dialog_fenster_anlegen(QStringLiteral("namen_erfragen"), frage, aussen, [groesse](Groesse client) {
            return erfragen_vorschau(groesse.breite, groesse.hoehe, client.breite, client.hoehe).nach_oben;
        });
    QWidget* panel = dialog_panel_anlegen(d.fenster);
    kopf_anlegen(d, panel, bild, ausschnitt, export_faktor);
    fuss_anlegen(d, panel, vorgabe, knopf_text, min_laenge);
    nach_der_groesse_anordnen(d.fenster, panel,
                              [d, groesse, frage](Groesse client) { anordnen(d, groesse, frage, client); });
    // after the layout: the picture is scaled once for the preview's size
    d.vorschau->bild_setzen(bild);
    return d;
}

// After a user edit: the confirming button follows the length, and a too long text is cut.
void feld_geaendert(const ErfragenDialog& d, int min_laenge, int max_laenge) {
    const QString text = d.feld_name->text();
    d.knopf_ok->setEnabled(bestaetigen_moeglich(text, min_laenge));
    const std::optional<QString> gekuerzt = name_gekuerzt(text, max_laenge);
    if (!gekuerzt) return;
    // setText moves the caret to the end; the user's caret stays where it was
    const int caret = d.feld_name->cursorPosition();
    d.feld_name->setText(*gekuerzt);
    d.feld_name->setCursorPosition(std::min(caret, static_cast<int>(gekuerzt->size())));
}

// Runs the dialog's loop until it ends; returns the confirmed text or "".
QString dialog_laufen(const ErfragenDialog& d, int min_laenge, int max_laenge) {
    for (;;) {
        const Ereignis e = ereignis_warten();
        if (e.art == EreignisArt::FensterSchliessen) return QString();
        if (e.art != EreignisArt::GadgetAktion) continue;
        if (e.quelle == d.feld_name) {
            feld_geaendert(d, min_laenge, max_laenge);
        } else if (e.quelle == d.knopf_ok) {
            const QString text = d.feld_name->text();
            if (name_lang_genug(text)) return text;
            meldung(QStringLiteral("Name noch zu kurz"));
        } else if (e.quelle == d.knopf_abbrechen) {
            return QString();
        }
    }
}

} // namespace

QString namen_erfragen(const Pixmap& bild, const QString& frage, int ausschnitt, float export_faktor,
                       const QString& vorgabe, const QString& knopf_text, int min_laenge, int max_laenge) {
    // the keyboard goes back to where it was, whatever was clicked meanwhile
    const FokusZurueck fokus;
    const ErfragenDialog d =
        dialog_bauen(bild, frage, ausschnitt, export_faktor, vorgabe, knopf_text, min_laenge);
    dialog_zeigen(d.fenster);
    if (zustand.hauptfenster) zustand.hauptfenster->setEnabled(false);
    // a window stays usable although its parent is disabled, once it is enabled itself
    d.fenster->setEnabled(true);
    d.feld_name->setFocus();
    d.feld_name->selectAll();

    const QString ergebnis = dialog_laufen(d, min_laenge, max_laenge);

    if (zustand.hauptfenster) zustand.hauptfenster->setEnabled(true);
    d.fenster->entsorgen();
    return ergebnis;
}
