#pragma once

class QApplication;

// One look for all windows: Fusion, one palette, a font with every Vietnamese letter.
void applyAppStyle(QApplication& app);
