/*
 * Frees the canvas, clears its shared pointer, then ends the process.
 */
#include "app/beenden.h"

#include "platform/leinwand.h"
#include "platform/system.h"
#include "zustand.h"

void programm_beenden() {
    delete zustand.leinwand;
    zustand.leinwand = nullptr;
    prozess_beenden(0);
}
