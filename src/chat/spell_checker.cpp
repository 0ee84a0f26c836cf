#include "chat/spell_checker.h"

#include <QCoreApplication>
#include <QPointer>

#include "chat/spell_dictionary.h"
#include "chat/spell_words.h"
#include "foundation/app_settings.h"

namespace {

constexpr qsizetype spellSuggestionLimit = 5;
// Verdicts are remembered for the run; past this many they are forgotten at once and asked for
// again as the words come back, which keeps a very long run's memory bounded.
constexpr qsizetype spellRememberedWords = 50000;
constexpr qsizetype spellRememberedSuggestions = 500;
// The worker takes checks before suggestions, so that marks keep up with typing.
constexpr int spellCheckPriority = 1;
constexpr int spellSuggestPriority = 0;

// Suggestions come with the dictionary's plain apostrophe; a word typed with the typographic
// one gets them written the same way.
QStringList inTypedApostrophes(const QString &word, QStringList suggestions)
{
    for (const QChar apostrophe : {QChar(0x2019), QChar(0x02BC)}) {
        if (word.contains(apostrophe)) {
            for (QString &suggestion : suggestions)
                suggestion.replace(QLatin1Char('\''), apostrophe);
            break;
        }
    }
    return suggestions;
}

} // namespace

// What the worker's tasks share; only they touch it, one at a time.
struct SpellChecker::Engine
{
    std::unique_ptr<SpellDictionary> dictionary;

    bool knows(const QString &key) const
    {
        if (!dictionary || dictionary->knows(key))
            return true;
        // A closing apostrophe may close a quotation rather than cut a word short ("'ciao'").
        return key.size() > 1 && key.endsWith(QLatin1Char('\'')) && dictionary->knows(key.chopped(1));
    }
};

SpellChecker::SpellChecker(const QStringList &folders, QObject *parent)
    : QObject(parent), m_folders(folders), m_engine(std::make_shared<Engine>())
{
    // One thread, so that the dictionary is never used by two at once; the tasks reach back
    // through `this`, which the destructor keeps alive until they are done.
    m_worker.setMaxThreadCount(1);
}

void SpellChecker::startLoading()
{
    if (m_loadStarted)
        return;
    m_loadStarted = true;
    m_worker.start([engine = m_engine, folders = m_folders, this] {
        engine->dictionary = SpellDictionary::load(folders);
        const State state = engine->dictionary ? State::Ready : State::Unavailable;
        QMetaObject::invokeMethod(
            this,
            [this, state] {
                m_state = state;
                if (state == State::Unavailable)
                    m_asked.clear();
                emit stateChanged();
            },
            Qt::QueuedConnection);
    });
}

SpellChecker::~SpellChecker()
{
    m_worker.clear();
    m_worker.waitForDone();
}

SpellChecker *SpellChecker::shared()
{
    static QPointer<SpellChecker> checker;
    if (!checker)
        checker = new SpellChecker(AppSettings::instance().dictionaryFolders, QCoreApplication::instance());
    return checker;
}

std::optional<bool> SpellChecker::verdict(const QString &key) const
{
    if (m_state == State::Unavailable || m_ignored.contains(key))
        return true;
    const auto known = m_verdicts.constFind(key);
    if (known == m_verdicts.constEnd())
        return std::nullopt;
    return *known;
}

void SpellChecker::check(const QStringList &keys)
{
    if (m_state == State::Unavailable)
        return;
    QStringList fresh;
    for (const QString &key : keys) {
        if (m_verdicts.contains(key) || m_ignored.contains(key) || m_asked.contains(key))
            continue;
        m_asked.insert(key);
        fresh.append(key);
    }
    if (fresh.isEmpty())
        return;
    startLoading();
    m_worker.start(
        [engine = m_engine, fresh, this] {
            QHash<QString, bool> verdicts;
            verdicts.reserve(fresh.size());
            for (const QString &key : fresh)
                verdicts.insert(key, engine->knows(key));
            QMetaObject::invokeMethod(this, [this, verdicts] { takeVerdicts(verdicts); }, Qt::QueuedConnection);
        },
        spellCheckPriority);
}

void SpellChecker::takeVerdicts(const QHash<QString, bool> &verdicts)
{
    if (m_verdicts.size() + verdicts.size() > spellRememberedWords)
        m_verdicts.clear();
    for (auto verdict = verdicts.constBegin(); verdict != verdicts.constEnd(); ++verdict) {
        m_verdicts.insert(verdict.key(), verdict.value());
        m_asked.remove(verdict.key());
    }
    emit verdictsArrived();
}

void SpellChecker::ignore(const QString &key)
{
    if (key.isEmpty() || m_ignored.contains(key))
        return;
    m_ignored.insert(key);
    emit ignoredChanged();
}

void SpellChecker::suggest(const QString &word)
{
    const QString key = spellKey(word);
    const auto known = m_suggestions.constFind(key);
    if (known != m_suggestions.constEnd() || m_state == State::Unavailable) {
        emit suggestionsReady(word, known != m_suggestions.constEnd() ? inTypedApostrophes(word, *known) : QStringList());
        return;
    }
    if (m_suggesting.contains(word))
        return;
    m_suggesting.insert(word);
    startLoading();
    m_worker.start(
        [engine = m_engine, word, key, this] {
            const bool known = engine->knows(key);
            QStringList suggestions;
            if (!known)
                suggestions = engine->dictionary->suggestions(key).mid(0, spellSuggestionLimit);
            QMetaObject::invokeMethod(
                this, [this, word, key, known, suggestions] {
                    // The verdict comes along: a word asked about before it was checked.
                    m_verdicts.insert(key, known);
                    if (m_suggestions.size() >= spellRememberedSuggestions)
                        m_suggestions.clear();
                    m_suggestions.insert(key, suggestions);
                    takeSuggestions(word, suggestions);
                },
                Qt::QueuedConnection);
        },
        spellSuggestPriority);
}

void SpellChecker::takeSuggestions(const QString &word, const QStringList &suggestions)
{
    m_suggesting.remove(word);
    emit suggestionsReady(word, inTypedApostrophes(word, suggestions));
}
