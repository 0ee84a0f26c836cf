#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// Which stretches of a composer's text are words to check, and the form they are looked up in.

struct SpellWord
{
    qsizetype start = 0;
    qsizetype length = 0;

    qsizetype end() const { return start + length; }
    bool operator==(const SpellWord &) const = default;
};

// The words of `text` worth checking, in order: runs of letters, keeping the apostrophes of
// Italian elisions inside a word ("l'ombrello", "dell’acqua") and a closing one ("po'"). Left
// out, because they are not prose: whatever stands next to an address, a mail address, an
// @name or a #channel (up to the surrounding white space), runs that hold a digit or an
// underscore ("h24", "nome_utente"), words of other scripts, and runs too long to be words.
QList<SpellWord> spellWords(QStringView text);

// The same, for the word that covers `position` (a caret may stand at either edge of it); an
// empty word when there is none.
SpellWord spellWordAt(QStringView text, qsizetype position);

// The form a word is looked up in: accents composed, typographic apostrophes made plain, as the
// dictionary writes them.
QString spellKey(QStringView word);
