#pragma once

#include <functional>

class QQuickWindow;

// Runs `then` once, on the GUI thread, right after the first frame that shows a screen of its
// own in place of the start-up gate (the login or the home screen), or after a few seconds if
// none does (the gate's error, a window kept hidden). Work that the first screen does not
// need waits for this, so that it does not hold that screen back.
void afterFirstScreen(QQuickWindow *window, std::function<void()> then);
