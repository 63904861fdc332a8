/*
 * Hands out the one WindowRoutes every caller shares, built on first use.
 */
#include "WindowRoutes.h"

WindowRoutes& routes() {
    static WindowRoutes r;
    return r;
}
