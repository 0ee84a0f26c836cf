#pragma once

#include <QList>
#include <QStringList>

// The schema's history: element i holds the statements that take version i to version i + 1.
// Released steps are never edited; a change of schema is a new step at the end.
const QList<QStringList> &schemaMigrations();
