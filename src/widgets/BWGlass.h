#pragma once

#include <QColor>

class QWidget;

// Glass frames and blur behind windows through the desktop composition of
// Windows ("dwmapi", found at run time). Elsewhere, and where the library
// is missing, every function answers false and the glass colour is the
// palette's window colour.
bool resolveDwmFunctions();
bool compositionEnabled();
bool extendGlassFrame(QWidget *widget, int left, int right, int top, int bottom);
bool enableGlassBlur(QWidget *widget, bool enable);
QColor glassColor();
