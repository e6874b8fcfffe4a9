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

// The gadgets that the dialog's loop acts on.
struct ErfragenDialog {
    DialogFenster* fenster = nullptr;
    QLineEdit* feld_name = nullptr;
    QPushButton* knopf_ok = nullptr;
    QPushButton* knopf_abbrechen = nullptr;
};

// The size and scale labels and the preview with its label "verkleinerte Vorschau" (or an empty one).
void kopf_anlegen(QWidget* panel, const Pixmap& bild, int ausschnitt, float export_faktor,
                  const ErfragenVorschau& vorschau) {
    dialog_label(panel, QStringLiteral("label_abmessung"),
                 QStringLiteral("Abmessung: ") + groesse_text(bild.breite, bild.hoehe), 10, 5, 170, 30);
    const int prozent = skalierung_prozent(ausschnitt, export_faktor, zustand.anzeige_faktor);
    dialog_label(panel, QStringLiteral("label_skalierung"),
                 QStringLiteral("Skalierung: ") + QString::number(prozent) + QStringLiteral(" %"), 375, 5,
                 150, 30);
    QLabel* hinweis = dialog_label(panel, QStringLiteral("label_verkleinert"),
                                   vorschau.verkleinert ? QStringLiteral("verkleinerte Vorschau") : QString(),
                                   180, 5, 180, 30);
    label_farbe_setzen(hinweis, vorschau.verkleinert ? QColor(255, 0, 0) : QColor(0, 0, 0));

    auto* panel_vorschau = new Vorschau(VorschauMass::Einpassen, panel);
    panel_vorschau->setObjectName(QStringLiteral("vorschau"));
    panel_vorschau->setAccessibleName(QStringLiteral("Vorschau"));
    panel_vorschau->setGeometry(10, 35, vorschau.groesse.breite, vorschau.groesse.hoehe);
    panel_vorschau->bild_setzen(bild);
}

// The name field with its label and the two buttons along the bottom.
void fuss_anlegen(ErfragenDialog& d, QWidget* panel, const QString& vorgabe, const QString& knopf_text,
                  int min_laenge) {
    const int w = panel->width();
    const int h = panel->height();
    QLabel* label = dialog_label(panel, QStringLiteral("label_bildname"), QStringLiteral("Bildname:"), 10,
                                 h - 80, 70, 30);
    d.feld_name = new QLineEdit(vorgabe, panel);
    d.feld_name->setObjectName(QStringLiteral("feld_name"));
    d.feld_name->setGeometry(85, h - 80, 400, 30);
    label->setBuddy(d.feld_name);
    als_gadget_verbinden(d.feld_name);

    d.knopf_ok = dialog_knopf(panel, QStringLiteral("knopf_ok"), knopf_text, 10, h - 35, 150, 30);
    d.knopf_ok->setDefault(true);
    d.knopf_ok->setEnabled(bestaetigen_moeglich(vorgabe, min_laenge));
    d.knopf_abbrechen = dialog_knopf(panel, QStringLiteral("knopf_abbrechen"), QStringLiteral("Abbrechen"),
                                     w - 160, h - 35, 150, 30);
    d.fenster->abbrechen_knopf_setzen(d.knopf_abbrechen);
    am_unteren_rand_halten({label, d.feld_name, d.knopf_ok});
    an_der_unteren_rechten_ecke_halten(d.knopf_abbrechen);
}

// The preview, its label and the title for the client area the dialog has now: the window manager may give
// it another than the one asked for.
void vorschau_anordnen(DialogFenster* fenster, QWidget* panel, Groesse bild, const QString& frage) {
    const ErfragenVorschau v = erfragen_vorschau(bild.breite, bild.hoehe, panel->width(), panel->height());
    if (auto* vorschau = panel->findChild<Vorschau*>(QStringLiteral("vorschau")))
        vorschau->setGeometry(10, 35, v.groesse.breite, v.groesse.hoehe);
    if (auto* hinweis = panel->findChild<QLabel*>(QStringLiteral("label_verkleinert"))) {
        hinweis->setText(v.verkleinert ? QStringLiteral("verkleinerte Vorschau") : QString());
        label_farbe_setzen(hinweis, v.verkleinert ? QColor(255, 0, 0) : QColor(0, 0, 0));
    }
    fenster->setWindowTitle(erfragen_titel(frage, v));
}

ErfragenDialog dialog_bauen(const Pixmap& bild, const QString& frage, int ausschnitt, float export_faktor,
                            const QString& vorgabe, const QString& knopf_text, int min_laenge) {
    ErfragenDialog d;
    const Groesse aussen = erfragen_fenster(bild.breite, bild.hoehe, bildschirm_breite(), bildschirm_hoehe());
    d.fenster = dialog_fenster_anlegen(QStringLiteral("namen_erfragen"), frage, aussen);
    QWidget* panel = dialog_panel_anlegen(d.fenster);
    const ErfragenVorschau vorschau =
        erfragen_vorschau(bild.breite, bild.hoehe, panel->width(), panel->height());
    if (vorschau.nach_oben) nach_oben_schieben(d.fenster);
    d.fenster->setWindowTitle(erfragen_titel(frage, vorschau));
    kopf_anlegen(panel, bild, ausschnitt, export_faktor, vorschau);
    fuss_anlegen(d, panel, vorgabe, knopf_text, min_laenge);
    d.fenster->bei_neuer_groesse([fenster = d.fenster, panel, groesse = Groesse{bild.breite, bild.hoehe},
                                  frage] { vorschau_anordnen(fenster, panel, groesse, frage); });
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
