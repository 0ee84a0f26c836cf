#pragma once

#include <QString>

// Text a user typed for the service to keep (a message, a server's or a group's name): the
// trimmed text, or ApiError 400 when that leaves nothing (whenEmpty) or more than
// maxCharacters code points, so that an emoji counts once (whenTooLong, whose %1 is the limit).
QString typedText(const QString &typed, qsizetype maxCharacters, const QString &whenEmpty,
                  const QString &whenTooLong);
