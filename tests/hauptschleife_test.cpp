// The main loop's dispatch: each record reaches its handler with the right arguments, the rest is dropped.

#include "app/beenden.h"
#include "app/hauptschleife.h"
#include "app/menue.h"
#include "export/datei_ersetzen.h"
#include "export/jpeg_schreiben.h"
#include "platform/fenster.h"
#include "platform/gadgets.h"
#include "platform/leinwand.h"
#include "programm_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Feeds hand-built records to ereignis_verarbeiten and checks what the handlers leave in zustand,
// in the recorded dialogs and in gefragt. The photo for the save tests also goes in through the
// dispatch, so foto_laden has to run before a save button is triggered. For those tests the name
// dialog is swapped for a function that notes what it was asked and gives back an empty name.
// gefragt outlives a single test and is therefore cleared just before the event that should fill
// it. The routes that end the process are checked in child processes.
class Hauptschleife : public MitProgramm {
  protected:
    // Menu records here have no source and carry the command in daten; mouse records carry the
    // button number there.
    static Ereignis ereignis(EreignisArt art, QObject* quelle = nullptr, int daten = 0) {
        Ereignis e;
        e.art = art;
        e.quelle = quelle;
        e.daten = daten;
        return e;
    }

    // A photo of b x h pixels on disk, loaded as a drop would.
    void foto_laden(int b, int h) {
        // The helper returns void because gtest's ASSERT macros leave the function with a plain
        // return.
        auto foto = pixmap_anlegen(b, h, 3);
        ASSERT_TRUE(foto);
        // Each row gets one grey value in all three channels; the remainder keeps it within a
        // byte, so row 256 starts again at 0. Filling by row makes no assumption about the
        // distance between rows.
        for (int y = 0; y < h; ++y)
            std::fill_n(foto->zeile(y), b * 3, static_cast<std::uint8_t>(y % 256));
        const std::optional<QByteArray> jpeg = jpeg_kodieren(foto->sicht());
        ASSERT_TRUE(jpeg);
        ASSERT_TRUE(datei_ersetzen(QStringLiteral("foto.jpg"), *jpeg));
        Ereignis e = ereignis(EreignisArt::FensterAnnahme, zustand.hauptfenster);
        e.text = QStringLiteral("foto.jpg");
        ereignis_verarbeiten(e);
        // Loading has finished by the time ereignis_verarbeiten returns, so callers can go
        // straight on to a save.
        ASSERT_EQ(zustand.bild_geladen, 1);
    }
};

// What the last save asked the name dialog for.
struct Gefragt {
    // -1 means the dialog was never asked, which no real size or flag could be confused with.
    int breite = -1;
    int hoehe = -1;
    int ausschnitt = -1;
    QString frage;
} gefragt;

// Matches the signature of nahtstellen.namen_erfragen. The null name it returns ends the save
// without a message.
QString nichts_speichern(const Pixmap& bild, const QString& frage, int ausschnitt, float, const QString&,
                         const QString&, int, int) {
    gefragt = {bild.breite, bild.hoehe, ausschnitt, frage};
    return QString();
}

TEST_F(Hauptschleife, AuswahlSpeichernLiestDieAblesungenAlsGanzeZahlen) {
    foto_laden(4000, 3000);
    nahtstellen.namen_erfragen = nichts_speichern;
    // The selection lies inside the 4000 x 3000 photo: 12 + 3264 = 3276 across and 34 + 1836 =
    // 1870 down.
    zustand.feld_x->setText(QStringLiteral("12"));
    zustand.feld_y->setText(QStringLiteral("34"));
    zustand.feld_breite->setText(QStringLiteral("3264.00000"));
    zustand.feld_hoehe->setText(QStringLiteral("1836.00000"));
    gefragt = {};
    ereignis_verarbeiten(ereignis(EreignisArt::GadgetAktion, zustand.knopf_auswahl_speichern));
    // 3264 x 1836 scaled by 5.44 to fit 600 x 600
    EXPECT_EQ(gefragt.breite, 600);
    // 1836 / 5.44 is 337.5, and the fraction is dropped, not rounded up.
    EXPECT_EQ(gefragt.hoehe, 337);
    EXPECT_EQ(gefragt.ausschnitt, 1);
    EXPECT_EQ(gefragt.frage, "Unter welchem Namen soll der Ausschnitt gespeichert werden?");
    EXPECT_TRUE(dialoge.nachrichten.empty());
}

TEST_F(Hauptschleife, KomplettesBildNimmtDasGanzeFoto) {
    foto_laden(1200, 1101);
    nahtstellen.namen_erfragen = nichts_speichern;
    // A width left in the selection field must not affect saving the whole photo.
    zustand.feld_breite->setText(QStringLiteral("5"));
    gefragt = {};
    ereignis_verarbeiten(ereignis(EreignisArt::GadgetAktion, zustand.knopf_bild_speichern));
    EXPECT_EQ(gefragt.breite, 600);
    // 1200 x 1101 is halved to fit a width of 600, and 550.5 becomes 550.
    EXPECT_EQ(gefragt.hoehe, 550);
    EXPECT_EQ(gefragt.ausschnitt, 0);
    EXPECT_EQ(gefragt.frage, "Unter welchem Namen soll das Bild gespeichert werden?");
}

TEST_F(Hauptschleife, MenueBefehle) {
    ereignis_verarbeiten(ereignis(EreignisArt::MenueAktion, nullptr, TMenue::M_HILFE));
    // A command number without a handler is dropped: three records go in and two messages come
    // out, so the About text is at index 1.
    ereignis_verarbeiten(ereignis(EreignisArt::MenueAktion, nullptr, 999));
    ereignis_verarbeiten(ereignis(EreignisArt::MenueAktion, nullptr, TMenue::M_ABOUT));
    ASSERT_EQ(dialoge.nachrichten.size(), 2u);
    EXPECT_EQ(dialoge.nachrichten[0].text, "Quendrik fragen");
    EXPECT_EQ(dialoge.nachrichten[0].titel, "Kadrino 0.2");
    EXPECT_FALSE(dialoge.nachrichten[0].ernst);
    // Only the tail is compared, since the text begins with a line holding the year.
    EXPECT_TRUE(dialoge.nachrichten[1].text.endsWith("Version: 0.2\n\nDesktop: 1920 x 1080"))
        << dialoge.nachrichten[1].text.toStdString();
}

TEST(UeberText, ZeilenInIhrerReihenfolge) {
    const QStringList zeilen = ueber_text(QStringLiteral("0.2"), 2026, 1920, 1080).split(u'\n');
    // ASSERT, because the lines below index up to 6.
    ASSERT_EQ(zeilen.size(), 7);
    EXPECT_EQ(zeilen[0], "© 2026 Quendrik");
    EXPECT_FALSE(zeilen[1].isEmpty());
    EXPECT_TRUE(zeilen[2].startsWith("EMail: "));
    EXPECT_EQ(zeilen[3], "");
    EXPECT_EQ(zeilen[4], "Version: 0.2");
    EXPECT_EQ(zeilen[5], "");
    EXPECT_EQ(zeilen[6], "Desktop: 1920 x 1080");
}

TEST_F(Hauptschleife, OeffnenRuftDieAufnahmeNurMitEinemPfad) {
    // No path is queued yet, so the dialog counts as cancelled: it is opened with its title and
    // filter, but nothing is loaded and nothing reported.
    ereignis_verarbeiten(ereignis(EreignisArt::MenueAktion, nullptr, TMenue::M_OEFFNEN));
    EXPECT_EQ(dialoge.datei_titel, "Das zuzuschneidende Bild auswählen");
    EXPECT_EQ(dialoge.datei_filter, "Bild-Dateien");
    EXPECT_EQ(dialoge.datei_endung, "jpg");
    EXPECT_TRUE(dialoge.nachrichten.empty());
    dialoge.dateien.push_back(QStringLiteral("/nirgends/urlaub.jpg"));
    ereignis_verarbeiten(ereignis(EreignisArt::MenueAktion, nullptr, TMenue::M_OEFFNEN));
    // The message names the file without its directory, and it is the only one, so the cancelled
    // first attempt added none.
    EXPECT_EQ(dialoge.texte(), QStringList{"Die Datei urlaub.jpg wurde nicht gefunden"});
}

TEST_F(Hauptschleife, RahmenfarbeAusDemFarbdialog) {
    ereignis_verarbeiten(ereignis(EreignisArt::MenueAktion, nullptr, TMenue::M_RAHMENFARBE));
    // The dialog is offered the current frame colour. With no colour chosen, white stays in place.
    EXPECT_EQ(dialoge.farbe_vorgabe, QColor(Qt::white));
    EXPECT_EQ(zustand.rahmenfarbe.rot_anteil, 255);
    dialoge.farbe = QColor(0, 0, 0);
    ereignis_verarbeiten(ereignis(EreignisArt::MenueAktion, nullptr, TMenue::M_RAHMENFARBE));
    EXPECT_EQ(zustand.rahmenfarbe.rot_anteil + zustand.rahmenfarbe.gruen_anteil +
                  zustand.rahmenfarbe.blau_anteil,
              0);
    dialoge.farbe = QColor(10, 20, 30);
    ereignis_verarbeiten(ereignis(EreignisArt::MenueAktion, nullptr, TMenue::M_RAHMENFARBE));
    EXPECT_EQ(dialoge.farbe_vorgabe, QColor(0, 0, 0));
    // Cancelling again, now after a colour was set: 10, 20, 30 is offered and kept.
    dialoge.farbe.reset();
    ereignis_verarbeiten(ereignis(EreignisArt::MenueAktion, nullptr, TMenue::M_RAHMENFARBE));
    EXPECT_EQ(dialoge.farbe_vorgabe, QColor(10, 20, 30));
    EXPECT_EQ(zustand.rahmenfarbe.gruen_anteil, 20);
    // no repaint is asked for
    EXPECT_EQ(ereignisse_wartend(), 0);
}

TEST_F(Hauptschleife, MausknoepfeUndFremdeQuellen) {
    zustand.maus_x = 0;
    // Only button 1 starts or finishes a selection; the other buttons must leave both flags at 0.
    ereignis_verarbeiten(ereignis(EreignisArt::MausRunter, zustand.leinwand, 2));
    ereignis_verarbeiten(ereignis(EreignisArt::MausRunter, zustand.leinwand, 3));
    EXPECT_EQ(zustand.auswahl_aktiv, 0);
    ereignis_verarbeiten(ereignis(EreignisArt::MausRunter, zustand.leinwand, 1));
    EXPECT_EQ(zustand.auswahl_aktiv, 1);
    ereignis_verarbeiten(ereignis(EreignisArt::MausHoch, zustand.leinwand, 2));
    EXPECT_EQ(zustand.auswahl_fertig, 0);
    ereignis_verarbeiten(ereignis(EreignisArt::MausHoch, zustand.leinwand, 1));
    EXPECT_EQ(zustand.auswahl_fertig, 1);

    zustand.feld_max_breite->setText(QStringLiteral("5"));
    // The casts give the braced list one element type, which the loop needs to deduce it.
    for (QObject* fremd : {static_cast<QObject*>(zustand.feld_max_breite),
                           static_cast<QObject*>(zustand.feld_x), static_cast<QObject*>(zustand.statuszeile)})
        ereignis_verarbeiten(ereignis(EreignisArt::GadgetAktion, fremd));
    // The source alone must not trigger a handler: with GadgetAktion this same button ends the
    // program.
    ereignis_verarbeiten(ereignis(EreignisArt::Andere, zustand.knopf_beenden));
    EXPECT_TRUE(dialoge.nachrichten.empty());
    EXPECT_EQ(zustand.statuszeile->text(), "");
}

TEST_F(Hauptschleife, ProportionUndQuerformat) {
    zustand.box_proportion->setCurrentText(QStringLiteral("16:9"));
    ereignis_verarbeiten(ereignis(EreignisArt::GadgetAktion, zustand.box_proportion));
    // The ratio is height over width, so 16:9 gives 9 / 16 = 0.5625; the button then turns it into
    // its reciprocal.
    EXPECT_FLOAT_EQ(zustand.verhaeltnis, 0.5625f);
    ereignis_verarbeiten(ereignis(EreignisArt::GadgetAktion, zustand.knopf_querformat));
    EXPECT_FLOAT_EQ(zustand.verhaeltnis, 16.0f / 9.0f);
}

using HauptschleifeTod = Hauptschleife;

TEST_F(HauptschleifeTod, VierWegeEndenMitNull) {
    // The fast style forks at the statement itself, so the child already has the fixture's widgets
    // and zustand.
    GTEST_FLAG_SET(death_test_style, "fast");
    // Each exit happens in a child, so the test goes on to the next route. The empty pattern
    // accepts any error output.
    EXPECT_EXIT(ereignis_verarbeiten(ereignis(EreignisArt::FensterSchliessen, zustand.hauptfenster)),
                ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(ereignis_verarbeiten(ereignis(EreignisArt::GadgetAktion, zustand.knopf_beenden)),
                ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(ereignis_verarbeiten(ereignis(EreignisArt::MenueAktion, nullptr, TMenue::M_VERLASSEN)),
                ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(programm_beenden(), ::testing::ExitedWithCode(0), "");
}

} // namespace
