/*
 * Defines the one shared set, every member null at the start.
 */
#include "nahtstellen.h"

Nahtstellen nahtstellen;
