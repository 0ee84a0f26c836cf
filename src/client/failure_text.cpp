/*
 * Turns a caught exception into text for the user by rethrowing it: an ApiException keeps its own
 * message, anything else gets the generic text.
 */
#include "client/failure_text.h"

#include "client/api_exception.h"

QString failureText(std::exception_ptr failure)
{
    try {
        // Rethrowing a null pointer is undefined, so null skips to the generic text.
        if (failure)
            std::rethrow_exception(failure);
    } catch (const ApiException &e) {
        return e.message();
    } catch (...) {
    }
    return genericFailureText();
}
