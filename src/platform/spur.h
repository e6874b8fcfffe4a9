#pragma once
// A trace of one photo's intake, from the drop to the picture on screen, switched on with the logging
// category kadrino.einlesen (QT_LOGGING_RULES="kadrino.einlesen.debug=true"): for each step its wall time,
// the processor time of all the process's threads and the page faults, each since the step before.

#include <QLoggingCategory>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(einlese_protokoll)

// The process at one moment.
struct Messpunkt {
    std::int64_t wand_ns = 0;
    // user and system time of every thread, joined ones included
    std::int64_t cpu_ns = 0;
    // minor and major page faults
    std::int64_t seitenfehler = 0;

    static Messpunkt jetzt();
};

class Spur {
  public:
    // Marks the end of a step; schritt must outlive the trace (a string literal).
    void markieren(const char* schritt);
    // One line per step ("datei gelesen  12.3 ms  cpu 10.1 ms  fehler 2560") and one for the whole.
    QStringList zeilen() const;
    bool leer() const { return punkte_.empty(); }

  private:
    struct Punkt {
        const char* schritt;
        Messpunkt zeit;
    };
    std::vector<Punkt> punkte_;
};

// Marks a step when there is a trace.
inline void spur_markieren(Spur* spur, const char* schritt) {
    if (spur) spur->markieren(schritt);
}

// A new trace, begun now, when the category is on; none otherwise.
std::unique_ptr<Spur> spur_beginnen(const char* schritt);

// The trace of the intake whose picture is not on screen yet: the canvas marks its paint, and the window's
// paint that shows it ends the trace and logs it. A newer intake replaces it.
void offene_spur_setzen(std::unique_ptr<Spur> spur);
void offene_spur_markieren(const char* schritt);
void offene_spur_beenden(const char* schritt);
