// The main window's layout as a function of the panel's size.

#include "app/anordnung.h"

#include <gtest/gtest.h>

namespace {

QString name(std::size_t i) {
    return QString::number(static_cast<int>(i));
}

// The screen's size less a menu bar of 21 (no window manager) or less a frame as openbox and xfwm4 draw it.
struct Panel {
    int w, h;
    const char* was;
};

const Panel kleine_panels[] = {
    {1366, 747, "1366 x 768"}, {1364, 722, "1366 x 768 mit Rahmen"},
    {1280, 699, "1280 x 720"}, {1278, 674, "1280 x 720 mit Rahmen"},
    {1024, 747, "1024 x 768"}, {1022, 722, "1024 x 768 mit Rahmen"},
};

} // namespace

TEST(HauptAnordnung, AufDemGrossenSchirmWieEntworfen) {
    // left edge and width of each control of the tool row, top 5 and height 25; the status line last
    const std::pair<int, int> zeile[werkzeug_anzahl] = {
        {10, 80},   {95, 45},  {145, 30}, {190, 80},   {275, 45},   {325, 30}, {390, 15},
        {410, 45},  {465, 15}, {485, 45}, {540, 45},   {590, 45},   {645, 45}, {695, 45},
        {760, 100}, {865, 80}, {950, 45}, {1010, 100}, {1200, 300},
    };
    struct Fall {
        int w, h;
        QRect leinwand, bild, auswahl, beenden;
    };
    const Fall faelle[] = {
        // the screen without a frame, a menu bar of 21 pixels
        {1920, 1059, {20, 40, 1880, 924}, {10, 979, 280, 30}, {320, 979, 280, 30}, {1630, 979, 280, 30}},
        // tiled by a Wayland compositor
        {1916, 1009, {20, 40, 1876, 874}, {10, 929, 280, 30}, {320, 929, 280, 30}, {1626, 929, 280, 30}},
        {2560, 1419, {20, 40, 2520, 1284}, {10, 1339, 280, 30}, {320, 1339, 280, 30}, {2270, 1339, 280, 30}},
    };
    for (const Fall& f : faelle) {
        const HauptAnordnung a = hauptfenster_anordnung(f.w, f.h);
        EXPECT_EQ(a.leinwand, f.leinwand) << f.w;
        EXPECT_EQ(a.bild_speichern, f.bild) << f.w;
        EXPECT_EQ(a.auswahl_speichern, f.auswahl) << f.w;
        EXPECT_EQ(a.beenden, f.beenden) << f.w;
        for (std::size_t i = 0; i < werkzeug_anzahl; ++i)
            EXPECT_EQ(a.werkzeuge[i], QRect(zeile[i].first, 5, zeile[i].second, 25)) << f.w << " #" << i;
    }
}

// Every control inside the panel, none over another, the readouts wide enough for a photo's size.
TEST(HauptAnordnung, KleineSchirmeSchneidenNichtsAb) {
    for (const Panel& p : kleine_panels) {
        const HauptAnordnung a = hauptfenster_anordnung(p.w, p.h);
        std::vector<std::pair<QString, QRect>> alle = {{"leinwand", a.leinwand},
                                                       {"bild_speichern", a.bild_speichern},
                                                       {"auswahl_speichern", a.auswahl_speichern},
                                                       {"beenden", a.beenden}};
        for (std::size_t i = 0; i < werkzeug_anzahl; ++i)
            alle.emplace_back(name(i), a.werkzeuge[i]);
        const QRect panel(0, 0, p.w, p.h);
        for (std::size_t i = 0; i < alle.size(); ++i) {
            EXPECT_FALSE(alle[i].second.isEmpty()) << p.was << " " << alle[i].first.toStdString();
            EXPECT_TRUE(panel.contains(alle[i].second)) << p.was << " " << alle[i].first.toStdString();
            for (std::size_t j = i + 1; j < alle.size(); ++j)
                EXPECT_FALSE(alle[i].second.intersects(alle[j].second))
                    << p.was << ": " << alle[i].first.toStdString() << " / " << alle[j].first.toStdString();
        }
        for (Werkzeug f : {Werkzeug::feld_x, Werkzeug::feld_y, Werkzeug::feld_breite, Werkzeug::feld_hoehe})
            EXPECT_EQ(a[f].width(), ablesung_breite) << p.was;
        // the canvas and the button row keep their distances: 15 between them, the row 80 above the bottom
        EXPECT_EQ(a.bild_speichern.y(), p.h - 80) << p.was;
        EXPECT_EQ(a.leinwand.bottom() + 16, a.bild_speichern.y()) << p.was;
        EXPECT_EQ(a.beenden.right(), p.w - 11) << p.was;
        // the status line as wide as the panel allows
        EXPECT_EQ(a[Werkzeug::statuszeile].width(), p.w - 20) << p.was;
    }
}

// The proportion controls go to a second row only where the first can't hold them; the canvas makes room.
TEST(HauptAnordnung, ZweiteZeileNurWoNoetig) {
    struct Fall {
        int w;
        int querformat_oben, leinwand_oben;
    };
    const Fall faelle[] = {{1899, 5, 40}, {1275, 5, 40}, {1274, 35, 70}, {1024, 35, 70}};
    for (const Fall& f : faelle) {
        const HauptAnordnung a = hauptfenster_anordnung(f.w, 700);
        EXPECT_EQ(a[Werkzeug::knopf_querformat].y(), f.querformat_oben) << f.w;
        EXPECT_EQ(a[Werkzeug::proportion_text].y(), f.querformat_oben) << f.w;
        EXPECT_EQ(a.leinwand.y(), f.leinwand_oben) << f.w;
        EXPECT_LT(a[Werkzeug::knopf_querformat].bottom(), a.leinwand.y()) << f.w;
    }
}

TEST(HauptAnordnung, ZuKleinFuerDieLeinwand) {
    const HauptAnordnung a = hauptfenster_anordnung(30, 100);
    EXPECT_EQ(a.leinwand.width(), 0);
    EXPECT_EQ(a.leinwand.height(), 0);
    EXPECT_EQ(a.bild_speichern.y(), a.leinwand.y() + 15);
}
