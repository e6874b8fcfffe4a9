#include "workspace/einlesen.h"

#include "platform/fenster.h"
#include "platform/gadgets.h"
#include "platform/leinwand.h"
#include "platform/speichergrenze.h"
#include "platform/system.h"
#include "texte.h"
#include "workspace/jpeg_lesen.h"
#include "workspace/skalieren.h"
#include "zustand.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

AnzeigeMasse anzeige_masse(int w, int h, int cw, int ch) {
    AnzeigeMasse m;
    if ((w > cw || h > ch) && cw > 0 && ch > 0) {
        const double fb = static_cast<double>(w) / cw;
        const double fh = static_cast<double>(h) / ch;
        m.faktor = static_cast<float>(fb > fh ? fb : fh);
    }
    // +0.4, not +0.5: a fraction rounds up only from 0.6, and the float factor's rounding is absorbed
    m.breite = static_cast<int>(w / static_cast<double>(m.faktor) + 0.4);
    m.hoehe = static_cast<int>(h / static_cast<double>(m.faktor) + 0.4);
    return m;
}

QString datei_name(const QString& pfad) {
    return pfad.mid(pfad.lastIndexOf(u'/') + 1);
}

QString datei_endung(const QString& pfad) {
    const QString name = datei_name(pfad);
    const qsizetype punkt = name.lastIndexOf(u'.');
    return punkt < 0 ? QString() : name.mid(punkt + 1);
}

namespace {

std::uint64_t einlese_grenze = 0;

} // namespace

void einlese_grenze_setzen(std::uint64_t bytes) {
    einlese_grenze = bytes;
}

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

void ablesungen_auf_foto(float w, float h) {
    ablesung_setzen(zustand.feld_x, QStringLiteral("0"));
    ablesung_setzen(zustand.feld_y, QStringLiteral("0"));
    ablesung_setzen(zustand.feld_breite, zahl_text(w));
    ablesung_setzen(zustand.feld_hoehe, zahl_text(h));
    ablesung_setzen(zustand.feld_verhaeltnis, zahl_text(w / h));
}

} // namespace

void bild_laden(const QString& pfad) {
    const int cw = zustand.leinwand->width();
    const int ch = zustand.leinwand->height();
    const QString name = datei_name(pfad);

    // decoded aside first: a file that yields no photo must not cost the one already loaded
    Pixmap neu;
    switch (jpeg_lesen(pfad, neu, einlese_grenze ? einlese_grenze : nutzbarer_speicher())) {
    case LeseErgebnis::Gelesen:
        break;
    case LeseErgebnis::KeinJpeg:
        meldung(QStringLiteral("Die Datei ") + name + QStringLiteral(" ist kein lesbares JPEG-Bild"));
        return;
    case LeseErgebnis::ZuGross:
        meldung(QStringLiteral("Das Bild ") + name + QStringLiteral(" ist zu groß"));
        return;
    }
    const AnzeigeMasse masse = anzeige_masse(neu.breite, neu.hoehe, cw, ch);
    QImage anzeige = bilinear_skalieren_anzeige(neu.sicht(), masse.breite, masse.hoehe);
    if (anzeige.isNull() && masse.breite > 0 && masse.hoehe > 0) {
        meldung(QStringLiteral("Das Bild ") + name + QStringLiteral(" ist zu groß"));
        return;
    }

    zustand.dateiname = name;
    zustand.leinwand_text = QStringLiteral("Bild ") + name + QStringLiteral(" wird eingelesen");
    zustand.bild_geladen = 0;
    zustand.auswahl_aktiv = 0;
    zustand.auswahl_fertig = 0;
    zustand.foto = std::move(neu);
    ablesungen_auf_foto(static_cast<float>(zustand.foto.breite), static_cast<float>(zustand.foto.hoehe));
    zustand.statuszeile->setText(QStringLiteral("Bild ") + name + QStringLiteral(" wird bearbeitet"));
    zustand.anzeige_faktor = masse.faktor;
    zustand.anzeige_breite = masse.breite;
    zustand.anzeige_hoehe = masse.hoehe;
    zustand.leinwand_text = QStringLiteral("Bild ") + name + QStringLiteral(" wird an Bildschirm angepasst");
    zustand.anzeige_bild = std::move(anzeige);
    zustand.hauptfenster->setWindowTitle(zustand.titel + QStringLiteral(": ") + pfad);
    zustand.bild_geladen = 1;
    zustand.knopf_bild_speichern->setEnabled(true);
    zustand.leinwand->neu_zeichnen_anfordern();
}
