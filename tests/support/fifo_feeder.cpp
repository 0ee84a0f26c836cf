/*
 * Writes to a FIFO without ever waiting in open(), and retries every 10 ms until a reader turns
 * up.
 */
#include "fifo_feeder.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

bool feedFifo(const QString &path, const QByteArray &bytes)
{
    // With O_NONBLOCK, opening for writing fails at once while no reader has the FIFO open.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    ::close(fd);
    return written;
}

bool feedFifoOnceRead(const QString &path, const QByteArray &bytes)
{
    QDeadlineTimer deadline(5000);
    while (!feedFifo(path, bytes)) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(10);
    }
    return true;
}
