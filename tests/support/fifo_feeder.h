#pragma once

#include <QByteArray>
#include <QString>

// For tests that make the session read hang for real: the session file is a FIFO, whose
// opening blocks the reader until these hand it something.

// Hands bytes to a reader blocked on opening the FIFO at path; false while nobody is reading.
bool feedFifo(const QString &path, const QByteArray &bytes);

// Feeds the FIFO exactly once, as soon as a reader waits on it (QTRY_VERIFY would evaluate a
// feed more than once and hand the reader the bytes twice). False after 5 s without a reader.
bool feedFifoOnceRead(const QString &path, const QByteArray &bytes);
