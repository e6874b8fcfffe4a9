/*
 * Draws text into an image with FreeType, and finds the font file, through fontconfig where
 * needed. laden opens library and face and sets the first size; zeichnen then sets the size for
 * its factor, walks the code points and blends each glyph's coverage through glyphe_mischen and
 * mischen. The face and its current size are shared by all calls on one object, so zeichnen
 * changes state although it is const.
 */
#include "platform/bildschrift.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

struct BildSchrift::Innen {
    FT_Library bibliothek = nullptr;
    FT_Face schrift = nullptr;
    // the size it was loaded at, and the one set now (a canvas on a screen of another ratio asks for more)
    int pixel = 0;
    int gesetzt = 0;
    int oberlaenge = 0;

    bool groesse_setzen(int neu) {
        // gesetzt and oberlaenge change only once FreeType has taken the size, so they keep
        // describing the size last set.
        if (neu == gesetzt) return true;
        if (FT_Set_Pixel_Sizes(schrift, 0, static_cast<FT_UInt>(neu)) != 0) return false;
        gesetzt = neu;
        // FreeType gives metrics in 1/64 pixel; adding 63 rounds up, so an ascender of 1000
        // becomes 16 pixels.
        oberlaenge = static_cast<int>((schrift->size->metrics.ascender + 63) >> 6);
        return true;
    }

    ~Innen() {
        // The face goes before the library it was made from; either may still be null when laden
        // gave up halfway.
        if (schrift) FT_Done_Face(schrift);
        if (bibliothek) FT_Done_FreeType(bibliothek);
    }
};

BildSchrift::BildSchrift(std::unique_ptr<Innen> innen) : innen_(std::move(innen)) {}

BildSchrift::~BildSchrift() = default;

std::unique_ptr<BildSchrift> BildSchrift::laden(const QString& datei, int pixel) {
    if (datei.isEmpty() || !QFile::exists(datei)) return nullptr;
    auto innen = std::make_unique<Innen>();
    if (FT_Init_FreeType(&innen->bibliothek) != 0) return nullptr;
    const QByteArray name = QFile::encodeName(datei);
    if (FT_New_Face(innen->bibliothek, name.constData(), 0, &innen->schrift) != 0) return nullptr;
    innen->pixel = pixel;
    if (!innen->groesse_setzen(pixel)) return nullptr;
    return std::unique_ptr<BildSchrift>(new BildSchrift(std::move(innen)));
}

namespace {

// dst = src * a + dst * (1 - a), per channel, a = deckung / 255
unsigned mischen(unsigned ziel, unsigned farbe, unsigned deckung) {
    unsigned ergebnis = 0xff000000u;
    for (int verschiebung = 0; verschiebung <= 16; verschiebung += 8) {
        const unsigned z = (ziel >> verschiebung) & 0xffu;
        const unsigned f = (farbe >> verschiebung) & 0xffu;
        // Adding 127 rounds to the nearest value: f 200 over z 100 at deckung 128 gives 38427 /
        // 255 = 150. Coverage 0 and 255 give exactly z and f.
        const unsigned m = (f * deckung + z * (255u - deckung) + 127u) / 255u;
        ergebnis |= m << verschiebung;
    }
    return ergebnis;
}

void glyphe_mischen(QImage& flaeche, const FT_Bitmap& bild, int links, int oben, unsigned farbe) {
    for (unsigned zeile = 0; zeile < bild.rows; ++zeile) {
        const int y = oben + static_cast<int>(zeile);
        if (y < 0 || y >= flaeche.height()) continue;
        auto* ziel = reinterpret_cast<unsigned*>(flaeche.scanLine(y));
        // Rows lie pitch bytes apart, which need not equal the width.
        const unsigned char* quelle = bild.buffer + static_cast<std::ptrdiff_t>(zeile) * bild.pitch;
        for (unsigned spalte = 0; spalte < bild.width; ++spalte) {
            const int x = links + static_cast<int>(spalte);
            if (x < 0 || x >= flaeche.width() || quelle[spalte] == 0) continue;
            ziel[x] = mischen(ziel[x], farbe, quelle[spalte]);
        }
    }
}

} // namespace

void BildSchrift::zeichnen(QImage& flaeche, const QString& text, int x, int y, unsigned farbe,
                           double faktor) const {
    const int pixel = std::max(1, static_cast<int>(std::lround(innen_->pixel * faktor)));
    if (!innen_->groesse_setzen(pixel)) return;
    FT_Face schrift = innen_->schrift;
    const int grundlinie = y + innen_->oberlaenge;
    // The pen counts in 1/64 pixel, the unit of kerning and advances; it is cut to whole pixels
    // only when a glyph is placed.
    long stift = static_cast<long>(x) << 6;
    FT_UInt vorher = 0;
    for (const char32_t zeichen : text.toUcs4()) {
        const FT_UInt index = FT_Get_Char_Index(schrift, zeichen);
        if (vorher && index && FT_HAS_KERNING(schrift)) {
            FT_Vector abstand;
            if (FT_Get_Kerning(schrift, vorher, index, FT_KERNING_DEFAULT, &abstand) == 0) stift += abstand.x;
        }
        if (FT_Load_Glyph(schrift, index, FT_LOAD_RENDER) != 0) continue;
        const FT_GlyphSlot glyphe = schrift->glyph;
        glyphe_mischen(flaeche, glyphe->bitmap, static_cast<int>(stift >> 6) + glyphe->bitmap_left,
                       grundlinie - glyphe->bitmap_top, farbe);
        stift += glyphe->advance.x;
        vorher = index;
    }
}

QString bildschrift_datei() {
    const QString windows = QStringLiteral("C:\\Windows\\fonts\\") + QStringLiteral("arialbd.ttf");
    if (QFile::exists(windows)) return windows;
    QString gefunden;
    if (!FcInit()) return gefunden;
    FcPattern* muster = FcNameParse(reinterpret_cast<const FcChar8*>("Arial:bold"));
    if (!muster) return gefunden;
    // FcFontMatch needs both substitutions done on the pattern first.
    FcConfigSubstitute(nullptr, muster, FcMatchPattern);
    FcDefaultSubstitute(muster);
    FcResult ergebnis = FcResultNoMatch;
    FcPattern* treffer = FcFontMatch(nullptr, muster, &ergebnis);
    FcChar8* datei = nullptr;
    // The string belongs to treffer, so it is copied into gefunden before the pattern is
    // destroyed.
    if (treffer && FcPatternGetString(treffer, FC_FILE, 0, &datei) == FcResultMatch)
        gefunden = QFile::decodeName(reinterpret_cast<const char*>(datei));
    if (treffer) FcPatternDestroy(treffer);
    FcPatternDestroy(muster);
    return gefunden;
}
