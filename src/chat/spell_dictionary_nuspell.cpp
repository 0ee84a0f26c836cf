/*
 * Implements the dictionary interface on Nuspell. The static load() settles the folders to search,
 * then tries each name in turn until a dictionary is found and read. Library exceptions are caught
 * here and become plain results, so callers only see a null pointer, a word that counts as known
 * or an empty list.
 */
#include "chat/spell_dictionary.h"

#include <QFileInfo>

#include <nuspell/dictionary.hxx>
#include <nuspell/finder.hxx>

namespace {

// Italy's Italian; the Swiss one differs in a handful of words only.
constexpr const char *dictionaryNames[] = {"it_IT", "it_CH"};

class NuspellDictionary final : public SpellDictionary
{
public:
    bool load(const std::filesystem::path &affix)
    {
        try {
            m_dictionary.load_aff_dic(affix);
            return true;
        } catch (...) {
            return false; // a damaged or unreadable dictionary: no checking, as without one
        }
    }

    bool knows(const QString &word) const override
    {
        try {
            // Nuspell takes UTF-8, which is what toStdString() gives.
            return m_dictionary.spell(word.toStdString());
        } catch (...) {
            return true; // a word the library cannot judge is not marked
        }
    }

    QStringList suggestions(const QString &word) const override
    {
        std::vector<std::string> found;
        try {
            m_dictionary.suggest(word.toStdString(), found);
        } catch (...) {
            return {};
        }
        QStringList list;
        list.reserve(qsizetype(found.size()));
        for (const std::string &suggestion : found)
            list.append(QString::fromStdString(suggestion));
        return list;
    }

private:
    nuspell::Dictionary m_dictionary;
};

} // namespace

std::unique_ptr<SpellDictionary> SpellDictionary::load(const QStringList &folders)
{
    std::vector<std::filesystem::path> places;
    if (folders.isEmpty()) {
        nuspell::append_default_dir_paths(places);
    } else {
        for (const QString &folder : folders)
            places.push_back(QFileInfo(folder).filesystemAbsoluteFilePath());
    }
    // The name outranks the folder: with it_CH in the first folder and it_IT in the second, it_IT
    // is loaded.
    for (const char *name : dictionaryNames) {
        std::filesystem::path affix;
        try {
            affix = nuspell::search_dirs_for_one_dict(places, name);
        } catch (...) {
            continue;
        }
        if (affix.empty())
            continue;
        auto dictionary = std::make_unique<NuspellDictionary>();
        // A dictionary that was found but cannot be read does not end the search; the next name
        // gets its turn.
        if (dictionary->load(affix))
            return dictionary;
    }
    return nullptr;
}
