#pragma once
// The checks that the fuzz targets run on every input and that the tests replay on every finding.

#include <QByteArray>
#include <QString>
#include <cstdint>

// The memory a photo may take while fuzzing the intake: 1 GiB, a machine with a small session, unless
// KADRINO_FUZZ_GRENZE_MB says otherwise (a small bound turns huge headers into quick refusals).
std::uint64_t fuzz_speichergrenze();

// Takes the file at pfad in as the program does (decode under the bound, then the display copy for a
// canvas of a 1920 x 1080 screen), then with one decoder, in 2 and 3 bands and in 2 bands into a shown
// photo's memory, which must agree, and a shown photo whose memory the intake did not keep must be as it
// was; returns what went wrong, or nullptr when the photo or the refusal is sound.
const char* einlesen_pruefen(const QString& pfad);

// Runs the text rules (text-to-integer, options, name normalisation, the name field's rules) on bytes
// read as UTF-16, lone surrogates and all; returns the first broken property, or nullptr.
const char* texte_pruefen(const QByteArray& bytes);

// Builds a small picture from bytes (size, channels, band count and content in the first five, pixels from
// the rest) and encodes it in bands and with one encoder; returns what differs, or nullptr when the bytes
// are the same (or the bands rightly refused a picture without an MCU row for each band besides the last
// row).
const char* kodieren_pruefen(const QByteArray& bytes);

// Decodes the JPEG bytes in bands, with the band count (2 to 8) and the bytes a band's stream is made from at
// a time (mostly 1 to 64, so that piece boundaries fall on every kind of byte) taken from a hash of the
// bytes, which so stay a JPEG; under the fuzzing bound. Returns what differs from one decoder's pixels, or
// nullptr when they are the same bytes or the bands gave the file up.
const char* baender_pruefen(const QByteArray& bytes);
