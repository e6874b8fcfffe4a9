#pragma once
// The window's trace of an intake, from the drop to the picture on screen, switched on with the logging
// category kadrino.einlesen (QT_LOGGING_RULES="kadrino.einlesen.debug=true").

#include "platform/spur.h"

#include <QLoggingCategory>
#include <memory>

Q_DECLARE_LOGGING_CATEGORY(einlese_protokoll)

// A new trace, begun now, when the category is on; none otherwise.
std::unique_ptr<Spur> spur_beginnen(const char* schritt);

// The trace of the intake whose picture is not on screen yet: the canvas marks its paint, and the window's
// paint that shows it ends the trace and logs it. A newer intake replaces it.
void offene_spur_setzen(std::unique_ptr<Spur> spur);
void offene_spur_markieren(const char* schritt);
void offene_spur_beenden(const char* schritt);
