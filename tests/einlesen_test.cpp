// Taking a photo in: the refusals, the display scale, the readouts, and what a failure leaves alone.

#include "jpeg_hilfen.h"
#include "platform/fenster.h"
#include "platform/leinwand.h"
#include "programm_fixture.h"
#include "workspace/einlesen.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// A JPEG of b x h with a gradient, one or three components.
QByteArray foto_jpeg(int b, int h, int komponenten = 3) {
    std::vector<std::uint8_t> pixel(static_cast<std::size_t>(b * h * komponenten));
    // Neighbouring samples differ and the values wrap at 256: sample 10 is 3 + 3 = 6, sample 800
    // is 266 + 2 = 268, stored as 12.
    for (std::size_t i = 0; i < pixel.size(); ++i)
        pixel[i] = static_cast<std::uint8_t>((i / 3 + i % 7) % 256);
    return jpeg_hilfen::jpeg_bauen(pixel, b, h, komponenten, komponenten == 1 ? JCS_GRAYSCALE : JCS_RGB, 90);
}

// Replaces an existing file of that name. The ASSERT leaves only this helper, so after a failed
// open the calling test is marked as failed but runs on.
void schreiben(const QString& name, const QByteArray& inhalt) {
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(inhalt);
}

struct Skalierfall {
    int w, h, cw, ch;
    float faktor;
    int breite, hoehe;
};

// The factor is the larger of w / cw and h / ch, but at least 1, so small photos are not enlarged.
// For 4000 x 3000 on 760 x 500 the ratios are 5.26 and 6; 6 wins and the width becomes 4000 / 6 =
// 666.67, rounded to 667. The case 3303 / 6 = 550.5 expects 550, so this half is not rounded up.
// The last case shows that a side may shrink to 0.
TEST(AnzeigeMasse, PasstInDieLeinwand) {
    const Skalierfall faelle[] = {
        {4000, 3000, 800, 600, 5.0f, 800, 600},
        {4000, 3000, 760, 500, 6.0f, 667, 500},
        {3303, 3000, 1000, 500, 6.0f, 550, 500},
        {3000, 4000, 1000, 500, 8.0f, 375, 500},
        {640, 480, 1000, 500, 1.0f, 640, 480},
        {1000, 400, 1000, 500, 1.0f, 1000, 400},
        {1000, 500, 1000, 500, 1.0f, 1000, 500},
        {4000, 2999, 800, 600, 5.0f, 800, 600},
        {1, 20000, 1880, 900, 20000.0f / 900.0f, 0, 900},
    };
    for (const auto& f : faelle) {
        const AnzeigeMasse m = anzeige_masse(f.w, f.h, f.cw, f.ch);
        EXPECT_FLOAT_EQ(m.faktor, f.faktor) << f.w << "x" << f.h;
        EXPECT_EQ(m.breite, f.breite) << f.w << "x" << f.h;
        EXPECT_EQ(m.hoehe, f.hoehe) << f.w << "x" << f.h;
    }
}

// Works on the global zustand: a test takes abbild() before the calls under test and passes it
// with a second one to gleich(), which reports each differing field separately.
class Einlesen : public MitProgramm {
  protected:
    // Everything a failed intake must leave as it was.
    struct Abbild {
        QString titel, x, y, b, h, v, status, dateiname;
        int breite, hoehe, geladen, aktiv, fertig;
        float faktor;
        // Kept for its address only and not read through: equal pointers mean that the photo still
        // sits in the same buffer.
        const std::uint8_t* pixel;
        // QImage::cacheKey(), which changes when the image is replaced or modified, so the pixels
        // need no comparison.
        qint64 anzeige;
    };
    // The values are matched to the fields of Abbild by position. A new field has to go to the
    // same place in both lists, because two swapped neighbours of the same type would still
    // compile.
    static Abbild abbild() {
        return {zustand.hauptfenster->windowTitle(),
                zustand.feld_x->text(),
                zustand.feld_y->text(),
                zustand.feld_breite->text(),
                zustand.feld_hoehe->text(),
                zustand.feld_verhaeltnis->text(),
                zustand.statuszeile->text(),
                zustand.dateiname,
                zustand.foto.breite,
                zustand.foto.hoehe,
                zustand.bild_geladen,
                zustand.auswahl_aktiv,
                zustand.auswahl_fertig,
                zustand.anzeige_faktor,
                zustand.foto.speicher.get(),
                zustand.anzeige_bild.cacheKey()};
    }
    static void gleich(const Abbild& a, const Abbild& b) {
        EXPECT_EQ(a.titel, b.titel);
        EXPECT_EQ(QStringList({a.x, a.y, a.b, a.h, a.v}), QStringList({b.x, b.y, b.b, b.h, b.v}));
        EXPECT_EQ(a.status, b.status);
        EXPECT_EQ(a.dateiname, b.dateiname);
        EXPECT_EQ(a.breite, b.breite);
        EXPECT_EQ(a.hoehe, b.hoehe);
        EXPECT_EQ(a.geladen, b.geladen);
        EXPECT_EQ(a.aktiv, b.aktiv);
        EXPECT_EQ(a.fertig, b.fertig);
        EXPECT_EQ(a.faktor, b.faktor);
        EXPECT_EQ(a.pixel, b.pixel);
        EXPECT_EQ(a.anzeige, b.anzeige);
    }
};

TEST_F(Einlesen, VierAbweisungenNennenNurDenDateinamen) {
    // A directory with a jpg ending, so its name alone gives no ground for the refusal.
    ASSERT_TRUE(QDir().mkpath(QStringLiteral("ordner/bilder.jpg")));
    schreiben(QStringLiteral("ordner/leer.JPG"), QByteArray());
    // A real JPEG, so the refusal can come only from the ending: jpeg is not accepted, while
    // leer.JPG gets past that check and is refused for its size.
    schreiben(QStringLiteral("ordner/bild.jpeg"), foto_jpeg(8, 8));
    const QString ordner = QDir::currentPath() + QStringLiteral("/ordner/");
    const Abbild vorher = abbild();
    bild_einfuegen(ordner + QStringLiteral("bilder.jpg"));
    bild_einfuegen(ordner + QStringLiteral("bild.jpeg"));
    bild_einfuegen(ordner + QStringLiteral("fehlt.jpg"));
    bild_einfuegen(ordner + QStringLiteral("leer.JPG"));
    // This file does not exist either, yet the expected message is the one about the ending: the
    // ending is checked before existence.
    bild_einfuegen(ordner + QStringLiteral("ohne_punkt"));
    EXPECT_EQ(
        dialoge.texte(),
        QStringList({"Verzeichnisse funktionieren nicht", "Die Datei bild.jpeg kann nicht eingefügt werden",
                     "Die Datei fehlt.jpg wurde nicht gefunden", "Die Datei leer.JPG ist leer (0 Bytes)",
                     "Die Datei ohne_punkt kann nicht eingefügt werden"}));
    for (const auto& n : dialoge.nachrichten) {
        EXPECT_EQ(n.titel, "Kadrino 0.2");
        EXPECT_FALSE(n.ernst);
    }
    gleich(abbild(), vorher);
    EXPECT_FALSE(zustand.knopf_bild_speichern->isEnabled());
}

TEST_F(Einlesen, GeladenesFotoFuelltAblesungenTitelUndStatus) {
    schreiben(QStringLiteral("Urlaub.JPG"), foto_jpeg(3760, 1000));
    const QString pfad = QDir::currentPath() + QStringLiteral("/Urlaub.JPG");
    // Fixes the scale: 3760 / 1880 = 2 outweighs 1000 / 900 = 1.11, so the display copy is 1880 x
    // 500.
    zustand.leinwand->resize(1880, 900);
    // A finished selection from before, so the zero sum checked below proves that loading has
    // reset both flags.
    zustand.auswahl_aktiv = zustand.auswahl_fertig = 1;
    zustand.auswahl_x2 = 17;
    bild_einfuegen(pfad);
    ASSERT_TRUE(dialoge.nachrichten.empty()) << dialoge.texte().join(u'|').toStdString();
    EXPECT_EQ(zustand.bild_geladen, 1);
    EXPECT_EQ(zustand.foto.breite, 3760);
    EXPECT_EQ(zustand.foto.kanaele, 3);
    EXPECT_EQ(zustand.feld_x->text(), "0");
    EXPECT_EQ(zustand.feld_y->text(), "0");
    EXPECT_EQ(zustand.feld_breite->text(), "3760.00000");
    EXPECT_EQ(zustand.feld_hoehe->text(), "1000.00000");
    // 3760 / 1000 as a float lies just below 3.76; nine significant digits make that visible. The
    // sizes above carry nine digits too.
    EXPECT_EQ(zustand.feld_verhaeltnis->text(), "3.75999999");
    // the narrow fields show where the number begins
    for (const QLineEdit* feld :
         {zustand.feld_x, zustand.feld_y, zustand.feld_breite, zustand.feld_hoehe, zustand.feld_verhaeltnis})
        EXPECT_EQ(feld->cursorPosition(), 0) << feld->objectName().toStdString();
    EXPECT_EQ(zustand.statuszeile->text(), "Bild Urlaub.JPG wird bearbeitet");
    // The title carries the whole path, whereas the status line, the canvas text and dateiname
    // carry only the file name.
    EXPECT_EQ(zustand.hauptfenster->windowTitle(), "Kadrino: " + pfad);
    EXPECT_EQ(zustand.leinwand_text, "Bild Urlaub.JPG wird an Bildschirm angepasst");
    EXPECT_EQ(zustand.dateiname, "Urlaub.JPG");
    EXPECT_FLOAT_EQ(zustand.anzeige_faktor, 2.0f);
    EXPECT_EQ(zustand.anzeige_breite, 1880);
    EXPECT_EQ(zustand.anzeige_hoehe, 500);
    EXPECT_EQ(zustand.anzeige_bild.size(), QSize(1880, 500));
    EXPECT_EQ(zustand.auswahl_aktiv + zustand.auswahl_fertig, 0);
    // the corners stay where they were
    EXPECT_EQ(zustand.auswahl_x2, 17);
    EXPECT_TRUE(zustand.knopf_bild_speichern->isEnabled());
    EXPECT_TRUE(zustand.leinwand->veraltet());
}

TEST_F(Einlesen, GrauBleibtEinKanal) {
    schreiben(QStringLiteral("grau.jpg"), foto_jpeg(64, 48, 1));
    bild_einfuegen(QStringLiteral("grau.jpg"));
    ASSERT_EQ(zustand.bild_geladen, 1);
    EXPECT_EQ(zustand.foto.kanaele, 1);
    const QRgb p = zustand.anzeige_bild.pixel(10, 10);
    EXPECT_EQ(qRed(p), qGreen(p));
    EXPECT_EQ(qGreen(p), qBlue(p));
    // With one channel a pixel is one byte, so index 10 is column 10. The comparison relies on a
    // display copy at factor 1, which 64 x 48 gets on any canvas at least that large.
    EXPECT_EQ(qRed(p), zustand.foto.zeile(10)[10]);
}

TEST_F(Einlesen, UnlesbaresLaesstAllesWieEsWar) {
    // large enough for the next photo to be decoded into its memory, had the file passed every check
    schreiben(QStringLiteral("gut.jpg"), foto_jpeg(1500, 1000));
    bild_einfuegen(QStringLiteral("gut.jpg"));
    ASSERT_EQ(zustand.bild_geladen, 1);
    zustand.auswahl_aktiv = 1;
    zustand.auswahl_fertig = 1;
    // Taken with a photo loaded and a selection set, so a refused file that cleared either of them
    // would show up in gleich().
    const Abbild vorher = abbild();

    QImage png(20, 20, QImage::Format_RGB32);
    png.fill(Qt::red);
    // PNG data under a jpg name: it passes the name check and has to be refused by its content.
    ASSERT_TRUE(png.save(QStringLiteral("png.jpg"), "PNG"));
    // Four components make a valid JPEG, but not one of the grey or RGB kind that the other tests
    // load.
    const std::vector<std::uint8_t> cmyk(16 * 16 * 4, 128);
    schreiben(QStringLiteral("cmyk.jpg"), jpeg_hilfen::jpeg_bauen(cmyk, 16, 16, 4, JCS_CMYK, 90));
    schreiben(QStringLiteral("text.jpg"), QByteArray("kein Bild"));
    schreiben(QStringLiteral("riesig.jpg"), foto_jpeg(400, 300));
    // every row decodes; the fatal error comes in a marker after the scan
    schreiben(QStringLiteral("nachspann.jpg"), jpeg_hilfen::mit_kaputtem_nachspann(foto_jpeg(64, 48)));
    // the chroma's quantisation table never defined: libjpeg stops only once decoding starts
    QByteArray ohne_tabelle = foto_jpeg(64, 48);
    // Looks for the DQT segment (marker FF DB, length 0x43 = 67) whose table number is 1. Offset 4
    // is that number; changing it to 2 leaves table 1, which the chroma refers to, undefined.
    const qsizetype zweite_dqt = ohne_tabelle.indexOf(QByteArray("\xFF\xDB\x00\x43\x01", 5));
    // Without a match the index would be -1, and the write below would land on byte 3 of the file
    // header.
    ASSERT_GT(zweite_dqt, 0);
    ohne_tabelle[zweite_dqt + 4] = '\x02';
    schreiben(QStringLiteral("ohne_tabelle.jpg"), ohne_tabelle);

    bild_einfuegen(QStringLiteral("png.jpg"));
    bild_einfuegen(QStringLiteral("cmyk.jpg"));
    bild_einfuegen(QStringLiteral("text.jpg"));
    bild_einfuegen(QStringLiteral("nachspann.jpg"));
    bild_einfuegen(QStringLiteral("ohne_tabelle.jpg"));
    // Set only now, so the five files before it are refused for their content. The 400 x 300 x 3 =
    // 360000 bytes of riesig.jpg exceed 100000.
    nahtstellen.speichergrenze = [] { return std::uint64_t{100 * 1000}; };
    bild_einfuegen(QStringLiteral("riesig.jpg"));
    EXPECT_EQ(dialoge.texte(), QStringList({"Die Datei png.jpg ist kein lesbares JPEG-Bild",
                                            "Die Datei cmyk.jpg ist kein lesbares JPEG-Bild",
                                            "Die Datei text.jpg ist kein lesbares JPEG-Bild",
                                            "Die Datei nachspann.jpg ist kein lesbares JPEG-Bild",
                                            "Die Datei ohne_tabelle.jpg ist kein lesbares JPEG-Bild",
                                            "Das Bild riesig.jpg ist zu groß"}));
    gleich(abbild(), vorher);
}

TEST_F(Einlesen, AbgeschnitteneDateiWirdTrotzdemGeladen) {
    const QByteArray ganz = foto_jpeg(200, 160);
    // The header with the dimensions is in the first half, and libjpeg treats a premature end of
    // the scan data as a warning, filling in the rest. The photo therefore keeps its full height
    // of 160.
    schreiben(QStringLiteral("halb.jpg"), ganz.left(ganz.size() / 2));
    bild_einfuegen(QStringLiteral("halb.jpg"));
    EXPECT_TRUE(dialoge.nachrichten.empty());
    EXPECT_EQ(zustand.bild_geladen, 1);
    EXPECT_EQ(zustand.foto.hoehe, 160);
}

TEST_F(Einlesen, GrenzeGiltFuerFotoUndAnzeigekopie) {
    // 400 x 300 RGB on a 200 x 100 canvas: 360000 bytes of photo, 133 x 100 x 4 = 53200 of display copy
    schreiben(QStringLiteral("foto.jpg"), foto_jpeg(400, 300));
    zustand.leinwand->resize(200, 100);
    // The byte counts below hold only if the canvas really took the requested size.
    ASSERT_EQ(zustand.leinwand->width(), 200);
    // Static, so the lambda can read it without a capture and sees the value set in each pass.
    static std::uint64_t grenze = 0;
    nahtstellen.speichergrenze = [] { return grenze; };
    // The total is 413200: one byte less is refused, exactly that much is accepted. The refusal
    // has to come first, since bild_geladen would still be 1 after a successful load.
    for (const auto& [bytes, geladen] :
         {std::pair{360000u + 53200u - 1u, 0}, std::pair{360000u + 53200u, 1}}) {
        grenze = bytes;
        dialoge.nachrichten.clear();
        bild_einfuegen(QStringLiteral("foto.jpg"));
        EXPECT_EQ(zustand.bild_geladen, geladen) << bytes;
        EXPECT_EQ(dialoge.texte(), geladen ? QStringList() : QStringList{"Das Bild foto.jpg ist zu groß"});
    }
}

// Only "/" separates directories here; a "\" must not cut the name down to "b.jpg".
TEST_F(Einlesen, RueckstrichGehoertZumDateinamen) {
    schreiben(QStringLiteral("a\\b.jpg"), foto_jpeg(10, 10));
    bild_einfuegen(QStringLiteral("a\\b.jpg"));
    EXPECT_TRUE(dialoge.nachrichten.empty()) << dialoge.texte().join(u'|').toStdString();
    EXPECT_EQ(zustand.dateiname, "a\\b.jpg");
}

TEST_F(Einlesen, SehrSchmalesFotoOhneAnzeige) {
    schreiben(QStringLiteral("strich.jpg"), foto_jpeg(1, 3000, 1));
    bild_einfuegen(QStringLiteral("strich.jpg"));
    EXPECT_TRUE(dialoge.nachrichten.empty());
    EXPECT_EQ(zustand.bild_geladen, 1);
    // The single column shrinks to less than half a pixel and rounds to 0, which leaves a null
    // image. That does not count as a failure: the photo is loaded and can be saved.
    EXPECT_EQ(zustand.anzeige_breite, 0);
    EXPECT_TRUE(zustand.anzeige_bild.isNull());
    EXPECT_TRUE(zustand.knopf_bild_speichern->isEnabled());
}

} // namespace
