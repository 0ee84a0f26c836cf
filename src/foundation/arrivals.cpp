#include "foundation/arrivals.h"

Arrivals *Arrivals::instance()
{
    // Never destroyed: a view may still close while the program winds down.
    static Arrivals *arrivals = new Arrivals;
    return arrivals;
}
