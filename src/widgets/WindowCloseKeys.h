#pragma once

class QWidget;

// Escape and Ctrl+W close a window that stands on its own (no main window
// above it to take Ctrl+W as "Close Window" for it). Without a window
// manager there is no title bar to close it with.
namespace WindowCloseKeys {

void install(QWidget *window);

} // namespace WindowCloseKeys
