// The crop selection: dragging, the ratio lock, the readouts and the save button.

#include "platform/gadgets.h"
#include "programm_fixture.h"
#include "workspace/auswahl.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// With a ratio set, the mouse row is ignored (0 is passed throughout): the height is the width
// times the ratio, rounded, and if it passes the lower edge it is cut there and the width derived
// back. Third case: 800 * 0.5625 = 450 from row 100 ends at 550, past 400, so the height becomes
// 300 and the width 300 / 0.5625 = 533.
TEST(AuswahlZiehen, GesperrtesVerhaeltnisMitUndOhneKlemme) {
    struct Fall {
        // The corners before the move: both points coincide, as they do right after a press.
        Ecken vorher;
        int maus_x;
        int anzeige_hoehe;
        Ecken nachher;
    };
    const Fall faelle[] = {
        {{0, 0, 0, 0}, 800, 451, {0, 0, 800, 450}},
        {{0, 0, 0, 0}, 801, 451, {0, 0, 801, 451}},
        {{0, 100, 0, 100}, 800, 400, {0, 100, 533, 400}},
        // left of the anchor the left edge follows and is pulled back
        {{500, 300, 500, 300}, 100, 400, {322, 300, 500, 400}},
    };
    for (const auto& f : faelle) {
        const Ecken e = auswahl_ziehen(f.vorher, f.maus_x, 0, 0.5625f, f.anzeige_hoehe);
        EXPECT_EQ(e.x1, f.nachher.x1) << f.maus_x;
        EXPECT_EQ(e.y1, f.nachher.y1) << f.maus_x;
        EXPECT_EQ(e.x2, f.nachher.x2) << f.maus_x;
        EXPECT_EQ(e.y2, f.nachher.y2) << f.maus_x;
    }
}

// The anchor lies on the lower edge, so there is no room for any height. The second move continues
// from the first one's corners, as in a real drag; a width of 3 would need 3 * 0.5625 = 1.69 rows.
TEST(AuswahlZiehen, VonDerUnterkanteBleibtFlach) {
    Ecken e{100, 400, 100, 400};
    e = auswahl_ziehen(e, 101, 0, 0.5625f, 400);
    EXPECT_EQ(e.y2, 400);
    // a height of 1 or more would be needed: the width is pulled back to 0
    e = auswahl_ziehen(e, 103, 0, 0.5625f, 400);
    EXPECT_EQ(e.x2 - e.x1, 0);
    EXPECT_EQ(e.y2 - e.y1, 0);
}

// Canvas corners times the factor give photo pixels. With a ratio set, the height comes from the
// scaled width, not from the corners: 801 * 4 = 3204 and 3204 * 0.5625 = 1802, where 451 * 4 would
// be 1804. Sizes are cut at the photo's edge: from column 3995 of 3998 only 3 of the 5 scaled
// pixels remain.
TEST(AblesungBerechnen, ArbeitsbeispielUndKlemmeAmFotorand) {
    struct Fall {
        Ecken ecken;
        float faktor;
        float verhaeltnis;
        int foto_b, foto_h;
        Ablesung erwartet;
    };
    const Fall faelle[] = {
        {{0, 0, 800, 450}, 4.0f, 0.5625f, 4000, 3000, {0, 0, 3200, 1800}},
        {{0, 0, 801, 451}, 4.0f, 0.5625f, 4000, 3000, {0, 0, 3204, 1802}},
        // free and upward: the upper row and the distance
        {{10, 90, 30, 40}, 2.0f, 0.0f, 4000, 3000, {20, 80, 40, 100}},
        // 4000 x 2999 shown at factor 5 is 800 x 600 canvas pixels: the readouts stay inside the photo
        {{0, 0, 800, 600}, 5.0f, 0.0f, 4000, 2999, {0, 0, 4000, 2999}},
        {{799, 599, 800, 600}, 5.0f, 0.0f, 3998, 2999, {3995, 2995, 3, 4}},
        {{0, 200, 800, 600}, 5.0f, 0.5f, 3998, 2999, {0, 1000, 3998, 1999}},
        // before the first photo everything reads 0
        {{0, 0, 0, 0}, 0.0f, 0.0f, 0, 0, {0, 0, 0, 0}},
    };
    for (const auto& f : faelle) {
        const Ablesung a = ablesung_berechnen(f.ecken, f.faktor, f.verhaeltnis, f.foto_b, f.foto_h);
        EXPECT_EQ(a.x, f.erwartet.x) << f.ecken.x2;
        EXPECT_EQ(a.y, f.erwartet.y) << f.ecken.x2;
        EXPECT_EQ(a.breite, f.erwartet.breite) << f.ecken.x2;
        EXPECT_EQ(a.hoehe, f.erwartet.hoehe) << f.ecken.x2;
    }
}

// The result is height over width, so 16:9 gives 9 / 16 in landscape and 16 / 9 in portrait. Text
// that is not exactly two numbers around a colon gives 0, the same value as the free choice.
TEST(VerhaeltnisAusText, Eintraege) {
    struct Fall {
        const char* text;
        bool quer;
        float erwartet;
    };
    const Fall faelle[] = {
        {"Frei", true, 0.0f},  {"16:9", true, 0.5625f}, {"16:9", false, 16.0f / 9.0f},
        {"1:1", false, 1.0f},  {"2.5:1", true, 0.4f},   {"1.618:1", true, 1.0f / 1.618f},
        {"4:3:2", true, 0.0f}, {"16/9", true, 0.0f},    {"", true, 0.0f},
    };
    for (const auto& f : faelle)
        EXPECT_FLOAT_EQ(verhaeltnis_aus_text(QString::fromLatin1(f.text), f.quer), f.erwartet) << f.text;
}

// The tests call the mouse and choice handlers directly and compare the shared state and the text
// of the fields.
class Auswahl : public MitProgramm {
  protected:
    void SetUp() override {
        MitProgramm::SetUp();
        // a photo of 3200 x 1800 shown at factor 4
        zustand.bild_geladen = 1;
        // The sizes are written by hand, with no photo read, and must agree with each other: 3200
        // / 4 = 800 and 1800 / 4 = 450.
        zustand.foto.breite = 3200;
        zustand.foto.hoehe = 1800;
        zustand.anzeige_faktor = 4.0f;
        zustand.anzeige_breite = 800;
        zustand.anzeige_hoehe = 450;
    }
    static QStringList ablesungen() {
        return {zustand.feld_x->text(), zustand.feld_y->text(), zustand.feld_breite->text(),
                zustand.feld_hoehe->text(), zustand.feld_verhaeltnis->text()};
    }
};

// The start column is not kept as a fixed anchor. A mouse left of x1 moves x1, otherwise x2
// follows: at 80 the left edge moves while x2 stays at 120, and at 90, right of the new x1, x2
// moves again.
TEST_F(Auswahl, ZiehenZurueckUeberDenAnfang) {
    maus_bewegt(100, 50);
    maus_gedrueckt();
    const std::pair<int, int> erwartet[] = {{100, 150}, {100, 120}, {80, 120}, {80, 90}};
    const int wege[] = {150, 120, 80, 90};
    for (int i = 0; i < 4; ++i) {
        maus_bewegt(wege[i], 70);
        EXPECT_EQ(zustand.auswahl_x1, erwartet[i].first);
        EXPECT_EQ(zustand.auswahl_x2, erwartet[i].second);
    }
    // 80 * 4 = 320, 50 * 4 = 200, 10 * 4 = 40 and 20 * 4 = 80. The last field shows width over
    // height, 40 / 80, the inverse of the ratio used for the lock.
    EXPECT_EQ(ablesungen(), QStringList({"320", "200", "40", "80", "0.500000000"}));
}

TEST_F(Auswahl, PositionWirdAufDasFotoGeklemmt) {
    // The position is clamped before the press as well, so the selection starts at the corner (0,
    // 450).
    maus_bewegt(-20, 9000);
    EXPECT_EQ(zustand.maus_x, 0);
    EXPECT_EQ(zustand.maus_y, 450);
    maus_gedrueckt();
    maus_bewegt(5000, -3);
    EXPECT_EQ(zustand.auswahl_x2, 800);
    // Unlike the columns, the rows are not put in order: y1 stays 450 below y2 = 0, and the
    // readout takes the upper one.
    EXPECT_EQ(zustand.auswahl_y2, 0);
    EXPECT_EQ(ablesungen(), QStringList({"0", "0", "3200", "1800", "1.77777779"}));
    // QLineEdit::setText leaves the cursor at the end; it has to go back to 0 so that a long
    // number shows its leading digits.
    for (const QLineEdit* feld : {zustand.feld_breite, zustand.feld_hoehe, zustand.feld_verhaeltnis})
        EXPECT_EQ(feld->cursorPosition(), 0) << feld->objectName().toStdString();
}

TEST_F(Auswahl, SpeichernKnopfNachDemLoslassen) {
    struct Fall {
        int bis_x, bis_y;
        bool aktiv;
    };
    // Both sides must differ from 0: one canvas pixel each way is enough, a bare line is not, and
    // dragging upward to row 2 counts too.
    const Fall faelle[] = {{10, 10, false}, {11, 11, true}, {10, 30, false}, {30, 10, false}, {40, 2, true}};
    for (const auto& f : faelle) {
        // The press takes no position of its own and starts at the last one moved to, so this move
        // has to come first.
        maus_bewegt(10, 10);
        maus_gedrueckt();
        // The rounds share one state, so this also shows that a press disables a button the round
        // before had enabled.
        EXPECT_FALSE(zustand.knopf_auswahl_speichern->isEnabled());
        maus_bewegt(f.bis_x, f.bis_y);
        maus_losgelassen();
        EXPECT_EQ(zustand.knopf_auswahl_speichern->isEnabled(), f.aktiv) << f.bis_x << "," << f.bis_y;
        // The selection counts as finished even when it is empty; only the button tells the two
        // apart.
        EXPECT_EQ(zustand.auswahl_fertig, 1);
    }
}

TEST_F(Auswahl, DruckOhneBewegungLaesstAblesungenStehen) {
    // A recalculated readout would be written without decimals, so this text reveals any rewrite.
    zustand.feld_breite->setText(QStringLiteral("3200.00000"));
    maus_bewegt(30, 30);
    maus_gedrueckt();
    maus_losgelassen();
    EXPECT_EQ(zustand.feld_breite->text(), "3200.00000");
    EXPECT_FALSE(zustand.knopf_auswahl_speichern->isEnabled());
    // moves after the release change nothing
    maus_bewegt(90, 90);
    EXPECT_EQ(zustand.auswahl_x2, 30);
}

TEST_F(Auswahl, VerhaeltnisGiltAbDerNaechstenBewegung) {
    maus_bewegt(0, 0);
    maus_gedrueckt();
    maus_bewegt(400, 100);
    maus_losgelassen();
    const QStringList vorher = ablesungen();
    zustand.box_proportion->setCurrentText(QStringLiteral("16:9"));
    proportion_gewaehlt();
    EXPECT_FLOAT_EQ(zustand.verhaeltnis, 0.5625f);
    // Choosing a ratio leaves the finished selection and its readouts alone; the lock takes effect
    // with the next move.
    EXPECT_EQ(ablesungen(), vorher);
    querformat_umgeschaltet();
    querformat_umgeschaltet();
    // Two flips may leave a rounding error in the float, so the comparison is not exact.
    EXPECT_NEAR(zustand.verhaeltnis, 0.5625f, 1e-7f);
    maus_bewegt(0, 0);
    maus_gedrueckt();
    // Column 801 is clamped to the display width of 800, which gives 800 * 0.5625 = 450 rows
    // although the mouse stays in row 0.
    maus_bewegt(801, 0);
    EXPECT_EQ(zustand.auswahl_y2, 450);
    EXPECT_EQ(zustand.auswahl_x2, 800);
    EXPECT_EQ(ablesungen(), QStringList({"0", "0", "3200", "1800", "1.77777779"}));
}

TEST_F(Auswahl, QuerformatUndMischzustand) {
    struct Fall {
        int quer;
        float erwartet;
    };
    // The mixed state -1 counts as landscape; only 0 gives the portrait ratio.
    for (const Fall f : {Fall{0, 16.0f / 9.0f}, Fall{-1, 0.5625f}, Fall{1, 0.5625f}}) {
        zustand.knopf_querformat->zustand_setzen(f.quer);
        zustand.box_proportion->setCurrentText(QStringLiteral("16:9"));
        proportion_gewaehlt();
        EXPECT_FLOAT_EQ(zustand.verhaeltnis, f.erwartet) << f.quer;
    }
    zustand.box_proportion->setCurrentText(QStringLiteral("Frei"));
    proportion_gewaehlt();
    // Flipping the orientation must keep 0 as it is, since its reciprocal would be infinite.
    querformat_umgeschaltet();
    EXPECT_EQ(zustand.verhaeltnis, 0.0f);
}

TEST_F(Auswahl, VorDemErstenFoto) {
    zustand.bild_geladen = 0;
    zustand.foto = Pixmap{};
    zustand.anzeige_faktor = 0.0f;
    zustand.anzeige_breite = zustand.anzeige_hoehe = 0;
    // A marker text: with a height of 0 there is no quotient to show, so the field must keep what
    // it held while the other four read 0.
    zustand.feld_verhaeltnis->setText(QStringLiteral("alt"));
    maus_bewegt(50, 50);
    maus_gedrueckt();
    maus_bewegt(90, 70);
    maus_losgelassen();
    EXPECT_EQ(ablesungen(), QStringList({"0", "0", "0", "0", "alt"}));
    EXPECT_FALSE(zustand.knopf_auswahl_speichern->isEnabled());
}

} // namespace
