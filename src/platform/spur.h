#pragma once
// A trace of one photo's intake: for each step its wall time, the processor time of all the process's
// threads and the page faults, each since the step before. The window's trace (spur_protokoll.h) logs it;
// the benchmark prints it.

#include <cstdint>
#include <string>
#include <vector>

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
    std::vector<std::string> zeilen() const;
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
