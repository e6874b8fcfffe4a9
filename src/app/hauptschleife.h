#pragma once
// The main event loop and its dispatch.

struct Ereignis;

// Hands one event to its handler by kind and source.
void ereignis_verarbeiten(const Ereignis& ereignis);

// Takes one event at a time and dispatches it; never returns.
[[noreturn]] void hauptschleife();
