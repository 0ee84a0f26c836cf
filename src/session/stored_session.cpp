/*
 * Asks the session store, waiting at most 50 ms for the answer.
 */
#include "session/stored_session.h"

#include "session/session_store.h"

using namespace std::chrono_literals;

bool StoredSession::knownAbsent() const
{
    return SessionStore::knownAbsent(50ms);
}
