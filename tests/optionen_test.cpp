// Reading the command line and the text-to-integer rule.

#include "app/optionen.h"
#include "texte.h"

#include <gtest/gtest.h>

namespace {

struct Zahlfall {
    const char* text;
    int erwartet;
};

TEST(TextZuInt, FolgtDerRegel) {
    // A sign comes before the prefix, $ for hexadecimal or % for binary, and reading stops at the
    // first character that isn't a digit of that base: "%102" reads 10 in binary, so 2. No digits
    // give 0. Values wrap to 32 bits, so 4294967295 becomes -1. The no-break space doesn't count
    // as leading blank, and its literal is split because the hex escape would otherwise swallow
    // the 5.
    const Zahlfall faelle[] = {
        {"800", 800},
        {"  \t\n42", 42},
        {"+7", 7},
        {"-5", -5},
        {"$320", 800},
        {"$fF", 255},
        {"%101", 5},
        {"%102", 2},
        {"-%11", -3},
        {"12.5", 12},
        {"3264.00000", 3264},
        {"800px", 800},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {"$", 0},
        {"% 1", 0},
        {" - 5", 0},
        {"4294967296", 0},
        {"4294967295", -1},
        {"2147483648", -2147483647 - 1},
        {"\xc2\xa0"
         "5",
         0},
        {"0x10", 0},
        {"$-1", 0},
    };
    for (const auto& f : faelle)
        EXPECT_EQ(text_zu_int(QString::fromUtf8(f.text)), f.erwartet) << f.text;
}

struct Optionsfall {
    QStringList argumente;
    int breite;
    int hoehe;
    int quer;
    const char* proportion;
};

TEST(OptionenLesen, Tabelle) {
    // Names are case-sensitive and trimmed, and an argument without a name or without "=" changes
    // nothing. The first "=" separates, so "proportion=a=b" keeps "a=b". A repeated name takes its
    // last value, and an unreadable number gives 0, not the default.
    const Optionsfall faelle[] = {
        {{}, 600, 600, 1, "Frei"},
        {{"breite=800", "höhe=450"}, 800, 450, 1, "Frei"},
        {{"Breite=800", "hoehe=450"}, 600, 600, 1, "Frei"},
        {{"breite =800", " höhe=450"}, 800, 450, 1, "Frei"},
        {{"breite=abc"}, 0, 600, 1, "Frei"},
        {{"breite=12.5"}, 12, 600, 1, "Frei"},
        {{"breite=$320"}, 800, 600, 1, "Frei"},
        {{"breite=%101"}, 5, 600, 1, "Frei"},
        {{"breite=-5"}, -5, 600, 1, "Frei"},
        {{"breite="}, 0, 600, 1, "Frei"},
        {{"breite=800=1"}, 800, 600, 1, "Frei"},
        {{"breite", "=800"}, 600, 600, 1, "Frei"},
        {{"breite=700", "breite=900"}, 900, 600, 1, "Frei"},
        {{"proportion=16:9"}, 600, 600, 1, "16:9"},
        {{"proportion= 4:3 "}, 600, 600, 1, "4:3"},
        {{"proportion=a=b"}, 600, 600, 1, "a=b"},
        {{"quer=0"}, 600, 600, 0, "Frei"},
        {{"quer=-1"}, 600, 600, -1, "Frei"},
        {{"quer=2"}, 600, 600, 2, "Frei"},
    };
    for (const auto& f : faelle) {
        // The first element takes the place of the program's name and must be skipped: were it
        // read, the empty case would give a width of 1 instead of 600.
        const Optionen o = optionen_lesen(QStringList{QStringLiteral("breite=1")} + f.argumente);
        const QString fall = f.argumente.join(u' ');
        EXPECT_EQ(o.max_breite, f.breite) << fall.toStdString();
        EXPECT_EQ(o.max_hoehe, f.hoehe) << fall.toStdString();
        EXPECT_EQ(o.quer, f.quer) << fall.toStdString();
        EXPECT_EQ(o.proportion, QString::fromUtf8(f.proportion)) << fall.toStdString();
    }
}

TEST(ZahlText, NeunStellenMitNullen) {
    // Nine significant digits, with trailing zeros kept. A leading zero doesn't count, so 0.5625
    // gets nine decimals and 1 only eight. The last digits show float precision: 100 / 3 ends in
    // 21, not 33.
    EXPECT_EQ(zahl_text(16.0f / 9.0f), "1.77777779");
    EXPECT_EQ(zahl_text(1.0f), "1.00000000");
    EXPECT_EQ(zahl_text(9.0f / 16.0f), "0.562500000");
    EXPECT_EQ(zahl_text(100.0f / 3.0f), "33.3333321");
    EXPECT_EQ(zahl_text(0.0f), "0.00000000");
    EXPECT_EQ(zahl_text(3264.0f), "3264.00000");
}

TEST(SteuerzeichenAbschneiden, NurAnDenEnden) {
    // Blanks and control characters go at both ends, while the one between a and b stays. The
    // no-break space in the last case is kept even at the start.
    EXPECT_EQ(steuerzeichen_abschneiden(QStringLiteral("\t  a b \n\x01")), "a b");
    EXPECT_EQ(steuerzeichen_abschneiden(QStringLiteral("   ")), "");
    EXPECT_EQ(steuerzeichen_abschneiden(QString::fromUtf8("\xc2\xa0x")), QString::fromUtf8("\xc2\xa0x"));
}

} // namespace
