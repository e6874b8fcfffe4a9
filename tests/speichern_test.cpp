// The save pipeline: limits, rectangle, factor and size, names, collisions, the written file, the outcomes.

#include "export/export_kern.h"
#include "export/export_rechnung.h"
#include "export/jpeg_schreiben.h"
#include "grenzprobe.h"
#include "jpeg_hilfen.h"
#include "programm_fixture.h"
#include "workspace/jpeg_lesen.h"
#include "workspace/skalieren.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <cmath>
#include <deque>
#include <limits>

namespace {

// The tests follow a picture on its way into a file, first through the plain functions and then
// through speichern as a whole. The size calculation, export_bild and the name rules are called
// directly, with tables of edge cases and exact memory bounds. For the whole path the fixture puts
// scripted functions in place of the two name dialogs, places a photo in the global state and then
// looks at the status line, the messages and the files in the working directory. The script is
// global too, so it is reset before each fixture test. The failing write runs in a helper process.
TEST(ExportMasse, FaktorUndGroesse) {
    // The size b x h of the cut, the bounds gb x gh it has to fit, and the expected factor and
    // result.
    struct Fall {
        int b, h, gb, gh;
        float faktor;
        int breite, hoehe;
    };
    // The factor is the larger of width / bound and height / bound, but at least 1, so small
    // pictures are not enlarged. Both sides are divided by it and rounded to the nearest whole
    // number: 600 / 38.095 = 15.75 gives 16, while the half in 1101 / 2 = 550.5 ends at 550. A
    // very narrow picture can therefore reach a width of 0, as 1 x 2000 does.
    const Fall faelle[] = {
        {4000, 3000, 600, 600, 4000.0f / 600.0f, 600, 450},
        {3000, 4000, 600, 600, 4000.0f / 600.0f, 450, 600},
        {1200, 1101, 600, 600, 2.0f, 600, 550},
        {500, 400, 600, 600, 1.0f, 500, 400},
        {601, 601, 600, 600, 601.0f / 600.0f, 600, 600},
        {1, 2000, 600, 600, 2000.0f / 600.0f, 0, 600},
        {800, 600, 21, 21, 800.0f / 21.0f, 21, 16},
    };
    for (const auto& f : faelle) {
        const ExportMasse m = export_masse(f.b, f.h, f.gb, f.gh);
        EXPECT_EQ(m.faktor, f.faktor) << f.b << "x" << f.h;
        EXPECT_EQ(m.breite, f.breite) << f.b << "x" << f.h;
        EXPECT_EQ(m.hoehe, f.hoehe) << f.b << "x" << f.h;
    }
    // The table divides floats itself; this literal pins the single-precision result independently
    // of that division.
    EXPECT_EQ(export_masse(4000, 3000, 600, 600).faktor, 6.6666665f);
}

// A photo in memory with random pixels.
Pixmap zufallsfoto(int b, int h, int k) {
    Pixmap foto = *pixmap_anlegen(b, h, k);
    // A fixed start value gives the same pixels in every run, so a failure can be repeated.
    std::uint32_t z = 9;
    for (int y = 0; y < h; ++y)
        for (int i = 0; i < b * k; ++i) {
            // The multiplication wraps modulo 2^32, which is well defined for unsigned numbers.
            // The top byte is taken because the low bits of such a generator repeat after short
            // periods.
            z = z * 1664525u + 1013904223u;
            foto.zeile(y)[i] = static_cast<std::uint8_t>(z >> 24);
        }
    return foto;
}

// A bound that no export can reach, for tests in which memory plays no part.
constexpr std::uint64_t reichlich = std::numeric_limits<std::uint64_t>::max();

TEST(ExportKern, UnveraenderteGroesseIstDerAusschnittSelbst) {
    const Pixmap foto = zufallsfoto(800, 600, 3);
    const ExportErgebnis e = export_bild(foto, 100, 50, 500, 400, 600, 600, reichlich);
    ASSERT_FALSE(e.fehler);
    EXPECT_EQ(e.masse.faktor, 1.0f);
    // no pixel copied: the picture lies in the photo's memory
    EXPECT_EQ(e.bild.speicher.get(), foto.zeile(50) + 100 * 3);
    EXPECT_EQ(e.bild.breite, 500);
    EXPECT_EQ(e.bild.hoehe, 400);
    // The rows of the cut are still as far apart as those of the photo. Whoever reads the picture
    // has to step by zeilenabstand and not by 500 * 3.
    EXPECT_EQ(e.bild.zeilenabstand, foto.zeilenabstand);
    // what the resize would have made, written to the same bytes, and those are the stream
    const std::optional<Pixmap> kopie = bilinear_skalieren(foto.sicht(100, 50, 500, 400), 500, 400);
    ASSERT_TRUE(kopie);
    ASSERT_TRUE(e.strom);
    EXPECT_EQ(*e.strom, jpeg_kodieren(kopie->sicht()));
}

TEST(ExportKern, BildUndStromInnerhalbDerSpeichergrenze) {
    // Memory held for reuse counts against the bound, so it is emptied first; otherwise the exact
    // figures below would include leftovers from earlier tests.
    pixmap_vorrat_freigeben();
    const Pixmap farbig = zufallsfoto(800, 600, 3);
    const Pixmap grau = zufallsfoto(800, 600, 1);
    // the stream at its worst: 3 bytes a pixel over whole 16 x 16 blocks plus 65536 for the headers; a
    // scaled picture adds its own pixmap, in the photo's channels
    const struct {
        const char* was;
        // A reference, so the table refers to the two photos above, which outlive it.
        const Pixmap& foto;
        int b, h;
        std::uint64_t bedarf;
    } faelle[] = {
        // the same size: the cut is shared with the photo, only the stream is new
        {"unskaliert", farbig, 500, 400, 512u * 400u * 3u + 65536u},
        // 601 x 400 -> 600 x 399
        {"skaliert", farbig, 601, 400, 600u * 399u * 3u + 608u * 400u * 3u + 65536u},
        {"skaliert grau", grau, 601, 400, 600u * 399u + 608u * 400u * 3u + 65536u},
    };
    for (const auto& f : faelle) {
        // One byte too few must refuse the export and leave neither picture nor stream behind, so
        // the caller cannot use half a result.
        const ExportErgebnis knapp = export_bild(f.foto, 10, 20, f.b, f.h, 600, 600, f.bedarf - 1);
        EXPECT_EQ(knapp.fehler, ExportFehler::ZuGross) << f.was;
        EXPECT_TRUE(knapp.bild.leer()) << f.was;
        EXPECT_FALSE(knapp.strom) << f.was;
        // The bound is inclusive: exactly the need is enough.
        const ExportErgebnis genau = export_bild(f.foto, 10, 20, f.b, f.h, 600, 600, f.bedarf);
        EXPECT_FALSE(genau.fehler) << f.was;
        ASSERT_TRUE(genau.strom) << f.was;
        EXPECT_EQ(*genau.strom, jpeg_kodieren(genau.bild.sicht())) << f.was;
    }
}

// In the first round the bound equals the memory held for reuse, so nothing is left for the export
// until that memory is given up. In the second round the full need is free on top of it, and it
// has to be kept.
TEST(ExportKern, VorratWirdNurFreigegebenWennDerRestNichtReicht) {
    const Pixmap foto = zufallsfoto(800, 600, 3);
    // 500 rounds up to 512 and 400 is already a multiple of 16: 614400 + 65536 = 679936 bytes. The
    // picture itself costs nothing, since it is not scaled.
    const std::uint64_t bedarf = 512u * 400u * 3u + 65536u;
    for (const auto& [zusatz, behalten] : {std::pair{std::uint64_t{0}, false}, std::pair{bedarf, true}}) {
        pixmap_vorrat_freigeben();
        {
            // The braces matter: the pixmap is destroyed at their end, and only then does its
            // memory count as held for reuse. At 2000 * 1000 * 3 = 6000000 bytes it is far larger
            // than the need, so giving it up is enough for the export.
            const std::optional<Pixmap> gross = pixmap_anlegen(2000, 1000, 3);
            ASSERT_TRUE(gross);
        }
        const std::uint64_t vorrat = pixmap_vorrat_bytes();
        ASSERT_GT(vorrat, 0u);
        // the bound counts the memory held for reuse as the intake does
        const ExportErgebnis e = export_bild(foto, 0, 0, 500, 400, 600, 600, vorrat + zusatz);
        ASSERT_FALSE(e.fehler);
        // The amount can be compared exactly because an unscaled export takes no pixmap from the
        // held memory.
        EXPECT_EQ(pixmap_vorrat_bytes(), behalten ? vorrat : 0u) << zusatz;
    }
    // Leaves nothing held over for the tests that follow.
    pixmap_vorrat_freigeben();
}

// On an error the calculated size is still reported where there is one, but picture and stream
// stay empty. Bounds below 21 are refused before any size is worked out, hence 0 x 0 there.
TEST(ExportKern, FehlerUndSkalierteBilder) {
    const Pixmap foto = zufallsfoto(800, 600, 1);
    const struct {
        int x, y, b, h, gb, gh;
        std::optional<ExportFehler> fehler;
        int breite, hoehe;
    } faelle[] = {
        {0, 0, 800, 600, 20, 600, ExportFehler::Grenzen, 0, 0},
        {0, 0, 800, 600, 600, 0, ExportFehler::Grenzen, 0, 0},
        {1, 0, 800, 600, 600, 600, ExportFehler::Abmessungen, 600, 450},
        {0, 0, 0, 10, 600, 600, ExportFehler::Abmessungen, 0, 10},
        {0, 0, 1, 600, 21, 21, ExportFehler::Abmessungen, 0, 21},
        {0, 0, 800, 600, 600, 600, std::nullopt, 600, 450},
        {10, 20, 601, 580, 600, 600, std::nullopt, 600, 579},
    };
    for (const auto& f : faelle) {
        const ExportErgebnis e = export_bild(foto, f.x, f.y, f.b, f.h, f.gb, f.gh, reichlich);
        EXPECT_EQ(e.fehler, f.fehler) << f.x << " " << f.b << "x" << f.h << " in " << f.gb << "x" << f.gh;
        EXPECT_EQ(e.masse.breite, f.breite) << f.b << "x" << f.h;
        EXPECT_EQ(e.masse.hoehe, f.hoehe) << f.b << "x" << f.h;
        EXPECT_EQ(e.bild.leer(), f.fehler.has_value());
        EXPECT_EQ(e.strom.has_value(), !f.fehler.has_value());
        // Without a picture there is nothing more to compare.
        if (f.fehler) continue;
        // a scaled picture is a pixmap of its own with the photo's channels
        EXPECT_EQ(e.bild.breite, f.breite);
        EXPECT_EQ(e.bild.hoehe, f.hoehe);
        EXPECT_EQ(e.bild.kanaele, 1);
        EXPECT_NE(e.bild.speicher, foto.speicher);
    }
}

TEST(NamenNormalisieren, Tabelle) {
    // Blanks at the ends go, capitals become small, each inner blank becomes an underscore of its
    // own, and .jpg is added unless the name already ends in it. FOTO.JPG gains no second ending,
    // so the lower-casing has to come before that check. Path parts and backslashes stay as they
    // are.
    const std::pair<const char*, const char*> faelle[] = {
        {"  Urlaub  Bild  ", "urlaub__bild.jpg"},
        {"FOTO.JPG", "foto.jpg"},
        {"foto.jpeg", "foto.jpeg.jpg"},
        {"ÄRGER Straße", "ärger_straße.jpg"},
        {"\tx\n", "x.jpg"},
        {"../Bilder/A B", "../bilder/a_b.jpg"},
        {"a\\B", "a\\b.jpg"},
        {"foto.jpg", "foto.jpg"},
    };
    for (const auto& [ein, aus] : faelle)
        EXPECT_EQ(namen_normalisieren(QString::fromUtf8(ein)), QString::fromUtf8(aus)) << ein;
}

// What the scripted dialogs answer and what they were asked.
struct Skript {
    // Answers are taken from the front, one for each question. An empty queue stands for a dialog
    // that was cancelled.
    std::deque<QString> namen;
    std::deque<TAntwort> antworten;
    // The names in the order in which the collision dialog was shown them.
    QStringList geklaert;
    int gefragt = 0;
    int bild_breite = 0;
    int bild_hoehe = 0;
    int bild_kanaele = 0;
    float export_faktor = 0.0f;
} skript;

QString erfragen(const Pixmap& bild, const QString&, int, float export_faktor, const QString&, const QString&,
                 int, int) {
    // The count rises before the answer is chosen, so cancelled dialogs are counted too.
    ++skript.gefragt;
    skript.bild_breite = bild.breite;
    skript.bild_hoehe = bild.hoehe;
    skript.bild_kanaele = bild.kanaele;
    skript.export_faktor = export_faktor;
    // A null string is how the name dialog reports cancelling.
    if (skript.namen.empty()) return QString();
    QString n = skript.namen.front();
    skript.namen.pop_front();
    return n;
}

TAntwort klaeren(const QString& zielname, const Pixmap&, int, int) {
    skript.geklaert << zielname;
    // A default TAntwort means cancelled: speichern then gives up without writing.
    if (skript.antworten.empty()) return {};
    TAntwort a = skript.antworten.front();
    skript.antworten.pop_front();
    return a;
}

// A file that cannot be opened gives the same empty array as an empty file; tests that care about
// the difference ask QFile::exists.
QByteArray inhalt(const QString& name) {
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every test begins with an 800 x 600 colour photo, an empty script and both name dialogs
// replaced, so no test waits for input. A test that needs another photo calls foto_setzen again.
class Speichern : public MitProgramm {
  protected:
    void SetUp() override {
        MitProgramm::SetUp();
        // The script outlives a single test. Without this reset, answers left unused by one test
        // would be given in the next.
        skript = {};
        nahtstellen.namen_erfragen = erfragen;
        nahtstellen.namen_klaeren = klaeren;
        foto_setzen(800, 600, 3);
    }

    // A photo in memory with structure in every channel.
    static void foto_setzen(int b, int h, int kanaele) {
        auto foto = pixmap_anlegen(b, h, kanaele);
        ASSERT_TRUE(foto);
        // i / kanaele is the pixel column and i % kanaele shifts the wave for each channel, so
        // swapped channels would show. The values stay between 28 and 228 and need no clipping.
        // The waves are smooth, which keeps the loss from JPEG small enough to compare pixels.
        for (int y = 0; y < h; ++y)
            for (int i = 0; i < b * kanaele; ++i)
                foto->zeile(y)[i] = static_cast<std::uint8_t>(
                    128 + 100 * std::sin((i / kanaele) / 37.0 + i % kanaele) * std::cos(y / 23.0));
        zustand.foto = *foto;
        zustand.bild_geladen = 1;
    }

    QString status() const { return zustand.statuszeile->text(); }
};

// Whether a value was accepted shows in the name dialog being reached. The script holds no name,
// so the dialog is cancelled and the status line stays empty even for good values.
TEST_F(Speichern, GrenzenUnter21WerdenAbgewiesen) {
    struct Fall {
        const char* b;
        const char* h;
        bool angenommen;
    };
    // Digits at the start are enough, so 600px counts as 600. Text without them is refused like a
    // number that is too small.
    const Fall faelle[] = {{"20", "600", false},  {"600", "20", false},      {"21", "21", true},
                           {"abc", "600", false}, {"600px", "600 px", true}, {"", "", false}};
    for (const auto& f : faelle) {
        // All cases share one fixture, so messages, status line and counter have to be cleared
        // before each call.
        dialoge.nachrichten.clear();
        zustand.statuszeile->clear();
        skript.gefragt = 0;
        zustand.feld_max_breite->setText(QString::fromLatin1(f.b));
        zustand.feld_max_hoehe->setText(QString::fromLatin1(f.h));
        speichern(0, 0, 800, 600, 0);
        const QString text = QStringLiteral("Die Werte für Breite und Höhe müssen größer als 20 sein");
        EXPECT_EQ(skript.gefragt, f.angenommen ? 1 : 0) << f.b << " " << f.h;
        EXPECT_EQ(status(), f.angenommen ? QString() : text) << f.b << " " << f.h;
        EXPECT_EQ(dialoge.texte(), f.angenommen ? QStringList() : QStringList{text}) << f.b << " " << f.h;
    }
}

TEST_F(Speichern, RechteckAusserhalbOderLeer) {
    struct Fall {
        int x, y, b, h;
    };
    // In the last case x + b exceeds the range of a 32-bit int. A check that simply added them
    // could wrap to a negative number and accept the rectangle.
    const Fall faelle[] = {{-1, 0, 10, 10},  {0, -1, 10, 10}, {1, 0, 800, 600},
                           {0, 1, 800, 600}, {0, 0, 0, 10},   {0, 0, 10, 0},
                           {0, 0, -5, 10},   {0, 0, 1, 600},  {2147483647, 0, 2, 2}};
    // 1 x 600 fits the photo but scales to a width of 0
    zustand.feld_max_hoehe->setText(QStringLiteral("21"));
    zustand.statuszeile->setText(QStringLiteral("vorher"));
    for (const auto& f : faelle) {
        speichern(f.x, f.y, f.b, f.h, 1);
        EXPECT_EQ(skript.gefragt, 0) << f.x << " " << f.y << " " << f.b << " " << f.h;
    }
    // One message for each rectangle and nothing else: a missing or doubled message changes the
    // length of the list.
    EXPECT_EQ(dialoge.texte(),
              QStringList(static_cast<qsizetype>(std::size(faelle)), "Ungültige Abmessungen"));
    EXPECT_EQ(skript.gefragt, 0);
    EXPECT_EQ(status(), "vorher");
    EXPECT_TRUE(QDir().entryList(QDir::Files).isEmpty());
}

TEST_F(Speichern, AusschnittWirdGeschriebenWieDieReferenz) {
    skript.namen = {QStringLiteral("  Urlaub  Bild  ")};
    speichern(100, 50, 601, 400, 1);
    EXPECT_EQ(skript.bild_breite, 600);
    EXPECT_EQ(skript.bild_hoehe, 399);
    // The width decides: 601 / 600 is about 1.0017, while 400 is within its bound. The dialog and
    // the global state must both get this factor.
    EXPECT_EQ(skript.export_faktor, 601.0f / 600.0f);
    EXPECT_EQ(zustand.export_faktor, 601.0f / 600.0f);
    EXPECT_EQ(status(), "Der Ausschnitt wurde als urlaub__bild.jpg gespeichert");
    ASSERT_EQ(dialoge.nachrichten.size(), 1u);
    EXPECT_EQ(dialoge.nachrichten[0].text,
              "Der Ausschnitt wurde unter dem Namen 'urlaub__bild.jpg' gespeichert");
    EXPECT_FALSE(dialoge.nachrichten[0].ernst);

    const QByteArray datei = inhalt(QStringLiteral("urlaub__bild.jpg"));
    bool sof0 = false;
    // 0xC2 would be a progressive picture, 0xE1 the segment that carries Exif data and 0xFE a
    // comment. None of them may be in the file, and a baseline header 0xC0 must be.
    for (const auto& s : jpeg_hilfen::segmente(datei)) {
        EXPECT_NE(s.marker, 0xC2);
        EXPECT_NE(s.marker, 0xE1);
        EXPECT_NE(s.marker, 0xFE);
        if (s.marker == 0xC0) {
            sof0 = true;
            // In the frame header the count follows one byte of precision and two bytes each for
            // height and width, so it lies at offset 5.
            EXPECT_EQ(static_cast<unsigned char>(datei[s.anfang + 5]), 3u) << "components";
        }
    }
    EXPECT_TRUE(sof0);
    // Converting to RGB888 gives three bytes a pixel in the channel order of the reference,
    // whatever format the decoder chose.
    const QImage gelesen = QImage::fromData(datei, "JPG").convertToFormat(QImage::Format_RGB888);
    ASSERT_EQ(gelesen.size(), QSize(600, 399));
    const auto referenz = bilinear_skalieren(zustand.foto.sicht(100, 50, 601, 400), 600, 399);
    ASSERT_TRUE(referenz);
    double abweichung = 0;
    for (int y = 0; y < 399; ++y)
        for (int i = 0; i < 600 * 3; ++i)
            abweichung += std::abs(gelesen.constScanLine(y)[i] - referenz->zeile(y)[i]);
    // JPEG loses detail, so the bytes cannot match exactly. A mean difference below 3 of 255
    // levels still rules out a shifted cut or swapped channels.
    EXPECT_LT(abweichung / (600.0 * 399 * 3), 3.0);
}

// A photo with one channel is read back from its file with three. They may differ by 1, since the
// conversion from the stored colours rounds.
TEST_F(Speichern, GrauesBildWirdDreiGleicheKanaele) {
    foto_setzen(300, 200, 1);
    skript.namen = {QStringLiteral("grau")};
    speichern(0, 0, 300, 200, 0);
    EXPECT_EQ(status(), "Das Bild wurde als grau.jpg gespeichert");
    Pixmap gelesen;
    ASSERT_EQ(jpeg_lesen("grau.jpg", gelesen), LeseErgebnis::Gelesen);
    ASSERT_EQ(gelesen.kanaele, 3);
    EXPECT_EQ(gelesen.breite, 300);
    int ungleich = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) {
            const std::uint8_t* p = gelesen.zeile(y) + x * 3;
            // Each pixel counts once at most, however many of its channels differ.
            ungleich += std::abs(p[0] - p[1]) > 1 || std::abs(p[1] - p[2]) > 1;
        }
    EXPECT_EQ(ungleich, 0);
}

// The need is 718200 + 795136 = 1513336 bytes. One byte less is refused before the name dialog,
// and exactly that much is saved.
TEST_F(Speichern, ZuGrossFuerDieSpeichergrenzeLaesstFotoUndAuswahl) {
    pixmap_vorrat_freigeben();
    // 601 x 400 -> 600 x 399: 718200 bytes of picture, 608 x 400 x 3 + 65536 = 795136 of stream at its worst
    static std::uint64_t grenze = 0;
    nahtstellen.speichergrenze = [] { return grenze; };
    // Kept only to compare addresses: the photo must still lie in the same memory afterwards.
    const std::uint8_t* pixel = zustand.foto.speicher.get();
    // The edges match the cut that is saved: 701 - 100 = 601.
    zustand.auswahl_x1 = 100;
    zustand.auswahl_x2 = 701;
    for (const auto& [bytes, angenommen] :
         {std::pair{718200u + 795136u - 1u, false}, std::pair{718200u + 795136u, true}}) {
        grenze = bytes;
        dialoge.nachrichten.clear();
        zustand.statuszeile->setText(QStringLiteral("vorher"));
        skript.gefragt = 0;
        // Assigned anew in each round, because the refused round never asks and leaves its name in
        // the queue.
        skript.namen = {QStringLiteral("gross")};
        speichern(100, 50, 601, 400, 1);
        EXPECT_EQ(skript.gefragt, angenommen ? 1 : 0) << bytes;
        EXPECT_EQ(status(), angenommen ? QStringLiteral("Der Ausschnitt wurde als gross.jpg gespeichert")
                                       : QStringLiteral("Der Ausschnitt ist zu groß"))
            << bytes;
        EXPECT_EQ(dialoge.texte(),
                  QStringList{angenommen ? QStringLiteral(
                                               "Der Ausschnitt wurde unter dem Namen 'gross.jpg' gespeichert")
                                         : QStringLiteral("Der Ausschnitt ist zu groß")})
            << bytes;
        EXPECT_EQ(QFile::exists(QStringLiteral("gross.jpg")), angenommen) << bytes;
        // the program goes on with its photo and its selection
        EXPECT_EQ(zustand.foto.speicher.get(), pixel);
        EXPECT_EQ(zustand.bild_geladen, 1);
        EXPECT_EQ(zustand.auswahl_x1, 100);
        EXPECT_EQ(zustand.auswahl_x2, 701);
    }
}

// Cancelling at the first dialog leaves even the old status text alone, unlike cancelling at the
// collision dialog.
TEST_F(Speichern, NamensdialogAbgebrochenAendertNichts) {
    zustand.statuszeile->setText(QStringLiteral("vorher"));
    speichern(0, 0, 800, 600, 0);
    EXPECT_EQ(skript.gefragt, 1);
    EXPECT_EQ(status(), "vorher");
    EXPECT_TRUE(dialoge.nachrichten.empty());
    EXPECT_TRUE(QDir().entryList(QDir::Files).isEmpty());
}

TEST_F(Speichern, ErsetzenUeberschreibtDieVorhandeneDatei) {
    QFile alt(QStringLiteral("foto.jpg"));
    ASSERT_TRUE(alt.open(QIODevice::WriteOnly));
    alt.write("alt");
    alt.close();
    skript.namen = {QStringLiteral("Foto")};
    // The 1 asks for the existing file to be overwritten; with 0 the name is taken as a new
    // suggestion.
    skript.antworten = {TAntwort{QStringLiteral("foto"), 1}};
    speichern(0, 0, 800, 600, 0);
    // The dialog is shown the normalised name: Foto has become foto.jpg before the search for an
    // existing file.
    EXPECT_EQ(skript.geklaert, QStringList{"foto.jpg"});
    EXPECT_EQ(status(), "Das Bild wurde als foto.jpg gespeichert");
    // FF D8 opens every JPEG file, so the three letters written before are gone.
    EXPECT_TRUE(inhalt(QStringLiteral("foto.jpg")).startsWith("\xff\xd8"));
}

TEST_F(Speichern, VergebenerNameFragtErneutBisFrei) {
    // Each file holds its own name, so an overwritten or swapped file would show in the checks at
    // the end.
    for (const char* name : {"foto.jpg", "foto2.jpg"}) {
        QFile f(QString::fromLatin1(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(name);
    }
    skript.namen = {QStringLiteral("foto")};
    // Every new suggestion is normalised and checked again: Foto2 becomes foto2.jpg, which is
    // taken, and foto 3 becomes foto_3.jpg, which is free.
    skript.antworten = {TAntwort{QStringLiteral("Foto2"), 0}, TAntwort{QStringLiteral("foto 3"), 0}};
    speichern(0, 0, 800, 600, 1);
    EXPECT_EQ(skript.geklaert, QStringList({"foto.jpg", "foto2.jpg"}));
    EXPECT_EQ(status(), "Der Ausschnitt wurde als foto_3.jpg gespeichert");
    EXPECT_EQ(inhalt(QStringLiteral("foto.jpg")), "foto.jpg");
    EXPECT_EQ(inhalt(QStringLiteral("foto2.jpg")), "foto2.jpg");
    EXPECT_TRUE(QFile::exists(QStringLiteral("foto_3.jpg")));
}

// No answer is scripted, so the collision dialog counts as cancelled. The status line says so, but
// no message box appears.
TEST_F(Speichern, KollisionAbgebrochenSpeichertNichts) {
    QFile f(QStringLiteral("foto.jpg"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("alt");
    f.close();
    skript.namen = {QStringLiteral("foto")};
    speichern(0, 0, 800, 600, 1);
    EXPECT_EQ(status(), "Es wurde nichts gespeichert");
    EXPECT_TRUE(dialoge.nachrichten.empty());
    EXPECT_EQ(inhalt(QStringLiteral("foto.jpg")), "alt");
}

// A directory of that name is no file to be replaced, so the collision dialog is skipped and the
// error comes from the write itself.
TEST_F(Speichern, VerzeichnisDesNamensScheitertErnst) {
    ASSERT_TRUE(QDir().mkdir(QStringLiteral("bilder.jpg")));
    skript.namen = {QStringLiteral("bilder")};
    speichern(0, 0, 800, 600, 1);
    EXPECT_TRUE(skript.geklaert.isEmpty());
    // Status line and message box have different wording, and the texts are compared exactly, the
    // double blank included.
    EXPECT_EQ(status(), "Der Ausschnitt konnte  nicht als bilder.jpg gespeichert werden");
    ASSERT_EQ(dialoge.nachrichten.size(), 1u);
    EXPECT_EQ(dialoge.nachrichten[0].text, "Der Ausschnitt konnte nicht gespeichert werden");
    EXPECT_TRUE(dialoge.nachrichten[0].ernst);
}

TEST(SpeichernUnterGrenze, ScheiternderSchreibvorgangLaesstDieAlteDateiStehen) {
    // a full disk as the file-size limit shows it, in a process of its own
    const QByteArray alt(100, 'a');
    QFile f(QStringLiteral("voll.jpg"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(alt);
    f.close();
    // The limit would bind the whole process and every later write in it, so a helper does the
    // saving.
    const grenzprobe::Ende ende =
        grenzprobe::starten({QStringLiteral("schreiben"), QStringLiteral("voll.jpg"), QStringLiteral("50")});
    // Going over the file-size limit raises SIGXFSZ, which ends a process by default. Signal 0
    // with code 1 shows that the helper lived on and reported the failure.
    EXPECT_EQ(ende.signal, 0);
    EXPECT_EQ(ende.code, 1);
    EXPECT_EQ(inhalt(QStringLiteral("voll.jpg")), alt);
    // No half-written file may stay beside the old one. The check covers the whole working
    // directory, so that must hold nothing else.
    EXPECT_EQ(QDir().entryList(QDir::Files), QStringList{"voll.jpg"});
}

} // namespace
