/*
 * Finds the row of the selection, then walks from it in the direction of step to the first row
 * with a different id.
 */
#include "desktop/adjacent_row.h"

std::optional<int> adjacentRow(const QList<std::optional<qint64>> &ids, std::optional<qint64> selected, int step)
{
    if (step == 0)
        return std::nullopt;
    // Only the sign of step counts: 3 moves like 1.
    const int direction = step > 0 ? 1 : -1;
    const int count = int(ids.size());

    int from = -1;
    if (selected) {
        // Forward from the first row with the selection, back from the last one.
        for (int row = 0; row < count; ++row) {
            if (ids.at(row) == selected) {
                from = row;
                if (direction < 0)
                    continue;
                break;
            }
        }
    }
    int row = from >= 0 ? from + direction : (direction > 0 ? 0 : count - 1);
    // With ids 5, 7, none, 7, 9 and 7 selected, forward starts at row 1, passes 2 and 3 and
    // returns 4; back starts at row 3 and returns 0.
    for (; row >= 0 && row < count; row += direction) {
        if (ids.at(row) && ids.at(row) != selected)
            return row;
    }
    return std::nullopt;
}
