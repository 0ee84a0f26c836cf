#pragma once

#include <QString>

class QNetworkAccessManager;

// One network manager for the whole app, so that the many short-lived service clients share
// pooled connections and TLS sessions: a conversation polling every few seconds must not pay
// a handshake each time.
QNetworkAccessManager &sharedNetwork();

// Adds the PEM certificates of caFile to the system's trusted CAs for every later request.
// Returns false (and changes nothing) when the file holds no certificate.
bool trustExtraCaFile(const QString &caFile);
