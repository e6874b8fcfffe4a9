#include "export/speichern.h"

#include "export/export_rechnung.h"
#include "export/jpeg_schreiben.h"
#include "export/namen_erfragen.h"
#include "export/namen_klaeren.h"
#include "platform/system.h"
#include "texte.h"
#include "workspace/skalieren.h"

#include <QLabel>
#include <QLineEdit>
#include <cstdint>

namespace {

NamenErfragen erfragen_ = nullptr;
NamenKlaeren klaeren_ = nullptr;

QString erfragen(const Pixmap& bild, const QString& frage, int ausschnitt) {
    return (erfragen_ ? erfragen_ : namen_erfragen)(bild, frage, ausschnitt, QString(), QStringLiteral("OK"),
                                                    3, 40);
}

TAntwort klaeren(const QString& zielname, const Pixmap& bild) {
    TAntwort antwort = (klaeren_ ? klaeren_ : namen_klaeren)(zielname, bild, bild.breite, bild.hoehe);
    if (!antwort.name.isEmpty()) antwort.name = namen_normalisieren(antwort.name);
    return antwort;
}

// The final name after settling every clash with an existing file; "" when the user gave up.
QString zielname_klaeren(const QString& zielname, const Pixmap& bild) {
    if (datei_typ(zielname) != DateiTyp::Datei) return zielname;
    TAntwort antwort = klaeren(zielname, bild);
    while (antwort.ersetzen == 0 && datei_typ(antwort.name) == DateiTyp::Datei)
        antwort = klaeren(antwort.name, bild);
    return antwort.name;
}

bool rechteck_gueltig(int x, int y, int b, int h) {
    const std::int64_t rechts = static_cast<std::int64_t>(x) + b;
    const std::int64_t unten = static_cast<std::int64_t>(y) + h;
    // an empty rectangle can't be encoded: refused like one that leaves the photo
    return x >= 0 && y >= 0 && b > 0 && h > 0 && rechts <= zustand.foto.breite && unten <= zustand.foto.hoehe;
}

} // namespace

QString namen_normalisieren(const QString& text) {
    QString name = steuerzeichen_abschneiden(klein_schreiben(text));
    name.replace(u' ', u'_');
    if (!name.endsWith(QStringLiteral(".jpg"))) name += QStringLiteral(".jpg");
    return name;
}

void export_dialoge_setzen(NamenErfragen erfragen, NamenKlaeren klaeren) {
    erfragen_ = erfragen;
    klaeren_ = klaeren;
}

int speichern(int x, int y, int b, int h, int ausschnitt) {
    const int grenze_b = text_zu_int(zustand.feld_max_breite->text());
    const int grenze_h = text_zu_int(zustand.feld_max_hoehe->text());
    if (grenze_b <= 20 || grenze_h <= 20) {
        const QString text = QStringLiteral("Die Werte für Breite und Höhe müssen größer als 20 sein");
        zustand.statuszeile->setText(text);
        meldung(text);
        return 0;
    }
    const ExportMasse masse = export_masse(b, h, grenze_b, grenze_h);
    if (!rechteck_gueltig(x, y, b, h) || masse.breite <= 0 || masse.hoehe <= 0) {
        meldung(QStringLiteral("Ungültige Abmessungen"));
        return 0;
    }
    zustand.export_faktor = masse.faktor;
    const auto bild = bilinear_skalieren(zustand.foto.sicht(x, y, b, h), masse.breite, masse.hoehe);
    const QString bezeichnung =
        ausschnitt == 1 ? QStringLiteral("Der Ausschnitt") : QStringLiteral("Das Bild");
    if (!bild) {
        zustand.statuszeile->setText(bezeichnung + QStringLiteral(" ist zu groß"));
        meldung(bezeichnung + QStringLiteral(" ist zu groß"));
        return 0;
    }
    const QString frage = QStringLiteral("Unter welchem Namen soll ") +
                          (ausschnitt == 1 ? QStringLiteral("der Ausschnitt") : QStringLiteral("das Bild")) +
                          QStringLiteral(" gespeichert werden?");
    QString zielname = erfragen(*bild, frage, ausschnitt);
    if (zielname.isEmpty()) return 0;
    zielname = zielname_klaeren(namen_normalisieren(zielname), *bild);
    if (zielname.isEmpty()) {
        zustand.statuszeile->setText(QStringLiteral("Es wurde nichts gespeichert"));
        return 0;
    }
    if (jpeg_datei_schreiben(zielname, bild->sicht())) {
        zustand.statuszeile->setText(bezeichnung + QStringLiteral(" wurde als ") + zielname +
                                     QStringLiteral(" gespeichert"));
        meldung(bezeichnung + QStringLiteral(" wurde unter dem Namen '") + zielname +
                QStringLiteral("' gespeichert"));
    } else {
        zustand.statuszeile->setText(bezeichnung + QStringLiteral(" konnte  nicht als ") + zielname +
                                     QStringLiteral(" gespeichert werden"));
        meldung(bezeichnung + QStringLiteral(" konnte nicht gespeichert werden"), true);
    }
    return 0;
}
