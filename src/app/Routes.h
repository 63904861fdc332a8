#pragma once

// Fills the window routes of the menu and the month chooser.
void installRoutes();
