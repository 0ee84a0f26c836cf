#pragma once

#include <stdexcept>

// A service answer that arrived but does not hold what the client needs (a missing id, a
// list that is not a list). Unlike ApiException its text is never shown: screens show their
// generic failure text for it.
class RecordError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
