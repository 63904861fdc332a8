#include "Routes.h"

#include "ui/main/WindowRoutes.h"

void installRoutes() {
    WindowRoutes& r = routes();
    (void)r;
}
