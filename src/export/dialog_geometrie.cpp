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
    return zeichen_kuerzen(steuerzeichen_abschneiden(text), max_laenge);
}

bool name_lang_genug(const QString& text) {
    return zeichen_zahl(steuerzeichen_abschneiden(text)) > 2;
}

KlaerenMasse klaeren_masse(int alt_b, int alt_h, int neu_b, int neu_h, int schirm_b, int schirm_h) {
    const int spalte_alt = std::max(spalte_min, alt_b);
    const int spalte_neu = std::max(spalte_min, neu_b);
    const int fenster_breite = spalte_alt + spalte_neu + 40;
    const int fenster_hoehe = 220 + std::max(alt_h, neu_h);
    KlaerenMasse m;
    m.grenze_breite = schirm_b - 40;
    m.grenze_hoehe = schirm_h - 220;

    if (fenster_breite > schirm_b) {
        if (alt_b > spalte_min && neu_b > spalte_min)
            m.sx_alt = m.sx_neu = quotient(m.grenze_breite, alt_b + neu_b);
        else if (alt_b > spalte_min)
            m.sx_alt = quotient(m.grenze_breite - spalte_neu, alt_b);
        else if (neu_b > spalte_min)
            m.sx_neu = quotient(m.grenze_breite - spalte_alt, neu_b);
    }
    if (fenster_hoehe > schirm_h - 40) {
        if (alt_h > m.grenze_hoehe && neu_h > m.grenze_hoehe)
            m.sy_alt = m.sy_neu = quotient(m.grenze_hoehe, std::max(alt_h, neu_h));
        else if (alt_h > m.grenze_hoehe)
            m.sy_alt = quotient(m.grenze_hoehe, alt_h);
        else if (neu_h > m.grenze_hoehe)
            m.sy_neu = quotient(m.grenze_hoehe, neu_h);
    }

    m.faktor_alt = std::min(m.sx_alt, m.sy_alt);
    m.faktor_neu = std::min(m.sx_neu, m.sy_neu);
    m.spalte_links = static_cast<int>(std::max(
        static_cast<double>(spalte_min), static_cast<double>(alt_b) * static_cast<double>(m.faktor_alt)));
    m.fenster = {std::min(schirm_b, fenster_breite), std::min(schirm_h - 40, fenster_hoehe)};
    m.vorschau_alt = {mal(alt_b, m.faktor_alt), mal(alt_h, m.faktor_alt)};
    m.vorschau_neu = {mal(neu_b, m.faktor_neu), mal(neu_h, m.faktor_neu)};
    m.nach_oben = std::min(m.sy_alt, m.sy_neu) < 1.0f;
    return m;
}

Groesse klaeren_schirm(Groesse schirm, Groesse aussen, Groesse angefordert, Groesse client) {
    Groesse s = schirm;
    if (client.breite < angefordert.breite) s.breite = aussen.breite - (angefordert.breite - client.breite);
    // the window's height is capped 40 below the screen's
    if (client.hoehe < angefordert.hoehe) s.hoehe = aussen.hoehe - (angefordert.hoehe - client.hoehe) + 40;
    return s;
}

QString klaeren_titel(const KlaerenMasse& masse) {
    return QStringLiteral("Bildname bereits vorhanden (Max: ") +
           groesse_text(masse.grenze_breite, masse.grenze_hoehe) + QStringLiteral(") alt: ") +
           zahl_text(masse.faktor_alt) + QStringLiteral(" neu: ") + zahl_text(masse.faktor_neu);
}

QString ohne_endung(const QString& name) {
    const qsizetype punkt = name.lastIndexOf(u'.');
    if (punkt < 0 || name.indexOf(u'/', punkt) >= 0) return name;
    return name.left(punkt);
}

bool anderer_name_moeglich(const QString& text, const QString& zielname) {
    QString n = steuerzeichen_abschneiden(klein_schreiben(text));
    if (!n.endsWith(QStringLiteral(".jpg"))) n += QStringLiteral(".jpg");
    return zeichen_zahl(n) > 6 && n != zielname;
}
