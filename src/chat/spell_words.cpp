#include "chat/spell_words.h"

namespace {

// No Italian word comes near this; a longer run is a pasted token, and looking it up would only
// cost the checker time.
constexpr qsizetype longestSpellWord = 48;

char32_t spellCodePointAt(QStringView text, qsizetype at, qsizetype &units)
{
    const QChar unit = text[at];
    if (unit.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate()) {
        units = 2;
        return QChar::surrogateToUcs4(unit, text[at + 1]);
    }
    units = 1;
    return unit.unicode();
}

// Combining marks count as letters: an accent typed as a letter and a combining mark belongs to
// its word.
bool isWordLetter(char32_t c)
{
    return QChar::isLetter(c) || QChar::isMark(c);
}

// A digit or an underscore makes a run something other than a word: "h24", "3D", "nome_utente".
bool isWordTaint(char32_t c)
{
    return QChar::isNumber(c) || c == U'_';
}

bool isWordApostrophe(char32_t c)
{
    return c == U'\'' || c == U'\u2019' || c == U'\u02BC';
}

bool isForeignWordLetter(char32_t c)
{
    return QChar::isLetter(c) && QChar::script(c) != QChar::Script_Latin;
}

// Addresses, mail addresses, @names and #channels are left whole, whatever punctuation
// surrounds them: a dot or a slash between two letters or digits marks a host or a path.
bool isAddressLikeChunk(QStringView chunk)
{
    if (chunk.contains(u'@') || chunk.contains(u'#') || chunk.contains(u"://")
        || chunk.startsWith(u"www.", Qt::CaseInsensitive))
        return true;
    for (qsizetype i = 1; i + 1 < chunk.size(); ++i) {
        if ((chunk[i] == u'.' || chunk[i] == u'/') && chunk[i - 1].isLetterOrNumber() && chunk[i + 1].isLetterOrNumber())
            return true;
    }
    return false;
}

void appendChunkWords(QStringView chunk, qsizetype offset, QList<SpellWord> &words)
{
    qsizetype units = 1;
    qsizetype at = 0;
    while (at < chunk.size()) {
        const char32_t first = spellCodePointAt(chunk, at, units);
        if (!isWordLetter(first) && !isWordTaint(first)) {
            at += units;
            continue;
        }
        const qsizetype start = at;
        bool skip = false;
        while (at < chunk.size()) {
            const char32_t c = spellCodePointAt(chunk, at, units);
            if (isWordLetter(c) || isWordTaint(c)) {
                skip = skip || isWordTaint(c) || isForeignWordLetter(c);
                at += units;
                continue;
            }
            if (!isWordApostrophe(c))
                break;
            // An apostrophe inside a word belongs to it ("l'ombrello"), and so does a closing
            // one ("po'"); before a digit ("l'8 marzo") the run is no word to check.
            qsizetype nextUnits = 0;
            const char32_t next = at + units < chunk.size() ? spellCodePointAt(chunk, at + units, nextUnits) : 0;
            at += units;
            if (isWordTaint(next))
                skip = true;
            else if (!isWordLetter(next))
                break;
        }
        if (!skip && at - start <= longestSpellWord)
            words.append({offset + start, at - start});
    }
}

} // namespace

QList<SpellWord> spellWords(QStringView text)
{
    QList<SpellWord> words;
    qsizetype at = 0;
    while (at < text.size()) {
        if (text[at].isSpace()) {
            ++at;
            continue;
        }
        const qsizetype start = at;
        while (at < text.size() && !text[at].isSpace())
            ++at;
        const QStringView chunk = text.sliced(start, at - start);
        if (!isAddressLikeChunk(chunk))
            appendChunkWords(chunk, start, words);
    }
    return words;
}

SpellWord spellWordAt(QStringView text, qsizetype position)
{
    for (const SpellWord &word : spellWords(text)) {
        if (word.start > position)
            break;
        if (position <= word.end())
            return word;
    }
    return {};
}

QString spellKey(QStringView word)
{
    QString key = word.toString().normalized(QString::NormalizationForm_C);
    key.replace(QChar(0x2019), QLatin1Char('\''));
    key.replace(QChar(0x02BC), QLatin1Char('\''));
    return key;
}
