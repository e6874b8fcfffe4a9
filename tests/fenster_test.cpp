// Windows on every desktop: which frames are believed, where an outer frame may go, and the main window laid
// out anew for every client size it gets, with a photo on the canvas fitted anew.

#include "app/anordnung.h"
#include "app/hauptschleife.h"
#include "export/datei_ersetzen.h"
#include "export/jpeg_schreiben.h"
#include "platform/fenster.h"
#include "platform/leinwand.h"
#include "platform/rahmen.h"
#include "platform/system.h"
#include "platform/zeichnen.h"
#include "programm_fixture.h"
#include "workspace/einlesen_kern.h"
#include "workspace/einpassen.h"
#include "workspace/skalieren.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

TEST(RahmenGlaubhaft, NurMoeglicheRaenderZaehlen) {
    const QSize schirm(1920, 1080);
    struct Fall {
        QMargins rand;
        bool abgebildet;
        std::optional<QMargins> erwartet;
    };
    const Fall faelle[] = {
        // openbox, a frame with title bar
        {{1, 20, 1, 5}, false, QMargins(1, 20, 1, 5)},
        {{1, 20, 1, 5}, true, QMargins(1, 20, 1, 5)},
        // a window manager's frame still 1 x 1 around a client of the screen's size
        {{0, 0, -1919, -1079}, true, std::nullopt},
        {{-4, 30, 4, 4}, true, std::nullopt},
        // no decoration: an answer once the window is mapped, before only "nothing known yet"
        {{0, 0, 0, 0}, true, QMargins()},
        {{0, 0, 0, 0}, false, std::nullopt},
        // a frame that leaves the client no room
        {{960, 20, 960, 5}, true, std::nullopt},
        {{1, 1075, 1, 5}, true, std::nullopt},
        {{1, 1070, 1, 5}, true, QMargins(1, 1070, 1, 5)},
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(rahmen_glaubhaft(f.rand, f.abgebildet, schirm), f.erwartet)
            << f.rand.left() << "," << f.rand.top() << "," << f.rand.right() << "," << f.rand.bottom() << " "
            << f.abgebildet;
}

TEST(RahmenLogisch, DerRahmenFuelltDenSchirmBeiJedemVerhaeltnis) {
    struct Fall {
        QMargins geraet;
        double verhaeltnis;
        QMargins erwartet;
    };
    const Fall faelle[] = {
        // at 1 the window manager's numbers as they are
        {{1, 22, 1, 5}, 1.0, {1, 22, 1, 5}},
        // openbox at 2, 1.5 and 1.25: an odd margin has no exact place, the frame reaches past the edge
        {{1, 22, 1, 5}, 2.0, {0, 11, 0, 2}},
        {{1, 22, 1, 5}, 1.5, {0, 14, 0, 3}},
        {{1, 22, 1, 5}, 1.25, {0, 17, 0, 4}},
        {{4, 30, 4, 4}, 2.0, {2, 15, 2, 2}},
        // a frame still 1 x 1 stays impossible
        {{0, 0, -3839, -2159}, 2.0, {0, 0, -1920, -1080}},
    };
    for (const Fall& f : faelle) {
        const QMargins logisch = rahmen_logisch(f.geraet, f.verhaeltnis);
        EXPECT_EQ(logisch, f.erwartet) << f.verhaeltnis;
        if (f.geraet.right() < 0) continue;
        // Qt puts a client at logical x on device pixel round(x × ratio): the frame's edge then lies on the
        // screen's edge or less than one logical pixel past it, never inside
        for (const auto& [rand, teil] :
             {std::pair{f.geraet.left(), logisch.left()}, std::pair{f.geraet.top(), logisch.top()},
              std::pair{f.geraet.right(), logisch.right()}, std::pair{f.geraet.bottom(), logisch.bottom()}}) {
            const int ueberstand = rand - qRound(teil * f.verhaeltnis);
            EXPECT_GE(ueberstand, 0) << f.verhaeltnis << " " << rand;
            EXPECT_LT(ueberstand, f.verhaeltnis) << f.verhaeltnis << " " << rand;
        }
    }
}

TEST(RahmenImArbeitsbereich, TitelleisteNieUeberDemSchirm) {
    struct Fall {
        QRect aussen;
        QRect bereich;
        QRect erwartet;
    };
    const Fall faelle[] = {
        // the whole screen without panels
        {{0, 0, 1920, 1080}, {0, 0, 1920, 1080}, {0, 0, 1920, 1080}},
        // a panel at the bottom: the frame is cut to the work area
        {{0, 0, 1920, 1080}, {0, 0, 1920, 1059}, {0, 0, 1920, 1059}},
        // a panel at the top: the frame comes down below it
        {{0, 0, 1920, 1080}, {0, 30, 1920, 1050}, {0, 30, 1920, 1050}},
        // a title bar above the screen goes back onto it
        {{0, -21, 640, 625}, {0, 0, 1920, 1080}, {0, 0, 640, 625}},
        // a dialog reaching past the bottom moves up, one past the right edge moves left
        {{640, 600, 640, 625}, {0, 0, 1920, 1059}, {640, 434, 640, 625}},
        {{1500, 10, 640, 625}, {0, 0, 1920, 1080}, {1280, 10, 640, 625}},
        // a centred dialog stays where it is
        {{640, 227, 640, 625}, {0, 0, 1920, 1080}, {640, 227, 640, 625}},
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(in_arbeitsbereich(f.aussen, f.bereich), f.erwartet)
            << f.aussen.x() << "," << f.aussen.y() << " " << f.bereich.height();
}

TEST(EckenUmrechnen, DieselbenFotopixelAufDerNeuenKopie) {
    struct Fall {
        Ecken ecken;
        float alt, neu;
        int breite, hoehe;
        Ecken erwartet;
    };
    const Fall faelle[] = {
        // 4000 x 3000 from a canvas of 1880 x 924 (factor 3000/924) to 1876 x 874 (3000/874)
        {{100, 20, 400, 500}, 3000.0f / 924.0f, 3000.0f / 874.0f, 1165, 874, {95, 19, 378, 473}},
        // larger again: the same corners back
        {{95, 19, 378, 473}, 3000.0f / 874.0f, 3000.0f / 924.0f, 1232, 924, {100, 20, 400, 500}},
        // a drag upward (y2 above y1) keeps its direction
        {{10, 300, 60, 100}, 2.0f, 4.0f, 500, 375, {5, 150, 30, 50}},
        // the edge of the old copy stays on the new one
        {{0, 0, 1000, 750}, 4.0f, 6.0f, 667, 500, {0, 0, 667, 500}},
    };
    for (const Fall& f : faelle) {
        const Ecken e = ecken_umrechnen(f.ecken, f.alt, f.neu, f.breite, f.hoehe);
        EXPECT_EQ(std::tie(e.x1, e.y1, e.x2, e.y2),
                  std::tie(f.erwartet.x1, f.erwartet.y1, f.erwartet.x2, f.erwartet.y2))
            << f.ecken.x1 << "," << f.ecken.y1 << " " << f.alt << " -> " << f.neu;
    }
}

class FensterGroesse : public MitProgramm {
  protected:
    QTemporaryDir ordner;

    // A photo of b x h on disk, dropped on the main window.
    void foto_laden(int b, int h) {
        auto foto = pixmap_anlegen(b, h, 3);
        ASSERT_TRUE(foto);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < b * 3; ++x)
                foto->zeile(y)[x] = static_cast<std::uint8_t>((x / 3 + y) % 256);
        const QString pfad = ordner.filePath(QStringLiteral("foto.jpg"));
        const std::optional<QByteArray> jpeg = jpeg_kodieren(foto->sicht());
        ASSERT_TRUE(jpeg);
        ASSERT_TRUE(datei_ersetzen(pfad, *jpeg));
        Ereignis e;
        e.art = EreignisArt::FensterAnnahme;
        e.quelle = zustand.hauptfenster;
        e.text = pfad;
        ereignis_verarbeiten(e);
        ASSERT_EQ(zustand.bild_geladen, 1);
    }

    // The client size a window manager, a tiling layout or a compositor gives the main window.
    static void client_groesse(int w, int h) {
        zustand.hauptfenster->resize(w, h);
        QCoreApplication::processEvents();
    }

    static void anordnung_pruefen(const char* was) {
        const int w = zustand.hauptfenster->width();
        const int h = zustand.hauptfenster->height() - zustand.hauptfenster->menuBar()->height();
        EXPECT_EQ(zustand.hauptpanel->geometry(), QRect(0, zustand.hauptfenster->menuBar()->height(), w, h))
            << was;
        const HauptAnordnung a = hauptfenster_anordnung(w, h);
        EXPECT_EQ(zustand.leinwand->geometry(), a.leinwand) << was;
        // a canvas without area keeps its last surface
        if (!a.leinwand.isEmpty()) {
            EXPECT_EQ(zustand.leinwand->flaeche().size(), a.leinwand.size()) << was;
        }
        EXPECT_EQ(zustand.knopf_bild_speichern->geometry(), a.bild_speichern) << was;
        EXPECT_EQ(zustand.knopf_auswahl_speichern->geometry(), a.auswahl_speichern) << was;
        EXPECT_EQ(zustand.knopf_beenden->geometry(), a.beenden) << was;
        EXPECT_EQ(zustand.feld_hoehe->geometry(), a[Werkzeug::feld_hoehe]) << was;
        EXPECT_EQ(zustand.statuszeile->geometry(), a[Werkzeug::statuszeile]) << was;
    }
};

// Tiled, maximised, restored: each client size gets the layout made for it.
TEST_F(FensterGroesse, JedeClientGroesseBekommtIhreAnordnung) {
    const QSize groessen[] = {{1916, 1030}, {1920, 1039}, {1280, 700}, {1920, 1080}};
    for (const QSize& g : groessen) {
        client_groesse(g.width(), g.height());
        ASSERT_EQ(zustand.hauptfenster->size(), g);
        anordnung_pruefen(qPrintable(QStringLiteral("%1 x %2").arg(g.width()).arg(g.height())));
    }
}

// A photo on the canvas is fitted to the new canvas as the intake fits it; the selection stays on its photo
// pixels and the readouts stay as they were.
TEST_F(FensterGroesse, FotoUndAuswahlFolgenDerLeinwand) {
    foto_laden(4000, 3000);
    zustand.auswahl_x1 = 100;
    zustand.auswahl_y1 = 20;
    zustand.auswahl_x2 = 400;
    zustand.auswahl_y2 = 500;
    zustand.auswahl_aktiv = 1;
    zustand.auswahl_fertig = 1;
    const float faktor_vorher = zustand.anzeige_faktor;
    const QStringList ablesungen_vorher = {zustand.feld_x->text(), zustand.feld_y->text(),
                                           zustand.feld_breite->text(), zustand.feld_hoehe->text(),
                                           zustand.feld_verhaeltnis->text()};

    client_groesse(1280, 700);
    const QSize leinwand = zustand.leinwand->size();
    const AnzeigeMasse m = anzeige_masse(4000, 3000, leinwand.width(), leinwand.height());
    EXPECT_NE(m.faktor, faktor_vorher);
    EXPECT_EQ(zustand.anzeige_faktor, m.faktor);
    EXPECT_EQ(zustand.anzeige_breite, m.breite);
    EXPECT_EQ(zustand.anzeige_hoehe, m.hoehe);
    // the very copy the intake makes for this canvas
    EXPECT_EQ(zustand.anzeige_bild,
              als_qimage(bilinear_skalieren_anzeige(zustand.foto.sicht(), m.breite, m.hoehe)));
    const Ecken e = ecken_umrechnen({100, 20, 400, 500}, faktor_vorher, m.faktor, m.breite, m.hoehe);
    EXPECT_EQ(std::tie(zustand.auswahl_x1, zustand.auswahl_y1, zustand.auswahl_x2, zustand.auswahl_y2),
              std::tie(e.x1, e.y1, e.x2, e.y2));
    EXPECT_EQ((QStringList{zustand.feld_x->text(), zustand.feld_y->text(), zustand.feld_breite->text(),
                           zustand.feld_hoehe->text(), zustand.feld_verhaeltnis->text()}),
              ablesungen_vorher);
    EXPECT_TRUE(zustand.leinwand->veraltet());

    // back to the first size: the first scale and corners again
    client_groesse(1920, 1080 - 21);
    client_groesse(1920, 1080);
    const AnzeigeMasse zurueck =
        anzeige_masse(4000, 3000, zustand.leinwand->width(), zustand.leinwand->height());
    EXPECT_EQ(zustand.anzeige_faktor, zurueck.faktor);
    EXPECT_EQ(zustand.anzeige_bild.size(), QSize(zurueck.breite, zurueck.hoehe));
}

// A photo smaller than either canvas keeps its copy; a window without a canvas area changes nothing.
TEST_F(FensterGroesse, KleinesFotoUndFlacheLeinwandBleibenStehen) {
    foto_laden(300, 200);
    const QImage kopie = zustand.anzeige_bild;
    client_groesse(1000, 600);
    EXPECT_EQ(zustand.anzeige_faktor, 1.0f);
    EXPECT_EQ(zustand.anzeige_bild.constBits(), kopie.constBits());
    client_groesse(30, 100);
    anordnung_pruefen("30 x 100");
    EXPECT_EQ(zustand.anzeige_faktor, 1.0f);
    EXPECT_EQ(zustand.anzeige_breite, 300);
}

using FensterGroesseTod = FensterGroesse;

// A close or drop record of any window but the main window (a dialog gone meanwhile) does not reach the main
// window's handling: the program goes on (its own exit code 7 here, not programm_beenden's 0).
TEST_F(FensterGroesseTod, FremdesSchliessenErreichtDasHauptfensterNicht) {
    GTEST_FLAG_SET(death_test_style, "fast");
    QWidget anderes;
    Ereignis e;
    e.art = EreignisArt::FensterSchliessen;
    e.quelle = &anderes;
    EXPECT_EXIT(
        {
            ereignis_verarbeiten(e);
            prozess_beenden(7);
        },
        ::testing::ExitedWithCode(7), "");
    e.art = EreignisArt::FensterAnnahme;
    e.text = QStringLiteral("fremd.jpg");
    ereignis_verarbeiten(e);
    EXPECT_TRUE(dialoge.nachrichten.empty());
}

// Whether a window goes to the top of the work area follows the frame it will really get: a frame that
// becomes known before the show decides again, either way.
TEST(AussenRahmenOben, FolgtDemRahmenVorDemZeigen) {
    DialogFenster fenster(nullptr);
    const QRect bereich = arbeitsbereich();
    const QRect mitte(bereich.x() + 10, bereich.y() + 100, 200, 300);
    fenster.aussen_rahmen().setzen(mitte, QMargins(),
                                   [](const QSize& klient) { return klient.height() < 280; });
    EXPECT_EQ(fenster.aussen_rahmen().aussen(), mitte);
    // a title bar of 30: 265 pixels of client are too few
    fenster.aussen_rahmen().rahmen_melden(QMargins(1, 30, 1, 5));
    EXPECT_EQ(fenster.aussen_rahmen().aussen(), mitte.translated(0, bereich.y() - mitte.y()));
    EXPECT_EQ(fenster.aussen_rahmen().angefordert(), QSize(198, 265));
    // a thinner one leaves 285: back to the middle
    fenster.aussen_rahmen().rahmen_melden(QMargins(1, 10, 1, 5));
    EXPECT_EQ(fenster.aussen_rahmen().aussen(), mitte);
    // once shown, a frame reported later moves nothing
    fenster.aussen_rahmen().zeigen([&] { fenster.show(); });
    fenster.aussen_rahmen().rahmen_melden(QMargins(1, 40, 1, 5));
    EXPECT_EQ(fenster.aussen_rahmen().aussen(), mitte);
}

} // namespace
