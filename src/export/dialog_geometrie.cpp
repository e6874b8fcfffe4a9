/*
 * Works out window sizes, reductions and gadget rectangles for two dialogs, without state kept
 * between calls. Outer sizes follow from picture and screen, gadget rectangles from the client
 * area passed in. The save-name dialog fits one picture into it. The collision dialog fits two
 * side by side, first for the screen and, where the client area is too small, again from the
 * original sizes. The other functions build titles and judge names.
 */
#include "export/dialog_geometrie.h"

#include "texte.h"

#include <algorithm>

namespace {

// A quotient formed in double precision and kept as a 32-bit float.
float quotient(int zaehler, int nenner) {
    return static_cast<float>(static_cast<double>(zaehler) / static_cast<double>(nenner));
}

// ⌊v × f⌋ with the product in double precision.
int mal(int v, float f) {
    return static_cast<int>(static_cast<double>(v) * static_cast<double>(f));
}

// The narrowest a column of the collision dialog gets.
constexpr int spalte_min = 410;

// Where the collision dialog's pictures start, where its right column starts after the left one's width, and
// how far its bottom row (30 high) reaches above the client area's bottom edge.
constexpr int bilder_links = 10;
constexpr int bilder_oben = 80;
constexpr int spalten_abstand = 20;
constexpr int fuss_abstand = 45;

// The room for the collision dialog's pictures, and in which direction the window can't have the size
// its pictures want (only then are they reduced in that direction).
struct Raum {
    int breite = 0;
    int hoehe = 0;
    bool zu_schmal = false;
    bool zu_niedrig = false;
};

// The outer size the collision dialog wants for its two pictures unreduced.
Groesse gewuenscht(int alt_b, int alt_h, int neu_b, int neu_h) {
    // The 40 are 10 at the left, 20 between the columns and 10 at the right. Pictures of 600 x 450
    // and 300 x 200 want 1050 x 670, the narrow one taking a full 410 column.
    return {std::max(spalte_min, alt_b) + std::max(spalte_min, neu_b) + 40, 220 + std::max(alt_h, neu_h)};
}

Raum schirm_raum(int alt_b, int alt_h, int neu_b, int neu_h, Groesse schirm) {
    const Groesse fenster = gewuenscht(alt_b, alt_h, neu_b, neu_h);
    // The flags compare the whole window with the screen, the room is what the pictures may fill.
    // On a screen 1080 high a picture of 830 sets zu_niedrig, yet stays unreduced because the room
    // is 860.
    return {schirm.breite - 40, schirm.hoehe - 220, fenster.breite > schirm.breite,
            fenster.hoehe > schirm.hoehe - 40};
}

KlaerenMasse masse_im_raum(int alt_b, int alt_h, int neu_b, int neu_h, Raum raum) {
    const int spalte_alt = std::max(spalte_min, alt_b);
    const int spalte_neu = std::max(spalte_min, neu_b);
    KlaerenMasse m;
    m.grenze_breite = raum.breite;
    m.grenze_hoehe = raum.hoehe;

    if (raum.zu_schmal) {
        // Two wide pictures share one factor: 1000 and 600 in a room of 1200 both get 0.75. If
        // just one exceeds 410, it alone shrinks into what the other's column leaves, 790 of 1200.
        // These tests also keep a width of 0 from becoming a divisor.
        if (alt_b > spalte_min && neu_b > spalte_min)
            m.sx_alt = m.sx_neu = quotient(m.grenze_breite, alt_b + neu_b);
        else if (alt_b > spalte_min)
            m.sx_alt = quotient(m.grenze_breite - spalte_neu, alt_b);
        else if (neu_b > spalte_min)
            m.sx_neu = quotient(m.grenze_breite - spalte_alt, neu_b);
    }
    if (raum.zu_niedrig) {
        // When both are too high, the taller one sets the factor for both: 1720 and 1000 in a room
        // of 860 become 860 and 500. Otherwise just the one that is too high shrinks.
        if (alt_h > m.grenze_hoehe && neu_h > m.grenze_hoehe)
            m.sy_alt = m.sy_neu = quotient(m.grenze_hoehe, std::max(alt_h, neu_h));
        else if (alt_h > m.grenze_hoehe)
            m.sy_alt = quotient(m.grenze_hoehe, alt_h);
        else if (neu_h > m.grenze_hoehe)
            m.sy_neu = quotient(m.grenze_hoehe, neu_h);
    }

    // The stronger of the two reductions applies to both sides, which keeps the proportions and
    // satisfies both limits.
    m.faktor_alt = std::min(m.sx_alt, m.sy_alt);
    m.faktor_neu = std::min(m.sx_neu, m.sy_neu);
    m.spalte_links = static_cast<int>(std::max(
        static_cast<double>(spalte_min), static_cast<double>(alt_b) * static_cast<double>(m.faktor_alt)));
    m.vorschau_alt = {mal(alt_b, m.faktor_alt), mal(alt_h, m.faktor_alt)};
    m.vorschau_neu = {mal(neu_b, m.faktor_neu), mal(neu_h, m.faktor_neu)};
    // Taken from the vertical reductions, not the final factors: a picture reduced for its width
    // alone leaves this false.
    m.nach_oben = std::min(m.sy_alt, m.sy_neu) < 1.0f;
    return m;
}

// The right edge of the right picture, and the bottom edge of the taller one.
int bilder_rechts(const KlaerenMasse& m) {
    return m.spalte_links + spalten_abstand + m.vorschau_neu.breite;
}
int bilder_unten(const KlaerenMasse& m) {
    return bilder_oben + std::max(m.vorschau_alt.hoehe, m.vorschau_neu.hoehe);
}

} // namespace

Lage zentriert(int links, int oben, Groesse eltern, Groesse dialog) {
    return {links + (eltern.breite - dialog.breite) / 2, oben + (eltern.hoehe - dialog.hoehe) / 2};
}

Groesse innen_groesse(Groesse aussen, Groesse rand) {
    return {aussen.breite - rand.breite, aussen.hoehe - rand.hoehe};
}

QString groesse_text(int breite, int hoehe) {
    return QString::number(breite) + QStringLiteral(" x ") + QString::number(hoehe);
}

Groesse erfragen_fenster(int w, int h, int schirm_b, int schirm_h) {
    return {std::min(std::max(w + 40, 500), schirm_b), std::min(h + 175, schirm_h - 60)};
}

ErfragenAnordnung erfragen_anordnung(int w, int h, int client_b, int client_h) {
    ErfragenAnordnung a;
    a.vorschau = erfragen_vorschau(w, h, client_b, client_h);
    a.abmessung = {10, 5, 170, 30};
    a.verkleinert = {180, 5, 180, 30};
    a.skalierung = {375, 5, 150, 30};
    // The preview starts at 35 and is at most client_h - 120 high, so it ends at least 5 above the
    // name row at client_h - 80.
    a.bild = {10, 35, a.vorschau.groesse.breite, a.vorschau.groesse.hoehe};
    a.bildname = {10, client_h - 80, 70, 30};
    a.feld_name = {85, client_h - 80, 400, 30};
    a.knopf_ok = {10, client_h - 35, 150, 30};
    a.knopf_abbrechen = {client_b - 160, client_h - 35, 150, 30};
    return a;
}

ErfragenVorschau erfragen_vorschau(int w, int h, int client_b, int client_h) {
    const int platz_breite = client_b - 30;
    const int platz_hoehe = client_h - 120;
    ErfragenVorschau v;
    v.groesse = {w, h};
    if (w <= platz_breite && h <= platz_hoehe) return v;
    v.verkleinert = true;
    v.fx = std::min(1.0f, quotient(platz_breite, w));
    v.fy = std::min(1.0f, quotient(platz_hoehe, h));
    if (v.fx >= v.fy) {
        // The limiting side takes the room itself instead of a product, which float rounding could
        // leave one pixel short. For 1000 x 800 in a room of 600 x 400 the factors are 0.6 and
        // 0.5, giving 500 x 400.
        v.groesse = {mal(w, v.fy), platz_hoehe};
        v.nach_oben = true;
    } else {
        v.groesse = {platz_breite, mal(h, v.fx)};
    }
    return v;
}

int skalierung_prozent(int ausschnitt, float export_faktor, float anzeige_faktor) {
    const float faktor = ausschnitt == 1 ? export_faktor : anzeige_faktor;
    // no photo scale yet: a quotient would be infinite
    if (!(faktor > 0.0f)) return 0;
    // Adding 0.5 before the cut rounds to the nearest per cent: a factor of 1.5 gives 66.67 and
    // shows 67.
    return static_cast<int>(100.0 / static_cast<double>(faktor) + 0.5);
}

QString erfragen_titel(const QString& frage, const ErfragenVorschau& vorschau) {
    if (!vorschau.verkleinert) return frage;
    return frage + QStringLiteral(" ") + zahl_text(vorschau.fx) + QStringLiteral(" ") +
           zahl_text(vorschau.fy);
}

bool bestaetigen_moeglich(const QString& text, int min_laenge) {
    return zeichen_zahl(text) >= min_laenge;
}

std::optional<QString> name_gekuerzt(const QString& text, int max_laenge) {
    if (zeichen_zahl(text) <= max_laenge) return std::nullopt;
    // Trimming comes before cutting, so characters that are trimmed away don't use up max_laenge.
    return zeichen_kuerzen(steuerzeichen_abschneiden(text), max_laenge);
}

bool name_lang_genug(const QString& text) {
    return zeichen_zahl(steuerzeichen_abschneiden(text)) > 2;
}

KlaerenMasse klaeren_masse(int alt_b, int alt_h, int neu_b, int neu_h, int schirm_b, int schirm_h) {
    const Groesse schirm{schirm_b, schirm_h};
    KlaerenMasse m =
        masse_im_raum(alt_b, alt_h, neu_b, neu_h, schirm_raum(alt_b, alt_h, neu_b, neu_h, schirm));
    const Groesse fenster = gewuenscht(alt_b, alt_h, neu_b, neu_h);
    m.fenster = {std::min(schirm_b, fenster.breite), std::min(schirm_h - 40, fenster.hoehe)};
    return m;
}

KlaerenAnordnung klaeren_anordnung(int alt_b, int alt_h, int neu_b, int neu_h, Groesse schirm,
                                   Groesse client) {
    KlaerenMasse m = klaeren_masse(alt_b, alt_h, neu_b, neu_h, schirm.breite, schirm.hoehe);
    // short only where the pictures would leave the client area or reach the bottom row: the client area a
    // frame leaves of the window asked for keeps the screen's layout
    const bool zu_schmal = bilder_rechts(m) > client.breite;
    const bool zu_niedrig = bilder_unten(m) > client.hoehe - fuss_abstand;
    if (zu_schmal || zu_niedrig) {
        // Starts again from the screen's room and flags, so a reduction the screen demands in the
        // other direction is kept.
        Raum raum = schirm_raum(alt_b, alt_h, neu_b, neu_h, schirm);
        if (zu_schmal) {
            // 10 left of, between and right of the pictures
            raum.breite = std::min(raum.breite, client.breite - 30);
            raum.zu_schmal = true;
        }
        if (zu_niedrig) {
            // A client height of 600 leaves 475: pictures starting at 80 then end at 555, where
            // the bottom row begins.
            raum.hoehe = std::min(raum.hoehe, client.hoehe - fuss_abstand - bilder_oben);
            raum.zu_niedrig = true;
        }
        // masse_im_raum leaves fenster at 0 x 0, so the outer size is carried over.
        const Groesse fenster = m.fenster;
        m = masse_im_raum(alt_b, alt_h, neu_b, neu_h, raum);
        m.fenster = fenster;
    }

    KlaerenAnordnung a;
    a.masse = m;
    const int rechts = m.spalte_links + spalten_abstand;
    a.vorhanden = {10, 5, 180, 30};
    a.alt_groesse = {190, 10, 90, 25};
    // With the minimum column of 410 this starts at 280, exactly where alt_groesse ends; a
    // narrower column would make them overlap.
    a.ersetzen = {m.spalte_links - 130, 8, 120, 30};
    a.name = {10, 45, 40, 25};
    a.zielname = {60, 40, 600, 30};
    a.vorschau_alt = {bilder_links, bilder_oben, m.vorschau_alt.breite, m.vorschau_alt.hoehe};
    a.neu = {rechts, 5, 180, 30};
    a.neu_groesse = {m.spalte_links + 210, 10, 90, 25};
    a.vorschau_neu = {rechts, bilder_oben, m.vorschau_neu.breite, m.vorschau_neu.hoehe};
    a.feld_name = {10, client.hoehe - fuss_abstand, 200, 30};
    a.anderer_name = {220, client.hoehe - fuss_abstand, 240, 30};
    a.abbrechen = {client.breite - 135, client.hoehe - fuss_abstand, 120, 30};
    return a;
}

QString klaeren_titel(const KlaerenMasse& masse) {
    return QStringLiteral("Bildname bereits vorhanden (Max: ") +
           groesse_text(masse.grenze_breite, masse.grenze_hoehe) + QStringLiteral(") alt: ") +
           zahl_text(masse.faktor_alt) + QStringLiteral(" neu: ") + zahl_text(masse.faktor_neu);
}

QString ohne_endung(const QString& name) {
    const qsizetype punkt = name.lastIndexOf(u'.');
    // The slash search starts at the dot: "ordner.alt/bild" stays whole, while "a.b.jpg" becomes
    // "a.b".
    if (punkt < 0 || name.indexOf(u'/', punkt) >= 0) return name;
    return name.left(punkt);
}

bool anderer_name_moeglich(const QString& text, const QString& zielname) {
    QString n = steuerzeichen_abschneiden(klein_schreiben(text));
    if (!n.endsWith(QStringLiteral(".jpg"))) n += QStringLiteral(".jpg");
    // The count includes ".jpg", so at least three characters must precede it: "ab.jpg" has 6 and
    // is refused.
    return zeichen_zahl(n) > 6 && n != zielname;
}
