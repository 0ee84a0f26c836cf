#pragma once

#include <QList>

#include <optional>

// Stepping through a desktop column from the keyboard (Alt+Up, Alt+Down): the row one step
// before (step < 0) or after (step > 0) the selected one, among the rows that can be selected
// (those with an id). Rows that repeat the selected id are stepped over, so a step always
// reaches another conversation. At either end there is none, and the selection stays. Without
// a selection, or with one no longer listed, a step forward starts at the first row and a step
// back at the last.
std::optional<int> adjacentRow(const QList<std::optional<qint64>> &ids, std::optional<qint64> selected, int step);
