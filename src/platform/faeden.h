#pragma once
// The one way the program runs work on several threads inside one call: band decode, band encode and the
// split resize all go through it, so they share one rule for a thread that will not start and one for a
// job that fails.

#include <atomic>
#include <functional>

// One job of a parallel run: its number, and a flag that is set once any job has failed, for a long job to
// look at now and then and give up. Returns whether it succeeded.
using Teilauftrag = std::function<bool(int nummer, const std::atomic<bool>& abbruch)>;

// Runs jobs 0 .. anzahl - 1 at once: job 0 on the calling thread, each other job on a helper thread, and a
// job whose thread will not start on the calling thread after job 0, in order, unless a job has failed by
// then. An exception in a job counts
// as its failure and never leaves its thread. When a job fails, the flag is set and bei_abbruch (if any) is
// called once, from that job's thread, so that jobs waiting for each other can be woken. Every helper is
// joined before this returns; true when every job succeeded.
bool gemeinsam_ausfuehren(int anzahl, const Teilauftrag& auftrag,
                          const std::function<void()>& bei_abbruch = {});
