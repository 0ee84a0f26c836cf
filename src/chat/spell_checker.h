#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QThreadPool>

#include <memory>
#include <optional>

class SpellDictionary;

// The app's one spell checker, shared by every composer: verdicts on words (looked up in their
// spellKey form) and suggestions, worked out on a thread of its own so that typing never waits
// for the dictionary, and the words the user chose to ignore for the rest of the run (kept in
// memory only). The dictionary is loaded there when the first word is asked about (a composer
// nobody types into costs nothing); until it is, and for good when there is none, no word is
// judged misspelt.
class SpellChecker : public QObject
{
    Q_OBJECT

public:
    enum class State { Loading, Ready, Unavailable };

    // `folders`: where to look for the dictionary; empty: the system's usual places.
    explicit SpellChecker(const QStringList &folders, QObject *parent = nullptr);
    ~SpellChecker() override;

    // The composers' checker, made on first use with the settings' folders; it lives as long as
    // the application object.
    static SpellChecker *shared();

    State state() const { return m_state; }

    // True when the word is fine, false when it is misspelt, nothing while it is not known yet:
    // then ask for it with check(), and verdictsArrived() follows.
    std::optional<bool> verdict(const QString &key) const;
    void check(const QStringList &keys);

    // Accepted for the rest of the run, in every composer.
    void ignore(const QString &key);

    // Up to five ways to write the word, the typed apostrophe kept; announced by
    // suggestionsReady(word, …), possibly before this returns.
    void suggest(const QString &word);

signals:
    void stateChanged();
    void verdictsArrived();
    void ignoredChanged();
    void suggestionsReady(const QString &word, const QStringList &suggestions);

private:
    struct Engine;

    void startLoading();
    void takeVerdicts(const QHash<QString, bool> &verdicts);
    void takeSuggestions(const QString &word, const QStringList &suggestions);

    const QStringList m_folders;
    bool m_loadStarted = false;
    State m_state = State::Loading;
    std::shared_ptr<Engine> m_engine;
    QThreadPool m_worker;
    QHash<QString, bool> m_verdicts;
    QSet<QString> m_asked;
    QSet<QString> m_ignored;
    QHash<QString, QStringList> m_suggestions;
    QSet<QString> m_suggesting;
};
