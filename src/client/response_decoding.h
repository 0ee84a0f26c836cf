#pragma once

#include <QCborMap>
#include <QString>
#include <optional>

#include "client/http_response.h"

namespace response_decoding {

enum class Charset { Utf8, Latin1, Ascii };

// The encoding that turns the body into text: the charset parameter when it names UTF-8,
// Latin-1 or US-ASCII; UTF-8 for application/json without one; Latin-1 for everything else.
Charset charsetOf(const QByteArray &contentType);

// The body as text in that encoding; nothing when its bytes are invalid there.
std::optional<QString> bodyText(const HttpResponse &response);

// The body as a JSON object; nothing when it is not text, not JSON, or JSON but no object.
std::optional<QCborMap> tryJson(const HttpResponse &response);

// The text for a refused request: error.message when error is an object ("Errore" without a
// message), else "Errore <status>".
QString errorMessage(int status, const QCborMap &answer);

} // namespace response_decoding
