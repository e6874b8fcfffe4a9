#include "platform/faeden.h"

#include "nahtstellen.h"

#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// What the jobs of one run share.
struct Lauf {
    Lauf(const Teilauftrag& a, const std::function<void()>& b) : auftrag(a), bei_abbruch(b) {}
    const Teilauftrag& auftrag;
    const std::function<void()>& bei_abbruch;
    std::atomic<bool> abbruch{false};
    std::once_flag gemeldet;
};

// One job, with everything it throws caught; a failure is announced once.
bool ausfuehren(Lauf& lauf, int nummer) {
    bool gut = false;
    try {
        gut = lauf.auftrag(nummer, lauf.abbruch);
    } catch (...) {
        gut = false;
    }
    if (!gut) {
        lauf.abbruch.store(true);
        std::call_once(lauf.gemeldet, [&] {
            try {
                if (lauf.bei_abbruch) lauf.bei_abbruch();
            } catch (...) {
                // nothing more can be done for the run: its flag is set already
            }
        });
    }
    return gut;
}

bool starten(std::vector<std::thread>& faeden, Lauf& lauf, std::vector<char>& gelungen, int nummer) {
    if (nahtstellen.faden_verweigert && nahtstellen.faden_verweigert(nummer)) return false;
    try {
        faeden.emplace_back([&lauf, &gelungen, nummer] {
            gelungen[static_cast<std::size_t>(nummer)] = ausfuehren(lauf, nummer) ? 1 : 0;
        });
    } catch (...) {
        return false;
    }
    return true;
}

} // namespace

bool gemeinsam_ausfuehren(int anzahl, const Teilauftrag& auftrag, const std::function<void()>& bei_abbruch) {
    if (anzahl < 1) return true;
    Lauf lauf(auftrag, bei_abbruch);
    std::vector<char> gelungen(static_cast<std::size_t>(anzahl), 0);
    std::vector<char> hier(static_cast<std::size_t>(anzahl), 0);
    std::vector<std::thread> faeden;
    faeden.reserve(static_cast<std::size_t>(anzahl));
    for (int i = 1; i < anzahl; ++i)
        if (!starten(faeden, lauf, gelungen, i)) hier[static_cast<std::size_t>(i)] = 1;
    hier[0] = 1;
    // a job left to this thread starts only while no other has failed: its result would be thrown away
    for (int i = 0; i < anzahl; ++i)
        if (hier[static_cast<std::size_t>(i)] && (i == 0 || !lauf.abbruch.load()))
            gelungen[static_cast<std::size_t>(i)] = ausfuehren(lauf, i) ? 1 : 0;
    for (std::thread& f : faeden)
        f.join();
    for (const char g : gelungen)
        if (!g) return false;
    return true;
}
