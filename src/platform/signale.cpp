/*
 * Changes the signal's disposition for the whole process, every thread included.
 */
#include "platform/signale.h"

#include <csignal>

void dateigroessen_signal_ignorieren() {
    std::signal(SIGXFSZ, SIG_IGN);
}
