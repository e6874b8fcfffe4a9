// The arithmetic of the save-name and name-collision dialogs as tables, on a 1920 x 1080 screen.

#include "export/dialog_geometrie.h"
#include "texte.h"

#include <gtest/gtest.h>

// Sizes in failure messages (found by argument-dependent lookup, so beside the type's namespace).
void PrintTo(const Groesse& g, std::ostream* aus) {
    *aus << g.breite << " x " << g.hoehe;
}

namespace {

constexpr int schirm_b = 1920;
constexpr int schirm_h = 1080;

// --- save-name dialog

struct ErfragenFall {
    const char* name;
    int w, h;
    // what the window manager's frame takes (0 without one)
    Groesse rand;
    Groesse fenster;
    Groesse vorschau;
    const char* fx;
    const char* fy;
    bool verkleinert;
    bool nach_oben;
};

// The case's name stands in the test's name, instead of a dump of its bytes.
void PrintTo(const ErfragenFall& f, std::ostream* aus) {
    *aus << f.name;
}

class ErfragenGeometrie : public ::testing::TestWithParam<ErfragenFall> {};

TEST_P(ErfragenGeometrie, FensterUndVorschau) {
    const ErfragenFall& f = GetParam();
    const Groesse fenster = erfragen_fenster(f.w, f.h, schirm_b, schirm_h);
    EXPECT_EQ(fenster, f.fenster);
    const Groesse innen = innen_groesse(fenster, f.rand);
    const ErfragenVorschau v = erfragen_vorschau(f.w, f.h, innen.breite, innen.hoehe);
    EXPECT_EQ(v.groesse, f.vorschau);
    EXPECT_EQ(zahl_text(v.fx), QString::fromLatin1(f.fx));
    EXPECT_EQ(zahl_text(v.fy), QString::fromLatin1(f.fy));
    EXPECT_EQ(v.verkleinert, f.verkleinert);
    EXPECT_EQ(v.nach_oben, f.nach_oben);
    const QString frage = QStringLiteral("Unter welchem Namen?");
    const QString titel = f.verkleinert ? frage + " " + f.fx + " " + f.fy : frage;
    EXPECT_EQ(erfragen_titel(frage, v), titel);
}

INSTANTIATE_TEST_SUITE_P(
    Tabelle, ErfragenGeometrie,
    ::testing::Values(
        ErfragenFall{"passt", 600, 450, {}, {640, 625}, {600, 450}, "1.00000000", "1.00000000", false, false},
        ErfragenFall{
            "mindestbreite", 300, 200, {}, {500, 375}, {300, 200}, "1.00000000", "1.00000000", false, false},
        // the room is exactly the picture's size: not reduced
        ErfragenFall{"rahmen_genau",
                     600,
                     450,
                     {10, 40},
                     {640, 625},
                     {600, 450},
                     "1.00000000",
                     "1.00000000",
                     false,
                     false},
        // a frame two pixels wider than that: the width limits
        ErfragenFall{"rahmen_zu_breit",
                     600,
                     450,
                     {12, 40},
                     {640, 625},
                     {598, 448},
                     "0.996666670",
                     "1.00000000",
                     true,
                     false},
        // a title bar 5 pixels higher than that: the height limits, and the window goes to the top
        ErfragenFall{"rahmen_zu_hoch",
                     600,
                     450,
                     {10, 60},
                     {640, 625},
                     {593, 445},
                     "1.00000000",
                     "0.988888860",
                     true,
                     true},
        ErfragenFall{"hoch", 600, 1200, {}, {640, 1020}, {450, 900}, "1.00000000", "0.750000000", true, true},
        ErfragenFall{
            "breit", 2000, 300, {}, {1920, 475}, {1890, 283}, "0.944999993", "1.00000000", true, false},
        // equal reductions: the height branch, and 2100 x 0.9f truncates to 1889
        ErfragenFall{
            "gleich", 2100, 1000, {}, {1920, 1020}, {1889, 900}, "0.899999976", "0.899999976", true, true}));

TEST(Skalierung, FaktorNachArtDerSpeicherung) {
    struct Fall {
        int ausschnitt;
        float export_faktor;
        float anzeige_faktor;
        int prozent;
    };
    const Fall faelle[] = {
        {1, 6.6666665f, 4.0f, 15},
        // the whole photo gives the canvas's scale, not the output's
        {0, 6.6666665f, 4.0f, 25},
        {1, 1.0f, 4.0f, 100},
        // 12.5 rounds up
        {1, 8.0f, 1.0f, 13},
        {0, 1.0f, 3.0f, 33},
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(skalierung_prozent(f.ausschnitt, f.export_faktor, f.anzeige_faktor), f.prozent)
            << f.ausschnitt << " " << f.export_faktor << " " << f.anzeige_faktor;
}

TEST(NameFeld, KnopfFreigabeZaehltJedesZeichen) {
    EXPECT_FALSE(bestaetigen_moeglich(QString(), 3));
    EXPECT_FALSE(bestaetigen_moeglich(QStringLiteral("ab"), 3));
    EXPECT_TRUE(bestaetigen_moeglich(QStringLiteral("ab "), 3));
    EXPECT_TRUE(bestaetigen_moeglich(QStringLiteral("   "), 3));
}

TEST(NameFeld, LangGenugNachDemAbschneiden) {
    EXPECT_FALSE(name_lang_genug(QStringLiteral("ab ")));
    EXPECT_FALSE(name_lang_genug(QStringLiteral("\tab\n")));
    EXPECT_TRUE(name_lang_genug(QStringLiteral(" abc ")));
    // inner control characters count
    EXPECT_TRUE(name_lang_genug(QStringLiteral("a\tb")));
}

TEST(NameFeld, KuerzungErstAbschneidenDannSchneiden) {
    const QString vierzig = QString(40, u'x');
    EXPECT_FALSE(name_gekuerzt(vierzig, 40).has_value());
    EXPECT_EQ(name_gekuerzt(vierzig + "y", 40), vierzig);

    QString fuenfzig;
    for (int i = 0; i < 50; ++i)
        fuenfzig += QChar(u'a' + i % 26);
    EXPECT_EQ(name_gekuerzt(fuenfzig, 40), fuenfzig.left(40));
    // blanks in front are removed before the cut, so the cut keeps more of the name
    EXPECT_EQ(name_gekuerzt("   " + fuenfzig.left(45), 40), fuenfzig.left(40));
    // trimming alone may bring it under the limit
    EXPECT_EQ(name_gekuerzt(" \t" + fuenfzig.left(38) + "\n ", 40), fuenfzig.left(38));
    EXPECT_EQ(name_gekuerzt("x" + QString(40, u' '), 40), QStringLiteral("x"));
}

TEST(Zentrieren, QuotientenAbgeschnitten) {
    EXPECT_EQ(zentriert(0, 0, {1920, 1080}, {640, 625}), (Lage{640, 227}));
    EXPECT_EQ(zentriert(100, 50, {1001, 701}, {500, 375}), (Lage{350, 213}));
    // a parent narrower than the dialog: -101 / 2 truncates toward zero
    EXPECT_EQ(zentriert(100, 50, {399, 300}, {500, 375}), (Lage{50, 13}));
}

// --- name-collision dialog

struct KlaerenFall {
    const char* name;
    int alt_b, alt_h, neu_b, neu_h;
    Groesse fenster;
    const char* faktor_alt;
    const char* faktor_neu;
    int spalte_links;
    Groesse vorschau_alt;
    Groesse vorschau_neu;
    bool nach_oben;
};

void PrintTo(const KlaerenFall& f, std::ostream* aus) {
    *aus << f.name;
}

class KlaerenGeometrie : public ::testing::TestWithParam<KlaerenFall> {};

TEST_P(KlaerenGeometrie, MasseUndTitel) {
    const KlaerenFall& f = GetParam();
    const KlaerenMasse m = klaeren_masse(f.alt_b, f.alt_h, f.neu_b, f.neu_h, schirm_b, schirm_h);
    EXPECT_EQ(m.fenster, f.fenster);
    EXPECT_EQ(zahl_text(m.faktor_alt), QString::fromLatin1(f.faktor_alt));
    EXPECT_EQ(zahl_text(m.faktor_neu), QString::fromLatin1(f.faktor_neu));
    EXPECT_EQ(m.spalte_links, f.spalte_links);
    EXPECT_EQ(m.vorschau_alt, f.vorschau_alt);
    EXPECT_EQ(m.vorschau_neu, f.vorschau_neu);
    EXPECT_EQ(m.nach_oben, f.nach_oben);
    EXPECT_EQ(klaeren_titel(m), QStringLiteral("Bildname bereits vorhanden (Max: 1880 x 860) alt: ") +
                                    f.faktor_alt + " neu: " + f.faktor_neu);
}

// A client area as large as the window asked for, less a frame of up to 10 x 55, lays the dialog out as
// klaeren_masse says for the screen. Whatever client area the window system gives (less than asked for: a
// tiling layout, a panel), every gadget lies inside it, the pictures above the bottom row and the columns
// apart.
TEST_P(KlaerenGeometrie, AnordnungImClient) {
    const KlaerenFall& f = GetParam();
    const KlaerenMasse schirm_masse = klaeren_masse(f.alt_b, f.alt_h, f.neu_b, f.neu_h, schirm_b, schirm_h);
    for (const Groesse rahmen : {Groesse{0, 0}, Groesse{2, 21}, Groesse{0, 41}, Groesse{10, 55}})
        for (const Groesse fehlt : {Groesse{0, 0}, Groesse{150, 0}, Groesse{0, 120}, Groesse{300, 200}}) {
            const Groesse client = innen_groesse(innen_groesse(schirm_masse.fenster, rahmen), fehlt);
            const KlaerenAnordnung a =
                klaeren_anordnung(f.alt_b, f.alt_h, f.neu_b, f.neu_h, {schirm_b, schirm_h}, client);
            const std::string fall = "Rahmen " + std::to_string(rahmen.breite) + " x " +
                                     std::to_string(rahmen.hoehe) + ", es fehlen " +
                                     std::to_string(fehlt.breite) + " x " + std::to_string(fehlt.hoehe);
            const QRect flaeche(0, 0, client.breite, client.hoehe);
            for (const QRect& r : {a.vorhanden, a.alt_groesse, a.ersetzen, a.name, a.vorschau_alt, a.neu,
                                   a.vorschau_neu, a.feld_name, a.anderer_name, a.abbrechen})
                EXPECT_TRUE(r.isEmpty() || flaeche.contains(r)) << fall;
            // the columns 10 apart at least
            EXPECT_LE(a.vorschau_alt.x() + a.vorschau_alt.width() + 10, a.vorschau_neu.x()) << fall;
            EXPECT_LE(std::max(a.vorschau_alt.bottom(), a.vorschau_neu.bottom()), a.feld_name.top()) << fall;
            EXPECT_EQ(a.abbrechen, QRect(client.breite - 135, client.hoehe - 45, 120, 30)) << fall;
            EXPECT_EQ(a.masse.fenster, schirm_masse.fenster) << fall;
            if (fehlt == Groesse{}) {
                EXPECT_EQ(a.masse, schirm_masse) << fall;
            } else {
                // less room never gives larger pictures
                EXPECT_LE(a.masse.faktor_alt, schirm_masse.faktor_alt) << fall;
                EXPECT_LE(a.masse.faktor_neu, schirm_masse.faktor_neu) << fall;
            }
        }
}

INSTANTIATE_TEST_SUITE_P(
    Tabelle, KlaerenGeometrie,
    ::testing::Values(
        KlaerenFall{"gleich",
                    600,
                    450,
                    600,
                    450,
                    {1240, 670},
                    "1.00000000",
                    "1.00000000",
                    600,
                    {600, 450},
                    {600, 450},
                    false},
        KlaerenFall{"alt_schmal",
                    300,
                    200,
                    600,
                    450,
                    {1050, 670},
                    "1.00000000",
                    "1.00000000",
                    410,
                    {300, 200},
                    {600, 450},
                    false},
        // both wider than 410: they share the room, so the new one shrinks although it would fit
        KlaerenFall{"alt_riesig",
                    4000,
                    3000,
                    600,
                    450,
                    {1920, 1040},
                    "0.286666662",
                    "0.408695638",
                    1146,
                    {1146, 859},
                    {245, 183},
                    true},
        KlaerenFall{"beide_gross",
                    1200,
                    900,
                    1000,
                    750,
                    {1920, 1040},
                    "0.854545474",
                    "0.854545474",
                    1025,
                    {1025, 769},
                    {854, 640},
                    true},
        KlaerenFall{"alt_hoch",
                    600,
                    1200,
                    600,
                    450,
                    {1240, 1040},
                    "0.716666639",
                    "1.00000000",
                    429,
                    {429, 859},
                    {600, 450},
                    true},
        KlaerenFall{"nicht_lesbar",
                    0,
                    0,
                    600,
                    450,
                    {1050, 670},
                    "1.00000000",
                    "1.00000000",
                    410,
                    {0, 0},
                    {600, 450},
                    false},
        // window capped at 1040 while 850 is within the room of 860: no reduction, not moved
        KlaerenFall{"gekappt",
                    600,
                    850,
                    600,
                    450,
                    {1240, 1040},
                    "1.00000000",
                    "1.00000000",
                    600,
                    {600, 850},
                    {600, 450},
                    false},
        // only the new picture is wider than 410: it gets the room the left column leaves
        KlaerenFall{"nur_neu_breit",
                    300,
                    200,
                    1700,
                    450,
                    {1920, 670},
                    "1.00000000",
                    "0.864705861",
                    410,
                    {300, 200},
                    {1469, 389},
                    false},
        KlaerenFall{"beide_hoch",
                    600,
                    1000,
                    600,
                    900,
                    {1240, 1040},
                    "0.860000014",
                    "0.860000014",
                    516,
                    {516, 860},
                    {516, 774},
                    true},
        KlaerenFall{"nur_neu_hoch",
                    600,
                    450,
                    600,
                    1000,
                    {1240, 1040},
                    "1.00000000",
                    "0.860000014",
                    600,
                    {600, 450},
                    {516, 860},
                    true}));

// A client area short of what the pictures need: the room shrinks only in the direction in which it is
// short, the pictures follow it, and the title names that room.
TEST(KlaerenAnordnung, ZuKnapperClient) {
    struct Fall {
        const char* name;
        int alt_b, alt_h, neu_b, neu_h;
        Groesse client;
        const char* titel;
        int spalte_links;
        Groesse vorschau_alt;
        Groesse vorschau_neu;
        bool nach_oben;
    };
    const Fall faelle[] = {
        // 1000 wide for two pictures of 600 (they need 1220): both scaled by 970 / 1200; the height fits
        {"schmal",
         600,
         450,
         600,
         450,
         {1000, 600},
         "(Max: 970 x 860) alt: 0.808333337 neu: 0.808333337",
         485,
         {485, 363},
         {485, 363},
         false},
        // exactly wide and high enough: as on the screen
        {"genau",
         600,
         450,
         600,
         450,
         {1220, 575},
         "(Max: 1880 x 860) alt: 1.00000000 neu: 1.00000000",
         600,
         {600, 450},
         {600, 450},
         false},
        // one pixel less in each direction: both reduced, the height by 449 / 450
        {"knapp",
         600,
         450,
         600,
         450,
         {1219, 574},
         "(Max: 1189 x 449) alt: 0.990833342 neu: 0.990833342",
         594,
         {594, 445},
         {594, 445},
         true},
        // already reduced for the screen, then a tiling layout takes 200 of its height: the room shrinks
        {"hoch_und_gekachelt",
         600,
         1200,
         600,
         450,
         {1240, 800},
         "(Max: 1880 x 675) alt: 0.562500000 neu: 1.00000000",
         410,
         {337, 675},
         {600, 450},
         true},
    };
    for (const Fall& f : faelle) {
        const KlaerenAnordnung a =
            klaeren_anordnung(f.alt_b, f.alt_h, f.neu_b, f.neu_h, {schirm_b, schirm_h}, f.client);
        EXPECT_EQ(klaeren_titel(a.masse), QStringLiteral("Bildname bereits vorhanden ") + f.titel) << f.name;
        EXPECT_EQ(a.masse.spalte_links, f.spalte_links) << f.name;
        EXPECT_EQ(a.vorschau_alt, QRect(10, 80, f.vorschau_alt.breite, f.vorschau_alt.hoehe)) << f.name;
        EXPECT_EQ(a.vorschau_neu, QRect(f.spalte_links + 20, 80, f.vorschau_neu.breite, f.vorschau_neu.hoehe))
            << f.name;
        EXPECT_EQ(a.ersetzen, QRect(f.spalte_links - 130, 8, 120, 30)) << f.name;
        EXPECT_EQ(a.neu, QRect(f.spalte_links + 20, 5, 180, 30)) << f.name;
        EXPECT_EQ(a.neu_groesse, QRect(f.spalte_links + 210, 10, 90, 25)) << f.name;
        EXPECT_EQ(a.masse.nach_oben, f.nach_oben) << f.name;
    }
}

// The fixed gadgets and the bottom row of the collision dialog, from the client size.
TEST(KlaerenAnordnung, FesteGadgetsUndFusszeile) {
    const KlaerenAnordnung a = klaeren_anordnung(600, 450, 600, 450, {schirm_b, schirm_h}, {1236, 641});
    EXPECT_EQ(a.vorhanden, QRect(10, 5, 180, 30));
    EXPECT_EQ(a.alt_groesse, QRect(190, 10, 90, 25));
    EXPECT_EQ(a.name, QRect(10, 45, 40, 25));
    EXPECT_EQ(a.zielname, QRect(60, 40, 600, 30));
    EXPECT_EQ(a.feld_name, QRect(10, 596, 200, 30));
    EXPECT_EQ(a.anderer_name, QRect(220, 596, 240, 30));
    EXPECT_EQ(a.abbrechen, QRect(1101, 596, 120, 30));
}

// The save-name dialog's gadgets: the head row stays, the preview follows erfragen_vorschau, the bottom row
// hangs from the bottom and right edge of the client area.
TEST(ErfragenAnordnung, AusDerClientGroesse) {
    struct Fall {
        int w, h;
        Groesse client;
    };
    const Fall faelle[] = {
        {600, 450, {640, 625}}, {600, 450, {628, 584}}, {600, 1200, {636, 990}}, {300, 200, {500, 375}}};
    for (const Fall& f : faelle) {
        const int cb = f.client.breite;
        const int ch = f.client.hoehe;
        const ErfragenAnordnung a = erfragen_anordnung(f.w, f.h, cb, ch);
        const ErfragenVorschau v = erfragen_vorschau(f.w, f.h, cb, ch);
        EXPECT_EQ(a.vorschau, v) << cb << " x " << ch;
        EXPECT_EQ(a.bild, QRect(10, 35, v.groesse.breite, v.groesse.hoehe)) << cb << " x " << ch;
        EXPECT_EQ(a.abmessung, QRect(10, 5, 170, 30));
        EXPECT_EQ(a.verkleinert, QRect(180, 5, 180, 30));
        EXPECT_EQ(a.skalierung, QRect(375, 5, 150, 30));
        EXPECT_EQ(a.bildname, QRect(10, ch - 80, 70, 30)) << cb << " x " << ch;
        EXPECT_EQ(a.feld_name, QRect(85, ch - 80, 400, 30)) << cb << " x " << ch;
        EXPECT_EQ(a.knopf_ok, QRect(10, ch - 35, 150, 30)) << cb << " x " << ch;
        EXPECT_EQ(a.knopf_abbrechen, QRect(cb - 160, ch - 35, 150, 30)) << cb << " x " << ch;
        // the preview ends above the name row
        EXPECT_LE(a.bild.bottom(), a.feld_name.top()) << cb << " x " << ch;
    }
}

TEST(KlaerenName, OhneEndung) {
    const std::pair<const char*, const char*> faelle[] = {
        {"foto.jpg", "foto"},
        {"a.b.jpg", "a.b"},
        {"ordner/foto.jpg", "ordner/foto"},
        {"ordner.x/foto", "ordner.x/foto"},
        {"foto", "foto"},
        {".jpg", ""},
        // on Linux "\" is an ordinary character of a name
        {"a\\b.jpg", "a\\b"},
    };
    for (const auto& [name, erwartet] : faelle)
        EXPECT_EQ(ohne_endung(QString::fromUtf8(name)), erwartet) << name;
}

TEST(KlaerenName, AndererNameNurWennNeuUndLangGenug) {
    struct Fall {
        const char* text;
        const char* zielname;
        bool erlaubt;
    };
    const Fall faelle[] = {
        {"foto", "foto.jpg", false},
        {"Foto", "foto.jpg", false},
        {"foto.JPG", "foto.jpg", false},
        {"foto2", "foto.jpg", true},
        {"ab", "foto.jpg", false},
        {"ab.jpg", "foto.jpg", false},
        {"abc", "foto.jpg", true},
        {"  abc\t", "foto.jpg", true},
        {"foto.jpg ", "foto.jpg", false},
        // blanks are compared as they are
        {"urlaub bild", "urlaub_bild.jpg", true},
        {"urlaub_bild", "urlaub_bild.jpg", false},
        // Unicode lower-casing
        {"ÄRGER", "ärger.jpg", false},
        {"", "foto.jpg", false},
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(anderer_name_moeglich(QString::fromUtf8(f.text), QString::fromUtf8(f.zielname)), f.erlaubt)
            << f.text << " / " << f.zielname;
}

} // namespace
