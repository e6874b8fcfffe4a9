/*
 * Carries one save from the size limits to the final report. The picture is cut, scaled and
 * encoded first, so a failure is reported before a name is asked for. The name is then normalised
 * and checked against existing files, and only a settled name reaches the disk. Outcomes go to the
 * status line and message boxes through the shared zustand, while speichern returns 0 on every
 * path.
 */
#include "export/speichern.h"

#include "export/datei_ersetzen.h"
#include "export/export_kern.h"
#include "export/namen_erfragen.h"
#include "export/namen_klaeren.h"
#include "nahtstellen.h"
#include "platform/system.h"
#include "texte.h"
#include "workspace/jpeg_lesen.h"

#include <QLabel>
#include <QLineEdit>

namespace {

QString erfragen(const Pixmap& bild, const QString& frage, int ausschnitt, float faktor) {
    // Looked up on every call, so a dialog put into nahtstellen takes effect at the next save;
    // when none is set, the real one is used.
    const NamenErfragen dialog = nahtstellen.namen_erfragen ? nahtstellen.namen_erfragen : namen_erfragen;
    return dialog(bild, frage, ausschnitt, faktor, QString(), QStringLiteral("OK"), 3, 40);
}

TAntwort klaeren(const QString& zielname, const Pixmap& bild) {
    const NamenKlaeren dialog = nahtstellen.namen_klaeren ? nahtstellen.namen_klaeren : namen_klaeren;
    TAntwort antwort = dialog(zielname, bild, bild.breite, bild.hoehe);
    // An empty name has to stay empty: normalising it would give ".jpg" and turn giving up into a
    // file name.
    if (!antwort.name.isEmpty()) antwort.name = namen_normalisieren(antwort.name);
    return antwort;
}

// The final name after settling every clash with an existing file; "" when the user gave up.
QString zielname_klaeren(const QString& zielname, const Pixmap& bild) {
    if (datei_typ(zielname) != DateiTyp::Datei) return zielname;
    TAntwort antwort = klaeren(zielname, bild);
    // A newly typed name can clash as well, so it is asked about in turn: if "a.jpg" is taken and
    // the user enters "B", the next check is for "b.jpg". A nonzero ersetzen ends the loop without
    // another check.
    while (antwort.ersetzen == 0 && datei_typ(antwort.name) == DateiTyp::Datei)
        antwort = klaeren(antwort.name, bild);
    // On replacing too, the name comes from the answer and not from zielname, so the dialog must
    // fill it in.
    return antwort.name;
}

} // namespace

QString namen_normalisieren(const QString& text) {
    // Lower-casing comes before the suffix test and trimming before the blanks are replaced: "
    // Mein Foto.JPG " becomes "mein_foto.jpg", without edge underscores or a second suffix.
    // "x.jpeg" still becomes "x.jpeg.jpg".
    QString name = steuerzeichen_abschneiden(klein_schreiben(text));
    name.replace(u' ', u'_');
    if (!name.endsWith(QStringLiteral(".jpg"))) name += QStringLiteral(".jpg");
    return name;
}

namespace {

// The message of a save that made no picture.
void fehler_melden(ExportFehler fehler, const QString& bezeichnung) {
    switch (fehler) {
    case ExportFehler::Grenzen: {
        const QString text = QStringLiteral("Die Werte für Breite und Höhe müssen größer als 20 sein");
        zustand.statuszeile->setText(text);
        meldung(text);
        break;
    }
    // Unlike the other two errors, this one leaves the status line as it was.
    case ExportFehler::Abmessungen:
        meldung(QStringLiteral("Ungültige Abmessungen"));
        break;
    case ExportFehler::ZuGross:
        zustand.statuszeile->setText(bezeichnung + QStringLiteral(" ist zu groß"));
        meldung(bezeichnung + QStringLiteral(" ist zu groß"));
        break;
    }
}

// The status text and the message box after the write.
void schreiben_melden(bool geschrieben, const QString& bezeichnung, const QString& zielname) {
    if (geschrieben) {
        zustand.statuszeile->setText(bezeichnung + QStringLiteral(" wurde als ") + zielname +
                                     QStringLiteral(" gespeichert"));
        meldung(bezeichnung + QStringLiteral(" wurde unter dem Namen '") + zielname +
                QStringLiteral("' gespeichert"));
    } else {
        zustand.statuszeile->setText(bezeichnung + QStringLiteral(" konnte  nicht als ") + zielname +
                                     QStringLiteral(" gespeichert werden"));
        meldung(bezeichnung + QStringLiteral(" konnte nicht gespeichert werden"), true);
    }
}

} // namespace

int speichern(int x, int y, int b, int h, int ausschnitt) {
    const int grenze_b = text_zu_int(zustand.feld_max_breite->text());
    const int grenze_h = text_zu_int(zustand.feld_max_hoehe->text());
    const ExportErgebnis ergebnis =
        export_bild(zustand.foto, x, y, b, h, grenze_b, grenze_h, einlese_grenze());
    const QString bezeichnung =
        ausschnitt == 1 ? QStringLiteral("Der Ausschnitt") : QStringLiteral("Das Bild");
    // the factor is set once the rectangle passed, even when its picture can't be had
    if (ergebnis.fehler != ExportFehler::Grenzen && ergebnis.fehler != ExportFehler::Abmessungen)
        zustand.export_faktor = ergebnis.masse.faktor;
    if (ergebnis.fehler) {
        fehler_melden(*ergebnis.fehler, bezeichnung);
        return 0;
    }
    const QString frage = QStringLiteral("Unter welchem Namen soll ") +
                          (ausschnitt == 1 ? QStringLiteral("der Ausschnitt") : QStringLiteral("das Bild")) +
                          QStringLiteral(" gespeichert werden?");
    QString zielname = erfragen(ergebnis.bild, frage, ausschnitt, ergebnis.masse.faktor);
    // Tested before normalising, which never returns an empty name. Cancelling here leaves the
    // status line alone, whereas giving up at a clash sets it.
    if (zielname.isEmpty()) return 0;
    zielname = zielname_klaeren(namen_normalisieren(zielname), ergebnis.bild);
    if (zielname.isEmpty()) {
        zustand.statuszeile->setText(QStringLiteral("Es wurde nichts gespeichert"));
        return 0;
    }
    // a stream the encoder could not make fails like a file that could not be written
    const bool geschrieben = ergebnis.strom && datei_ersetzen(zielname, *ergebnis.strom);
    // Without an encoded stream datei_ersetzen was not called, so an existing file of that name is
    // untouched.
    schreiben_melden(geschrieben, bezeichnung, zielname);
    return 0;
}
