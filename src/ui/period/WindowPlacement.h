#pragma once

class QWidget;

// Moves a window to the centre of the screen it is on (or the primary screen).
void centreOnScreen(QWidget* w);
