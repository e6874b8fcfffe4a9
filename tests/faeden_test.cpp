// The thread runner: every job runs once, on a helper or, where its thread will not start, on the calling
// thread after job 0; a failing or throwing job sets the flag for the others and is told once.

#include "nahtstellen.h"
#include "platform/faeden.h"

#include <gtest/gtest.h>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

class Faeden : public ::testing::Test {
  protected:
    void TearDown() override { nahtstellen = {}; }
};

TEST_F(Faeden, JederAuftragEinmalAuchOhneHelfer) {
    using Verweigerung = bool (*)(int);
    const Verweigerung verweigerungen[] = {nullptr, [](int n) { return n == 2; }, [](int) { return true; }};
    for (const Verweigerung v : verweigerungen) {
        nahtstellen.faden_verweigert = v;
        std::mutex sperre;
        std::vector<int> laeufe(6, 0);
        std::vector<std::thread::id> faden(6);
        const bool gut = gemeinsam_ausfuehren(6, [&](int i, const std::atomic<bool>&) {
            const std::lock_guard<std::mutex> s(sperre);
            ++laeufe[static_cast<std::size_t>(i)];
            faden[static_cast<std::size_t>(i)] = std::this_thread::get_id();
            return true;
        });
        EXPECT_TRUE(gut);
        EXPECT_EQ(laeufe, std::vector<int>(6, 1));
        EXPECT_EQ(faden[0], std::this_thread::get_id()) << "job 0 on the calling thread";
        for (std::size_t i = 1; i < 6; ++i)
            EXPECT_EQ(faden[i] == std::this_thread::get_id(), v != nullptr && v(static_cast<int>(i))) << i;
    }
}

// A job that fails or throws sets the flag: a job waiting for it returns, the run is false, and the
// callback comes once however many fail.
TEST_F(Faeden, FehlschlagBrichtDieAnderenAb) {
    for (const bool werfen : {false, true}) {
        int gemeldet = 0;
        const bool gut = gemeinsam_ausfuehren(
            4,
            [&](int i, const std::atomic<bool>& abbruch) -> bool {
                if (i == 0) {
                    // waits for the others' failure: without the flag this would never end
                    while (!abbruch.load())
                        std::this_thread::yield();
                    return false;
                }
                if (i == 2 && werfen) throw std::runtime_error("kaputt");
                return i != 2;
            },
            [&] { ++gemeldet; });
        EXPECT_FALSE(gut);
        EXPECT_EQ(gemeldet, 1);
    }
}

// Jobs left to the calling thread are not started once one has failed; the run is false.
TEST_F(Faeden, NachFehlschlagKeineWeiterenAuftraegeHier) {
    nahtstellen.faden_verweigert = [](int) { return true; };
    std::vector<int> gelaufen;
    const bool gut = gemeinsam_ausfuehren(4, [&](int i, const std::atomic<bool>&) {
        gelaufen.push_back(i);
        return i != 1;
    });
    EXPECT_FALSE(gut);
    EXPECT_EQ(gelaufen, (std::vector<int>{0, 1}));
}

} // namespace
