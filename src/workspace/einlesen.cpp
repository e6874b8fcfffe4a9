/*
 * Turns a path into the photo held in the global zustand, or into a message saying why not.
 * bild_einfuegen checks the path by name, type and size and hands a passing one to bild_laden,
 * which has foto_einlesen decode it and make the display copy. The controls and zustand take on
 * the new photo only after that call succeeds. A failure leaves them alone, unless the decode used
 * up the old photo's memory; then ohne_foto clears the display.
 */
#include "workspace/einlesen.h"

#include "platform/fenster.h"
#include "platform/gadgets.h"
#include "platform/leinwand.h"
#include "platform/spur_protokoll.h"
#include "platform/system.h"
#include "platform/zeichnen.h"
#include "texte.h"
#include "zustand.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Without a "/" lastIndexOf gives -1, so mid(0) returns the whole path.
QString datei_name(const QString& pfad) {
    return pfad.mid(pfad.lastIndexOf(u'/') + 1);
}

// Searching the name alone keeps a dot in a folder out of it: "a.b/foto" gives "", "x.tar.jpg"
// gives "jpg".
QString datei_endung(const QString& pfad) {
    const QString name = datei_name(pfad);
    const qsizetype punkt = name.lastIndexOf(u'.');
    return punkt < 0 ? QString() : name.mid(punkt + 1);
}

// The order of the tests picks the message: a folder named "x.jpg" is reported as a folder, and a
// missing "x.png" is refused for its extension. "JPG" passes, "jpeg" does not.
void bild_einfuegen(const QString& roh) {
    // "\" separates only where it is the native separator; elsewhere it belongs to the name
    const QString pfad = QDir::fromNativeSeparators(roh);
    const QString name = datei_name(pfad);
    const DateiTyp typ = datei_typ(pfad);
    if (typ == DateiTyp::Verzeichnis)
        meldung(QStringLiteral("Verzeichnisse funktionieren nicht"));
    else if (datei_endung(pfad).toLower() != QStringLiteral("jpg"))
        meldung(QStringLiteral("Die Datei ") + name + QStringLiteral(" kann nicht eingefügt werden"));
    else if (typ != DateiTyp::Datei)
        meldung(QStringLiteral("Die Datei ") + name + QStringLiteral(" wurde nicht gefunden"));
    else if (datei_groesse(pfad) == 0)
        meldung(QStringLiteral("Die Datei ") + name + QStringLiteral(" ist leer (0 Bytes)"));
    else
        bild_laden(pfad);
}

namespace {

// Dividing as floats keeps the fraction: 3000 by 2000 gives 1.5.
void ablesungen_auf_foto(float w, float h) {
    ablesung_setzen(zustand.feld_x, QStringLiteral("0"));
    ablesung_setzen(zustand.feld_y, QStringLiteral("0"));
    ablesung_setzen(zustand.feld_breite, zahl_text(w));
    ablesung_setzen(zustand.feld_hoehe, zahl_text(h));
    ablesung_setzen(zustand.feld_verhaeltnis, zahl_text(w / h));
}

// The shown photo's memory went to a file that then gave no photo: the workspace shows none, as before the
// first intake, rather than a display copy of pixels that are gone.
void ohne_foto() {
    zustand.bild_geladen = 0;
    zustand.auswahl_aktiv = 0;
    zustand.auswahl_fertig = 0;
    zustand.anzeige_bild = QImage();
    zustand.anzeige_faktor = 0.0f;
    zustand.anzeige_breite = 0;
    zustand.anzeige_hoehe = 0;
    zustand.leinwand_text = leinwand_aufforderung();
    // Drops the path that bild_laden appended to the title.
    zustand.hauptfenster->setWindowTitle(zustand.titel);
    zustand.knopf_bild_speichern->setEnabled(false);
    zustand.knopf_auswahl_speichern->setEnabled(false);
    zustand.leinwand->neu_zeichnen_anfordern();
}

} // namespace

void bild_laden(const QString& pfad) {
    const QString name = datei_name(pfad);
    // decoded aside first: a file that yields no photo does not cost the one already loaded, unless its
    // header passed every check and its decode took that photo's memory
    std::unique_ptr<Spur> spur = spur_beginnen("abgelegt");
    const Leinwand& leinwand = *zustand.leinwand;
    EinleseWeise weise = einlese_weise_aller_kerne(leinwand.verhaeltnis());
    weise.spur = spur.get();
    // Lends the shown photo's memory to the intake, which may move it out and leave zustand.foto
    // empty.
    weise.vorgaenger = &zustand.foto;
    EinleseErgebnis neu =
        foto_einlesen(lokaler_pfad(pfad), leinwand.width(), leinwand.height(), einlese_grenze(), weise);
    // Must precede both returns below. An empty foto here means its memory was taken and not given
    // back; bild_geladen rules out a first intake, where there was nothing to lose.
    if (neu.fehler && zustand.bild_geladen && zustand.foto.leer()) ohne_foto();
    if (neu.fehler == EinleseFehler::KeinJpeg) {
        meldung(QStringLiteral("Die Datei ") + name + QStringLiteral(" ist kein lesbares JPEG-Bild"));
        return;
    }
    if (neu.fehler == EinleseFehler::ZuGross) {
        meldung(QStringLiteral("Das Bild ") + name + QStringLiteral(" ist zu groß"));
        return;
    }

    zustand.dateiname = name;
    zustand.leinwand_text = QStringLiteral("Bild ") + name + QStringLiteral(" wird eingelesen");
    zustand.bild_geladen = 0;
    zustand.auswahl_aktiv = 0;
    zustand.auswahl_fertig = 0;
    zustand.foto = std::move(neu.bild.foto);
    spur_markieren(spur.get(), "altes foto freigegeben");
    ablesungen_auf_foto(static_cast<float>(zustand.foto.breite), static_cast<float>(zustand.foto.hoehe));
    zustand.statuszeile->setText(QStringLiteral("Bild ") + name + QStringLiteral(" wird bearbeitet"));
    // Logical canvas pixels, not device pixels: 4000 x 3000 on a 1000 x 800 canvas gives factor 4
    // and 1000 x 750.
    zustand.anzeige_faktor = neu.bild.masse.faktor;
    zustand.anzeige_breite = neu.bild.masse.breite;
    zustand.anzeige_hoehe = neu.bild.masse.hoehe;
    zustand.leinwand_text = QStringLiteral("Bild ") + name + QStringLiteral(" wird an Bildschirm angepasst");
    zustand.anzeige_bild = als_qimage(neu.bild.anzeige);
    zustand.hauptfenster->setWindowTitle(zustand.titel + QStringLiteral(": ") + pfad);
    // Set only once photo, sizes and display copy all belong to the new file.
    zustand.bild_geladen = 1;
    zustand.knopf_bild_speichern->setEnabled(true);
    spur_markieren(spur.get(), "uebernommen");
    // The move empties spur, so the last mark has to come before it.
    offene_spur_setzen(std::move(spur));
    zustand.leinwand->neu_zeichnen_anfordern();
}
