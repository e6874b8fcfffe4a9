#include "platform/speichergrenze.h"

#include "platform/pixmap.h"

std::uint64_t nutzbarer_speicher() {
    return arbeitsspeicher_bytes();
}
