#pragma once
// The random source of the stress run: every choice about a file comes from its seed, so a seed alone
// makes the file and its comparisons again.

#include <cmath>
#include <cstdint>

// splitmix64's finaliser: spreads any 64 bits over all 64.
inline std::uint64_t mischen(std::uint64_t z) {
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// xorshift64*, seeded through mischen so that neighbouring seeds give unrelated runs.
class Zufall {
  public:
    explicit Zufall(std::uint64_t saat) : z_(mischen(saat) | 1) {}

    std::uint64_t roh() {
        z_ ^= z_ >> 12;
        z_ ^= z_ << 25;
        z_ ^= z_ >> 27;
        return z_ * 2685821657736338717ull;
    }
    // a whole number in [a, b]
    int zwischen(int a, int b) { return a + static_cast<int>(roh() % static_cast<std::uint64_t>(b - a + 1)); }
    // true with probability zaehler / nenner
    bool mal(int zaehler, int nenner) { return zwischen(1, nenner) <= zaehler; }
    // a number in [0, 1)
    double anteil() { return static_cast<double>(roh() >> 11) * 0x1.0p-53; }
    // log-uniform in [a, b]: small and large sizes alike often
    double log_gleich(double a, double b) { return a * std::exp(anteil() * std::log(b / a)); }

  private:
    std::uint64_t z_;
};
