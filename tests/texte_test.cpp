// Text rules that count characters (Unicode code points) and lower-case names.

#include "export/dialog_geometrie.h"
#include "export/speichern.h"
#include "texte.h"

#include <gtest/gtest.h>

namespace {

// 39 letters and an emoji that takes two UTF-16 units: 40 characters, 41 units.
const QString neununddreissig_und_emoji = QString(39, u'a') + QString::fromUtf8("😀");

struct Zaehlfall {
    const char* text;
    qsizetype zeichen;
};

TEST(Zeichen, ZahlZaehltCodepunkte) {
    const Zaehlfall faelle[] = {
        {"", 0}, {"abc", 3}, {"Äß", 2}, {"😀", 1}, {"😀a", 2}, {"a😀b😀", 4}, {"𝐀𝐁𝐂", 3},
    };
    for (const Zaehlfall& f : faelle)
        EXPECT_EQ(zeichen_zahl(QString::fromUtf8(f.text)), f.zeichen) << f.text;
    EXPECT_EQ(zeichen_zahl(neununddreissig_und_emoji), 40);
    // a lone surrogate is one character, as is one followed by a letter
    EXPECT_EQ(zeichen_zahl(QString(QChar(0xd83d))), 1);
    EXPECT_EQ(zeichen_zahl(QString(QChar(0xde00)) + QChar(0xd83d) + u'a'), 3);
}

struct Kuerzfall {
    const char* text;
    qsizetype anzahl;
    const char* erwartet;
};

TEST(Zeichen, KuerzenTeiltKeinPaar) {
    const Kuerzfall faelle[] = {
        {"abcdef", 3, "abc"}, {"ab", 3, "ab"}, {"ab😀cd", 3, "ab😀"}, {"ab😀cd", 2, "ab"},
        {"😀😀😀", 2, "😀😀"},     {"😀", 0, ""},    {"", 5, ""},         {"Äpfel", 1, "Ä"},
    };
    for (const Kuerzfall& f : faelle)
        EXPECT_EQ(zeichen_kuerzen(QString::fromUtf8(f.text), f.anzahl), QString::fromUtf8(f.erwartet))
            << f.text << " " << f.anzahl;
    EXPECT_EQ(zeichen_kuerzen(neununddreissig_und_emoji + u'b', 40), neununddreissig_und_emoji);
    // a lone high surrogate at the end stays as it was
    const QString einsam = QStringLiteral("ab") + QChar(0xd83d);
    EXPECT_EQ(zeichen_kuerzen(einsam, 3), einsam);
}

struct Kleinfall {
    const char* text;
    const char* erwartet;
};

TEST(Zeichen, KleinSchreibenNurGrossbuchstaben) {
    const Kleinfall faelle[] = {
        {"FOTO.JPG", "foto.jpg"},
        {"Äpfel ÖL Übung", "äpfel öl übung"},
        {"STRAßE", "straße"},
        // the simple mapping: one character, no combining dot
        {"İSTANBUL", "istanbul"},
        // title-case letters stay
        {"ǅemal ǈ ǋ", "ǅemal ǈ ǋ"},
        {"ǄEMAL", "ǆemal"},
        {"ΣΟΦΊΑ", "σοφία"},
        // outside the basic plane
        {"𐐀𐐁", "𐐨𐐩"},
        {"😀 Ab1-_", "😀 ab1-_"},
    };
    for (const Kleinfall& f : faelle)
        EXPECT_EQ(klein_schreiben(QString::fromUtf8(f.text)), QString::fromUtf8(f.erwartet)) << f.text;
    const QString einsam = QStringLiteral("A") + QChar(0xdc00) + QChar(0xd801);
    EXPECT_EQ(klein_schreiben(einsam), QStringLiteral("a") + QChar(0xdc00) + QChar(0xd801));
}

TEST(Zeichen, NamenNormalisierenSchreibtKlein) {
    const Kleinfall faelle[] = {
        {"İzmir Reise", "izmir_reise.jpg"},
        {"ǅemal", "ǅemal.jpg"},
        {"  Äpfel GROß  ", "äpfel_groß.jpg"},
        {"😀 Urlaub", "😀_urlaub.jpg"},
    };
    for (const Kleinfall& f : faelle)
        EXPECT_EQ(namen_normalisieren(QString::fromUtf8(f.text)), QString::fromUtf8(f.erwartet)) << f.text;
}

TEST(Zeichen, NamensfelderZaehlenZeichen) {
    // "😀a" is two characters: not enough for a minimum of three
    EXPECT_FALSE(bestaetigen_moeglich(QString::fromUtf8("😀a"), 3));
    EXPECT_TRUE(bestaetigen_moeglich(QString::fromUtf8("😀ab"), 3));
    EXPECT_FALSE(name_lang_genug(QString::fromUtf8(" 😀a ")));
    EXPECT_TRUE(name_lang_genug(QString::fromUtf8("😀😀😀")));

    // 40 characters in 41 units are not too long; one more is cut behind the emoji, not inside it
    EXPECT_FALSE(name_gekuerzt(neununddreissig_und_emoji, 40).has_value());
    EXPECT_EQ(name_gekuerzt(neununddreissig_und_emoji + u'b', 40), neununddreissig_und_emoji);
    EXPECT_EQ(name_gekuerzt(QString(40, u'a') + QString::fromUtf8("😀"), 40), QString(40, u'a'));

    // "😀a.jpg" is six characters, "😀ab.jpg" seven
    EXPECT_FALSE(anderer_name_moeglich(QString::fromUtf8("😀a"), QStringLiteral("foto.jpg")));
    EXPECT_TRUE(anderer_name_moeglich(QString::fromUtf8("😀ab"), QStringLiteral("foto.jpg")));
    // the comparison lower-cases as the normalisation does
    EXPECT_FALSE(anderer_name_moeglich(QString::fromUtf8("İzmir"), QStringLiteral("izmir.jpg")));
    EXPECT_TRUE(anderer_name_moeglich(QString::fromUtf8("ǅemal"), QStringLiteral("ǆemal.jpg")));
}

} // namespace
