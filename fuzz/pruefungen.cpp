#include "pruefungen.h"

#include "app/optionen.h"
#include "export/dialog_geometrie.h"
#include "export/jpeg_baender.h"
#include "export/jpeg_schreiben.h"
#include "export/speichern.h"
#include "platform/system.h"
#include "texte.h"
#include "workspace/band_dekodieren.h"
#include "workspace/einlesen_kern.h"

#include <QImage>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace {

// The canvas of the main window on a 1920 x 1080 screen.
constexpr int leinwand_breite = 1880;
constexpr int leinwand_hoehe = 945;

// The one place where the intake is called: the program's own core, display copy included.
const char* einlesen_laufen(const QString& pfad) {
    const std::uint64_t grenze = fuzz_speichergrenze();
    const EinleseErgebnis ergebnis =
        foto_einlesen(lokaler_pfad(pfad), leinwand_breite, leinwand_hoehe, grenze);
    const Pixmap& foto = ergebnis.bild.foto;
    if (ergebnis.fehler) return foto.leer() ? nullptr : "Weigerung mit Foto";
    if (foto.breite <= 0 || foto.hoehe <= 0 || (foto.kanaele != 1 && foto.kanaele != 3))
        return "Foto ohne gültige Maße";
    const AnzeigeMasse& masse = ergebnis.bild.masse;
    const std::optional<std::uint64_t> bedarf =
        einlese_bedarf(foto.breite, foto.hoehe, foto.kanaele, masse.geraete_breite, masse.geraete_hoehe);
    if (!bedarf || *bedarf > grenze) return "Foto über der Speichergrenze";
    if (masse.breite > leinwand_breite || masse.hoehe > leinwand_hoehe)
        return "Anzeige größer als die Leinwand";
    if (masse.breite > 0 && masse.hoehe > 0 &&
        (ergebnis.bild.anzeige.breite != masse.geraete_breite ||
         ergebnis.bild.anzeige.hoehe != masse.geraete_hoehe))
        return "Anzeige mit falscher Größe";
    return nullptr;
}

// A fingerprint of an intake's result: the refusal, the photo's size and bytes, the display copy's bytes;
// two results are compared by it, so only one of them is held at a time.
std::uint64_t fingerabdruck(const EinleseErgebnis& e) {
    std::uint64_t h = e.fehler ? 1 + static_cast<std::uint64_t>(*e.fehler) : 0;
    // eight bytes a step: the fuzzer's instrumentation of every comparison made a byte-wise loop the
    // slowest part of an input
    auto mischen = [&h](const std::uint8_t* p, std::size_t n) {
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            std::uint64_t w;
            std::memcpy(&w, p + i, 8);
            h = (h ^ w) * 0x100000001B3ULL;
            h ^= h >> 29;
        }
        for (; i < n; ++i)
            h = (h ^ p[i]) * 0x100000001B3ULL;
    };
    const Pixmap& f = e.bild.foto;
    const int masse[3] = {f.breite, f.hoehe, f.kanaele};
    mischen(reinterpret_cast<const std::uint8_t*>(masse), sizeof masse);
    for (int y = 0; !f.leer() && y < f.hoehe; ++y)
        mischen(f.zeile(y), static_cast<std::size_t>(f.breite * f.kanaele));
    const Rgb32Bild& kopie = e.bild.anzeige;
    for (int y = 0; !kopie.leer() && y < kopie.hoehe; ++y)
        mischen(kopie.zeile(y), static_cast<std::size_t>(kopie.breite) * 4);
    return h;
}

// A photo shown before the intake, 8 MiB of one byte value, made again whenever an intake took its memory.
constexpr std::uint8_t gezeigt_wert = 0xA5;

Pixmap& gezeigtes_foto() {
    static Pixmap foto;
    if (foto.leer()) {
        std::optional<Pixmap> neu = pixmap_anlegen(2048, 1366, 3);
        if (!neu) return foto;
        foto = std::move(*neu);
        std::memset(foto.speicher.get(), gezeigt_wert,
                    static_cast<std::size_t>(foto.zeilenabstand) * static_cast<std::size_t>(foto.hoehe));
    }
    return foto;
}

bool unberuehrt(const Pixmap& foto) {
    const std::uint8_t* p = foto.speicher.get();
    const std::size_t n = static_cast<std::size_t>(foto.zeilenabstand) * static_cast<std::size_t>(foto.hoehe);
    return std::all_of(p, p + n, [](std::uint8_t b) { return b == gezeigt_wert; });
}

// The intake in bands gives one decoder's result, refusal, photo and display copy alike, also where it
// decodes into the memory of the photo shown; a photo shown whose memory it did not keep is as it was.
const char* baender_vergleichen(const QString& pfad) {
    const std::uint64_t grenze = fuzz_speichergrenze();
    const std::string datei = lokaler_pfad(pfad);
    const std::uint64_t allein =
        fingerabdruck(foto_einlesen(datei, leinwand_breite, leinwand_hoehe, grenze, EinleseWeise{1, false}));
    for (const int baender : {2, 3})
        if (fingerabdruck(foto_einlesen(datei, leinwand_breite, leinwand_hoehe, grenze,
                                        EinleseWeise{baender, false})) != allein)
            return "Bänder weichen von einem Dekoder ab";
    EinleseWeise weise{2, false};
    weise.vorgaenger = &gezeigtes_foto();
    if (fingerabdruck(foto_einlesen(datei, leinwand_breite, leinwand_hoehe, grenze, weise)) != allein)
        return "Bänder im Speicher des gezeigten Fotos weichen von einem Dekoder ab";
    if (!weise.vorgaenger->leer() && !unberuehrt(*weise.vorgaenger))
        return "Das gezeigte Foto wurde verändert";
    return nullptr;
}

bool gueltig(const QString& text) {
    return QStringView(text).isValidUtf16();
}

bool ist_anfang(const QString& teil, const QString& ganz) {
    return ganz.startsWith(teil);
}

bool randlos(const QString& text) {
    return text.isEmpty() || (text.front().unicode() >= 33 && text.back().unicode() >= 33);
}

const char* zahl_pruefen(const QString& t) {
    const int r = text_zu_int(t);
    if (text_zu_int(QStringLiteral(" \t") + t) != r) return "text_zu_int: Leerraum davor ändert den Wert";
    if (text_zu_int(t + QStringLiteral("x")) != r) return "text_zu_int: ein Zeichen danach ändert den Wert";
    const bool ohne_vorzeichen =
        !t.isEmpty() && (t[0].isDigit() || t[0] == u'$' || t[0] == u'%') && t[0].unicode() < 128;
    const auto gegenteil = static_cast<int>(0u - static_cast<unsigned>(r));
    if (ohne_vorzeichen && text_zu_int(QStringLiteral("-") + t) != gegenteil)
        return "text_zu_int: das Minus kehrt den Wert nicht um";
    return nullptr;
}

const char* optionen_pruefen(const QString& t) {
    QStringList argumente = t.split(QChar(u'\0'));
    argumente.prepend(QStringLiteral("kadrino"));
    const Optionen o = optionen_lesen(argumente);
    if (!randlos(o.proportion)) return "optionen_lesen: proportion nicht getrimmt";
    argumente.append(QStringLiteral("ohne gleichheitszeichen"));
    const Optionen mit_rest = optionen_lesen(argumente);
    if (mit_rest.max_breite != o.max_breite || mit_rest.max_hoehe != o.max_hoehe || mit_rest.quer != o.quer ||
        mit_rest.proportion != o.proportion)
        return "optionen_lesen: ein Argument ohne = wirkt";
    argumente.append(QStringLiteral(" breite=$10"));
    if (optionen_lesen(argumente).max_breite != 16) return "optionen_lesen: das letzte Argument gilt nicht";
    return nullptr;
}

const char* name_pruefen(const QString& t) {
    const QString n = namen_normalisieren(t);
    if (!n.endsWith(QStringLiteral(".jpg")) || n.contains(u' ')) return "namen_normalisieren: Form";
    if (namen_normalisieren(n) != n) return "namen_normalisieren: nicht idempotent";
    if (klein_schreiben(n) != n) return "namen_normalisieren: Großbuchstabe übrig";
    if (gueltig(t) && !gueltig(n)) return "namen_normalisieren: zerbrochenes Surrogatpaar";
    if (zeichen_zahl(klein_schreiben(t)) != zeichen_zahl(t)) return "klein_schreiben: Zeichenzahl geändert";
    anderer_name_moeglich(t, QStringLiteral("foto.jpg"));
    return nullptr;
}

const char* feld_pruefen(const QString& t, int laenge) {
    const qsizetype zahl = zeichen_zahl(t);
    const QString kurz = zeichen_kuerzen(t, laenge);
    if (zeichen_zahl(kurz) != std::min<qsizetype>(laenge, zahl) || !ist_anfang(kurz, t))
        return "zeichen_kuerzen: falsche Länge";
    if (gueltig(t) && !gueltig(kurz)) return "zeichen_kuerzen: Surrogatpaar geteilt";
    if (bestaetigen_moeglich(t, 3) != (zahl >= 3)) return "bestaetigen_moeglich: falsch gezählt";
    const std::optional<QString> gekuerzt = name_gekuerzt(t, 40);
    if (zahl <= 40) return gekuerzt ? "name_gekuerzt: kürzt einen kurzen Text" : nullptr;
    if (!gekuerzt) return "name_gekuerzt: lässt einen langen Text";
    if (zeichen_zahl(*gekuerzt) > 40 || !ist_anfang(*gekuerzt, steuerzeichen_abschneiden(t)))
        return "name_gekuerzt: falscher Schnitt";
    if (gueltig(t) && !gueltig(*gekuerzt)) return "name_gekuerzt: Surrogatpaar geteilt";
    return nullptr;
}

// The picture of kodieren_pruefen: b x h x k from the header bytes, filled by art from the pixel bytes q.
Pixmap bild_aus_bytes(int b, int h, int k, int art, const unsigned char* q, std::size_t n) {
    Pixmap bild = *pixmap_anlegen(b, h, k);
    std::size_t i = 0;
    const auto naechstes = [&] { return n ? q[i++ % n] : 0; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < b * k; ++x) {
            int wert = 0;
            if (art == 0) wert = naechstes(); // raw bytes: noise, long codes
            if (art == 1) wert = (x * 3 + y * 2 + (n ? q[static_cast<std::size_t>(y) % n] : 0)) & 255;
            if (art == 2) wert = n ? q[static_cast<std::size_t>((y / 8) * ((b * k + 7) / 8) + x / 8) % n] : 0;
            if (art == 3) wert = (x + y) % 7 == 0 ? naechstes() : (x * 5 + y) & 255;
            bild.zeile(y)[x] = static_cast<std::uint8_t>(wert);
        }
    return bild;
}

// A decoded picture held whole, for the byte-for-byte comparison: each of the two takes at most half the
// bound.
class PixelZiel final : public BandZiel {
  public:
    std::uint8_t* anlegen(int breite, int hoehe, int kanaele) override {
        const std::uint64_t n = static_cast<std::uint64_t>(breite) * static_cast<std::uint64_t>(hoehe) *
                                static_cast<std::uint64_t>(kanaele);
        if (n > fuzz_speichergrenze() / 2) return nullptr;
        b = breite;
        h = hoehe;
        k = kanaele;
        pixel.assign(static_cast<std::size_t>(n), 0);
        return pixel.data();
    }
    void zeilen_fertig(int) override {}
    // called on the bands' threads: rows must come forward and stay inside the picture
    void bandzeilen(int anfang, int bis, int& gemacht) override {
        if (gemacht < 0) gemacht = anfang;
        if (bis <= gemacht || bis > h) verkehrt = true;
        gemacht = bis;
    }

    int b = 0, h = 0, k = 0;
    std::vector<std::uint8_t> pixel;
    std::atomic<bool> verkehrt = false;
};

// How the band check cuts a file: spread from a hash of all its bytes, so the same file always gets the same.
BandEinteilung einteilung(const QByteArray& bytes) {
    std::uint64_t w = 0xCBF29CE484222325ULL;
    for (const char c : bytes)
        w = (w ^ static_cast<unsigned char>(c)) * 0x100000001B3ULL;
    w ^= w >> 33;
    w *= 0xFF51AFD7ED558CCDULL;
    w ^= w >> 33;
    BandEinteilung e;
    e.baender = 2 + static_cast<int>(w % 7);
    // one file in eight gets pieces up to 64 KiB, the size the intake uses
    e.stueck = (w >> 8 & 7) == 0 ? 65 + (w >> 16) % 65472 : 1 + (w >> 16) % 64;
    return e;
}

// The band starts as baender_dekodieren hands them back: from row 0 forward to the height, at most one a
// band.
bool grenzen_stimmen(const std::vector<int>& grenzen, int baender, int hoehe) {
    if (grenzen.size() < 2 || grenzen.size() > static_cast<std::size_t>(baender) + 1) return false;
    if (grenzen.front() != 0 || grenzen.back() != hoehe) return false;
    return std::adjacent_find(grenzen.begin(), grenzen.end(), [](int a, int b) { return a >= b; }) ==
           grenzen.end();
}

} // namespace

std::uint64_t fuzz_speichergrenze() {
    const int mb = qEnvironmentVariableIntValue("KADRINO_FUZZ_GRENZE_MB");
    return static_cast<std::uint64_t>(mb > 0 ? mb : 1024) << 20;
}

const char* einlesen_pruefen(const QString& pfad) {
    if (const char* fehler = einlesen_laufen(pfad)) return fehler;
    return baender_vergleichen(pfad);
}

const char* texte_pruefen(const QByteArray& bytes) {
    // the first byte picks the length of the cut, the rest are UTF-16 units
    const int laenge = bytes.isEmpty() ? 40 : static_cast<unsigned char>(bytes[0]) % 64;
    std::u16string einheiten(bytes.size() > 1 ? static_cast<std::size_t>(bytes.size() - 1) / 2 : 0, u'\0');
    if (!einheiten.empty()) std::memcpy(einheiten.data(), bytes.constData() + 1, einheiten.size() * 2);
    const QString t = QString::fromUtf16(einheiten.data(), static_cast<qsizetype>(einheiten.size()));
    for (const char* fehler :
         {zahl_pruefen(t), optionen_pruefen(t), name_pruefen(t), feld_pruefen(t, laenge)})
        if (fehler) return fehler;
    return nullptr;
}

const char* kodieren_pruefen(const QByteArray& bytes) {
    unsigned char kopf[5] = {};
    const auto* q = reinterpret_cast<const unsigned char*>(bytes.constData());
    const std::size_t n = static_cast<std::size_t>(bytes.size());
    std::memcpy(kopf, q, std::min<std::size_t>(5, n));
    const int b = 1 + kopf[0] + (kopf[1] & 1) * 256;
    const int h = 1 + kopf[2] + (kopf[3] & 1) * 256;
    const int k = kopf[4] & 1 ? 3 : 1;
    const int baender = 2 + (kopf[4] >> 1 & 7) % 6;
    const int art = kopf[4] >> 4 & 3;
    const std::size_t rest = n > 5 ? n - 5 : 0;
    const Pixmap bild = bild_aus_bytes(b, h, k, art, q + (n - rest), rest);
    const std::optional<QByteArray> einzeln = jpeg_einzeln_kodieren(bild.sicht());
    const std::optional<QByteArray> verbunden = jpeg_baender_kodieren(bild.sicht(), baender);
    if (!einzeln) return "ein Kodierer: kein Strom";
    // each band needs an MCU row of its own besides the last row
    if ((h + 15) / 16 <= baender) return verbunden ? "Bänder trotz zu weniger MCU-Zeilen" : nullptr;
    if (!verbunden) return "Bänder: kein Strom";
    return *verbunden == *einzeln ? nullptr : "Bänder: andere Bytes als ein Kodierer";
}

const char* baender_pruefen(const QByteArray& bytes) {
    const auto* daten = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    const auto groesse = static_cast<std::size_t>(bytes.size());
    const BandEinteilung e = einteilung(bytes);
    std::vector<int> grenzen;
    PixelZiel baender;
    if (!baender_dekodieren(daten, groesse, e, baender, grenzen)) return nullptr;
    if (baender.verkehrt) return "Bänder: Zeilen rückwärts oder außerhalb des Bildes gemeldet";
    if (!grenzen_stimmen(grenzen, e.baender, baender.h)) return "Bänder: falsche Bandgrenzen";
    PixelZiel allein;
    if (jpeg_dekodieren(daten, groesse, allein) != LeseErgebnis::Gelesen)
        return "Bänder lesen, was ein Dekoder verwirft";
    if (allein.b != baender.b || allein.h != baender.h || allein.k != baender.k)
        return "Bänder: andere Maße als ein Dekoder";
    return allein.pixel == baender.pixel ? nullptr : "Bänder: andere Pixel als ein Dekoder";
}
