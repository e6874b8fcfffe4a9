#pragma once
// Text conventions shared by all parts of the program.

#include <QString>

// Reads text as an integer: leading white space, an optional sign, then "%" and binary digits,
// "$" and hex digits, or decimal digits; stops at the first unfit character; 32-bit wrap-around.
int text_zu_int(const QString& text);

// Removes leading and trailing characters of code below 33 (blanks and control characters).
QString steuerzeichen_abschneiden(const QString& text);

// A 32-bit float as "%#.9g" shows it: nine significant digits, trailing zeros kept (1.77777779).
QString zahl_text(float wert);
