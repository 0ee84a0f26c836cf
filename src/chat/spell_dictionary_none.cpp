#include "chat/spell_dictionary.h"

// A build without the spell-checking library checks nothing: the composers show no marks.
std::unique_ptr<SpellDictionary> SpellDictionary::load(const QStringList &)
{
    return nullptr;
}
