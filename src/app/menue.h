#pragma once
// Texts of the menu commands.

#include <QString>

// The About text for the given year and screen size.
QString ueber_text(const QString& version, int jahr, int schirm_breite, int schirm_hoehe);
