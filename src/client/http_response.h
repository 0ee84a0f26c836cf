#pragma once

#include <QByteArray>

// What one request attempt brought back: enough to decode the answer and its error.
struct HttpResponse
{
    int status = 0;
    QByteArray contentType; // the Content-Type header as sent, empty when absent
    QByteArray body;
};
