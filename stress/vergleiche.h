#pragma once
// The comparisons of one generated file against the one-decoder and one-encoder paths: the band decode in
// 2 to 8 bands with the default and a small piece size against jpeg_dekodieren, the whole intake in bands
// against one decoder, and the band encode of the decoded photo against one encoder.

#include "fall.h"
#include "platform/pixmap.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One comparison that failed.
struct Befund {
    std::string vergleich;
    int baender = 0;
    // the piece size of the band decode; 0 where there is none
    std::size_t stueck = 0;
    std::string abweichung;
};

// What the comparisons of one file found.
struct Ausgang {
    int vergleiche = 0;
    // band decodes that decoded and that declined (declines are no failures)
    int genommen = 0;
    int abgelehnt = 0;
    // each decline: band count, piece size and the reason
    std::vector<std::string> ablehnungen;
    // band encodes that gave a stream and that declined
    int kodiert = 0;
    int nicht_kodiert = 0;
    // whether the intake in bands decoded into the last photo's memory
    bool im_alten_speicher = false;
    std::vector<Befund> befunde;
};

// Runs every comparison on the file jpeg generated for f; the intake reads it from pfad, which is
// overwritten. Band counts, piece sizes and the canvas come from f.saat. The intake in bands takes the last
// one's photo as the photo shown (vorher, which it then replaces): where the new photo fits, it is decoded
// into that memory, whose old pixels show any row the decoders leave unwritten.
Ausgang datei_vergleichen(const Fall& f, const std::vector<std::uint8_t>& jpeg, const QString& pfad,
                          Pixmap& vorher);
