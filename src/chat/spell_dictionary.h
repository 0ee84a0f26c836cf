#pragma once

#include <QString>
#include <QStringList>

#include <memory>

// The Italian dictionary, behind the spell-checking library. Loading it takes a few tenths of a
// second and a lookup a few microseconds, a list of suggestions a tenth of a second or more:
// the checker keeps it on a thread of its own. Not safe to use from two threads at once.
class SpellDictionary
{
public:
    virtual ~SpellDictionary() = default;

    // The dictionary from the first folder that holds one, the system's usual places when
    // `folders` is empty. Nothing when none is found or it cannot be read, and always nothing
    // in a build without the library.
    static std::unique_ptr<SpellDictionary> load(const QStringList &folders);

    virtual bool knows(const QString &word) const = 0;
    virtual QStringList suggestions(const QString &word) const = 0;
};
