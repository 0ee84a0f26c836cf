#pragma once

class QQmlApplicationEngine;
class QQuickWindow;

// Start-up timing for bench/startup. Only with MURVO_REPORT_FIRST_FRAME=1 in the environment:
// once the first frame showing the window's real content has been swapped, prints to stderr
//   first-frame-ms <milliseconds since the launcher's stamp in MURVO_LAUNCHED_AT (seconds
//                   since the epoch, as bash's $EPOCHREALTIME), else since the process started>
//   cpu-ms <CPU time of all its threads by then>
//   peak-rss-kb <VmHWM>
// and, with MURVO_EXIT_AFTER_FIRST_FRAME=1 as well, ends the process right there. Without the
// variable both functions return at once and connect nothing.

// The app: the content that counts is the login screen, not the gate's progress circle.
void reportLoginScreenFrame(const QQmlApplicationEngine &engine);

// A window whose first frame already is its content (the floor benchmark).
void reportFirstFrame(QQuickWindow *window);
