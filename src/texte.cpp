#include "texte.h"

#include <cstdint>
#include <cstdio>

namespace {

bool ist_leerraum(QChar c) {
    // as C's isspace in the C locale
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

// Value of a digit in basis, or -1.
int ziffer(QChar c, int basis) {
    int wert = -1;
    if (c >= u'0' && c <= u'9')
        wert = c.unicode() - u'0';
    else if (c >= u'a' && c <= u'f')
        wert = c.unicode() - u'a' + 10;
    else if (c >= u'A' && c <= u'F')
        wert = c.unicode() - u'A' + 10;
    return wert < basis ? wert : -1;
}

} // namespace

int text_zu_int(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && ist_leerraum(text[i]))
        ++i;
    bool negativ = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negativ = text[i++] == u'-';
    int basis = 10;
    if (i < text.size() && text[i] == u'%') {
        basis = 2;
        ++i;
    } else if (i < text.size() && text[i] == u'$') {
        basis = 16;
        ++i;
    }
    std::uint32_t wert = 0;
    for (; i < text.size(); ++i) {
        const int z = ziffer(text[i], basis);
        if (z < 0) break;
        wert = wert * static_cast<std::uint32_t>(basis) + static_cast<std::uint32_t>(z);
    }
    if (negativ) wert = 0u - wert;
    return static_cast<std::int32_t>(wert);
}

QString steuerzeichen_abschneiden(const QString& text) {
    qsizetype anfang = 0;
    qsizetype ende = text.size();
    while (anfang < ende && text[anfang].unicode() < 33)
        ++anfang;
    while (ende > anfang && text[ende - 1].unicode() < 33)
        --ende;
    return text.mid(anfang, ende - anfang);
}

namespace {

// The UTF-16 units of the character that starts at i: 2 for a surrogate pair, else 1 (a lone surrogate
// counts as a character of its own).
qsizetype einheiten_ab(const QString& text, qsizetype i) {
    return text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
}

} // namespace

qsizetype zeichen_zahl(const QString& text) {
    qsizetype zahl = 0;
    for (qsizetype i = 0; i < text.size(); i += einheiten_ab(text, i))
        ++zahl;
    return zahl;
}

QString zeichen_kuerzen(const QString& text, qsizetype anzahl) {
    qsizetype i = 0;
    for (qsizetype zahl = 0; zahl < anzahl && i < text.size(); ++zahl)
        i += einheiten_ab(text, i);
    return text.left(i);
}

QString klein_schreiben(const QString& text) {
    QString ergebnis;
    ergebnis.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype laenge = einheiten_ab(text, i);
        char32_t zeichen = laenge == 2 ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i].unicode();
        i += laenge;
        // one character for one: Qt leaves "İ" as it is, for its full mapping adds a dot above to the "i"
        if (zeichen == U'\u0130')
            zeichen = U'i';
        else if (QChar::category(zeichen) == QChar::Letter_Uppercase)
            zeichen = QChar::toLower(zeichen);
        if (QChar::requiresSurrogates(zeichen)) {
            ergebnis += QChar(QChar::highSurrogate(zeichen));
            ergebnis += QChar(QChar::lowSurrogate(zeichen));
        } else {
            ergebnis += QChar(static_cast<char16_t>(zeichen));
        }
    }
    return ergebnis;
}

QString zahl_text(float wert) {
    char puffer[64];
    std::snprintf(puffer, sizeof puffer, "%#.9g", static_cast<double>(wert));
    return QString::fromLatin1(puffer);
}
