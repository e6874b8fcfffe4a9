#pragma once
// Text conventions shared by all parts of the program.

#include <QString>

// Reads text as an integer: leading white space, an optional sign, then "%" and binary digits,
// "$" and hex digits, or decimal digits; stops at the first unfit character; 32-bit wrap-around.
int text_zu_int(const QString& text);

// Removes leading and trailing characters of code below 33 (blanks and control characters).
QString steuerzeichen_abschneiden(const QString& text);

// The number of characters (Unicode code points) in text; a lone surrogate counts as one.
qsizetype zeichen_zahl(const QString& text);

// The first anzahl characters of text; a surrogate pair is never split.
QString zeichen_kuerzen(const QString& text, qsizetype anzahl);

// Lower-cases every upper-case letter (category Lu) to its one-character lower-case form ("İ" gives "i");
// every other character, title-case letters and "ß" included, stays.
QString klein_schreiben(const QString& text);

// A 32-bit float as "%#.9g" shows it: nine significant digits, trailing zeros kept (1.77777779).
QString zahl_text(float wert);
