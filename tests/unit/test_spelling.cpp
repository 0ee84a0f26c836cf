// Spell checking in the composers: which words of Italian text are marked against the
// dictionary that bootstrap installs, the suggestions, "Ignora", a machine without a
// dictionary, the word still being typed; then the composers themselves (the phone one, which
// the thread and channel screens share, and the pane's): the wavy marks, the context menu with
// its suggestions and editing entries, from the mouse and from the keyboard; and the settings
// that turn it off.

#include <QClipboard>
#include <QGuiApplication>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

#include "app/command_line.h"
#include "chat/spell_checker.h"
#include "chat/spell_highlighter.h"
#include "chat/spell_underlines.h"
#include "app_harness.h"
#include "qml_scene.h"
#include "settings_scope.h"
#include "ui/theme/theme.h"

Q_IMPORT_QML_PLUGIN(MurvoPlugin)

namespace {

// The words a document's marks cover, in order.
QStringList markedWords(const QTextDocument &document)
{
    QStringList words;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
            if (range.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
                words.append(block.text().mid(range.start, range.length));
        }
    }
    return words;
}

// A document marked by a checker, as a composer's is.
class MarkedText
{
public:
    explicit MarkedText(SpellChecker &checker, const QString &text = QString())
        : m_checker(checker), m_highlighter(&m_document, &checker)
    {
        m_highlighter.setColor(Qt::red);
        // A document tells of its changes only once it has a layout, as a text area's has.
        m_document.documentLayout();
        m_document.setPlainText(text);
    }

    QTextDocument &document() { return m_document; }
    SpellHighlighter &highlighter() { return m_highlighter; }
    QStringList marked() const { return markedWords(m_document); }

    // The checker has its dictionary (or knows it has none) and no block waits for a verdict.
    bool settled() const
    {
        if (m_checker.state() == SpellChecker::State::Loading)
            return false;
        for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next()) {
            if (block.userState() != 0)
                return false;
        }
        return true;
    }

    // Typed at the end, character by character, the caret following.
    void type(const QString &text)
    {
        for (const QChar c : text) {
            QTextCursor cursor(&m_document);
            cursor.movePosition(QTextCursor::End);
            cursor.insertText(QString(c));
            m_highlighter.setCaret(cursor.position());
        }
    }

private:
    SpellChecker &m_checker;
    QTextDocument m_document;
    SpellHighlighter m_highlighter;
};

enum class Look { Phone, Pane };

// A composer at the foot of a window, over a feed of its own that talks to no service: the
// phone composer (of the thread and the channel screens) or the pane's.
class Composer
{
public:
    explicit Composer(Look look)
        : m_scene(QByteArray(look == Look::Phone ? "PhoneComposer" : "PaneComposer")
                      + " { y: 400; width: 640; feed: MessageFeed {} }",
                  QSize(640, 520))
    {
    }

    bool ready()
    {
        if (!m_scene.ready() || !field())
            return false;
        clickItem(field());
        return QTest::qWaitFor([this] { return field()->hasActiveFocus(); });
    }

    QQuickWindow &window() { return m_scene.window(); }
    QQuickItem *field() const { return m_scene.find(QStringLiteral("composerField")); }
    QString text() const { return field()->property("text").toString(); }
    SpellUnderlines *underlines() const
    {
        return qobject_cast<SpellUnderlines *>(m_scene.find(QStringLiteral("spellUnderlines")));
    }
    int marks() const { return underlines()->count(); }

    // Typed key by key, as the user types (ASCII only: the window takes keys, not strings).
    void type(const char *text)
    {
        for (const char *c = text; *c; ++c)
            QTest::keyClick(&window(), *c);
    }

    // Where the text position is drawn: the middle of the caret there, in the window.
    QPointF pointAt(int position) const
    {
        QRectF caret;
        QMetaObject::invokeMethod(field(), "positionToRectangle", Q_RETURN_ARG(QRectF, caret), Q_ARG(int, position));
        return field()->mapToScene(caret.center());
    }
    void rightClick(int position)
    {
        QTest::mouseClick(&window(), Qt::RightButton, Qt::NoModifier, pointAt(position).toPoint());
    }

    // The context menu, open and drawn.
    bool menuShown()
    {
        return QTest::qWaitFor([this] { return menuOpen(); }) && waitForFrames(&window(), 2);
    }
    bool menuOpen() const { return popup() && popup()->property("opened").toBool(); }
    // Its entries, top to bottom, by their labels.
    QStringList menu() const
    {
        QStringList labels;
        for (QQuickItem *entry : entries())
            labels.append(entry->property("text").toString());
        return labels;
    }
    QQuickItem *entry(const QString &label) const
    {
        for (QQuickItem *entry : entries()) {
            if (entry->property("text").toString() == label)
                return entry;
        }
        return nullptr;
    }

private:
    QObject *popup() const { return m_scene.root()->findChild<QObject *>(QStringLiteral("composerMenu")); }
    QList<QQuickItem *> entries() const
    {
        QList<QQuickItem *> entries;
        const int count = popup()->property("count").toInt();
        for (int i = 0; i < count; ++i) {
            QQuickItem *item = nullptr;
            QMetaObject::invokeMethod(popup(), "itemAt", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, i));
            if (item && item->inherits("QQuickMenuItem"))
                entries.append(item);
        }
        return entries;
    }

    QmlScene m_scene;
};

const QStringList editEntries{QStringLiteral("Cut"), QStringLiteral("Copy"), QStringLiteral("Paste"), QStringLiteral("Select All")};

} // namespace

Q_DECLARE_METATYPE(Look)

class TestSpelling : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SpellChecker> m_checker; // the system's dictionary, shared by the document cases

    static void bothComposers()
    {
        QTest::addColumn<Look>("look");
        QTest::newRow("phone") << Look::Phone;
        QTest::newRow("pane") << Look::Pane;
    }

    void needDictionary()
    {
        if (!MURVO_SPELLCHECK)
            QSKIP("built without the spell-checking library");
        m_checker->check({QStringLiteral("ciao")}); // the dictionary loads when first asked
        QTRY_VERIFY_WITH_TIMEOUT(m_checker->state() != SpellChecker::State::Loading, 20000);
        QVERIFY2(m_checker->state() == SpellChecker::State::Ready,
                 "no Italian dictionary: scripts/bootstrap installs hunspell-it");
    }

private slots:
    void initTestCase()
    {
        installAppFonts();
        m_checker = std::make_unique<SpellChecker>(QStringList());
    }

    // What is marked in a sentence, and what is not.
    void marks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("marked");
        QTest::newRow("correct") << QStringLiteral("Ciao, come stai? Io sto bene, grazie.") << QStringList();
        QTest::newRow("misspelt") << QStringLiteral("Cmoe stai? Tutto bene, grazzie.")
                                  << QStringList{QStringLiteral("Cmoe"), QStringLiteral("grazzie")};
        QTest::newRow("accents") << QStringLiteral("Perché la città è già piena? Sì, più tardi.") << QStringList();
        QTest::newRow("accents left out")
            << QStringLiteral("Perche la citta e gia piena")
            << QStringList{QStringLiteral("Perche"), QStringLiteral("citta"), QStringLiteral("gia")};
        QTest::newRow("accent as a combining mark") << QStringLiteral("Perche\u0301 no? Citta\u0300 bella.") << QStringList();
        QTest::newRow("apostrophes") << QStringLiteral("Prendo l'ombrello, dell\u2019acqua e un po' di pane: c'è tutto.")
                                     << QStringList();
        QTest::newRow("apostrophe, misspelt")
            << QStringLiteral("Prendo l'ombrrello e l\u2019acqa")
            << QStringList{QStringLiteral("l'ombrrello"), QStringLiteral("l\u2019acqa")};
        QTest::newRow("quotation marks") << QStringLiteral("Ha detto 'ciao' e \u2018basta\u2019.") << QStringList();
        QTest::newRow("capitals") << QStringLiteral("Roma e Milano. CITTÀ GRANDE. Domani parto.") << QStringList();
        QTest::newRow("a name in lower case") << QStringLiteral("vado a roma") << QStringList{QStringLiteral("roma")};
        QTest::newRow("addresses")
            << QStringLiteral("Scrivi a anna.rossi@esempio.it, vai su https://murvo.app/aiutoo o www.esempiio.it (murvoo.app).")
            << QStringList();
        QTest::newRow("names and channels")
            << QStringLiteral("@giuliaa guarda #generalle e (@marcoo), ciaoo")
            << QStringList{QStringLiteral("ciaoo")};
        QTest::newRow("numbers") << QStringLiteral("Alle 18:30 del 12/05: 3 pizze a 7,50 €, 2° piano, h24, mp3, 1000km.")
                                 << QStringList();
        QTest::newRow("emoji") << QStringLiteral("Che bello 😀🍕 grazzie👍 👋🏽")
                               << QStringList{QStringLiteral("grazzie")};
        QTest::newRow("other scripts") << QStringLiteral("Привет и 你好, ciao") << QStringList();
        QTest::newRow("several lines") << QStringLiteral("Ciao\nCmoe stai\n\nbene")
                                       << QStringList{QStringLiteral("Cmoe")};
    }

    void marks()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, marked);
        needDictionary();
        MarkedText document(*m_checker, text);
        QTRY_VERIFY(document.settled());
        QCOMPARE(document.marked(), marked);
    }

    // The word being typed waits: half a word is never marked. It is checked once the next
    // character ends it, or once the caret leaves it.
    void theTypedWordWaits()
    {
        needDictionary();
        MarkedText document(*m_checker);
        document.type(QStringLiteral("ciao cmo"));
        QTRY_VERIFY(document.settled());
        QCOMPARE(document.marked(), QStringList());
        document.type(QStringLiteral("e"));
        QTRY_VERIFY(document.settled());
        QCOMPARE(document.marked(), QStringList());
        document.type(QStringLiteral(" "));
        QTRY_COMPARE(document.marked(), QStringList{QStringLiteral("cmoe")});

        document.type(QStringLiteral("grazzie"));
        QTRY_VERIFY(document.settled());
        QCOMPARE(document.marked(), QStringList{QStringLiteral("cmoe")});
        document.highlighter().setCaret(0);
        QTRY_COMPARE(document.marked(), (QStringList{QStringLiteral("cmoe"), QStringLiteral("grazzie")}));
    }

    // Up to five suggestions, written with the apostrophe the word was typed with; none for a
    // word the dictionary knows.
    void suggestions_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("expected");
        QTest::newRow("cmoe") << QStringLiteral("cmoe") << QStringLiteral("come");
        QTest::newRow("capital") << QStringLiteral("Cmoe") << QStringLiteral("Come");
        QTest::newRow("accent") << QStringLiteral("perche") << QStringLiteral("perché");
        QTest::newRow("typographic apostrophe") << QStringLiteral("l\u2019ombrrello") << QStringLiteral("l\u2019ombrello");
        QTest::newRow("known word") << QStringLiteral("come") << QString();
    }

    void suggestions()
    {
        QFETCH(QString, word);
        QFETCH(QString, expected);
        needDictionary();
        QSignalSpy ready(m_checker.get(), &SpellChecker::suggestionsReady);
        m_checker->suggest(word);
        QTRY_VERIFY_WITH_TIMEOUT(!ready.isEmpty(), 10000);
        QCOMPARE(ready.first().at(0).toString(), word);
        const QStringList suggestions = ready.first().at(1).toStringList();
        QVERIFY2(suggestions.size() <= 5, qPrintable(suggestions.join(u',')));
        if (expected.isEmpty())
            QCOMPARE(suggestions, QStringList());
        else
            QVERIFY2(suggestions.contains(expected), qPrintable(suggestions.join(u',')));
    }

    // An ignored word is accepted everywhere for the rest of the run, in the documents already
    // marked and in new ones; other words are still checked.
    void ignore()
    {
        needDictionary();
        SpellChecker checker({}); // of its own: what it ignores stays out of the other cases
        MarkedText first(checker, QStringLiteral("Scrivimi su Murvo"));
        MarkedText second(checker, QStringLiteral("Murvo e Murvo"));
        QTRY_COMPARE(first.marked(), QStringList{QStringLiteral("Murvo")});
        QTRY_COMPARE(second.marked(), (QStringList{QStringLiteral("Murvo"), QStringLiteral("Murvo")}));

        checker.ignore(QStringLiteral("Murvo"));
        QCOMPARE(first.marked(), QStringList());
        QCOMPARE(second.marked(), QStringList());
        MarkedText third(checker, QStringLiteral("Murvo cmoe"));
        QTRY_COMPARE(third.marked(), QStringList{QStringLiteral("cmoe")});
    }

    // Without a dictionary nothing is marked, nothing is suggested and nothing is said.
    void noDictionary()
    {
        QTemporaryDir empty;
        QVERIFY(empty.isValid());
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        SpellChecker checker({empty.path()});
        MarkedText document(checker, QStringLiteral("Cmoe stai? Tutto bene, grazzie."));
        QTRY_COMPARE(checker.state(), SpellChecker::State::Unavailable);
        QTRY_VERIFY(document.settled());
        QCOMPARE(document.marked(), QStringList());

        QSignalSpy ready(&checker, &SpellChecker::suggestionsReady);
        checker.suggest(QStringLiteral("cmoe"));
        QTRY_COMPARE(ready.size(), 1);
        QCOMPARE(ready.first().at(1).toStringList(), QStringList());
    }

    // In each composer the misspelt word gets one wave, under it; a right click on it offers the
    // suggestions, "Ignora" and the editing entries; a suggestion replaces the word, and one
    // undo brings it back.
    void composerMarksAndReplaces_data() { bothComposers(); }
    void composerMarksAndReplaces()
    {
        QFETCH(Look, look);
        needDictionary();
        Composer composer(look);
        QVERIFY(composer.ready());
        composer.type("Cmoe va? ");
        QTRY_COMPARE(composer.marks(), 1);
        const SpellUnderlines::Stretch wave = composer.underlines()->stretches().first();
        const QPointF wordStart = composer.underlines()->mapFromScene(composer.pointAt(0));
        const QPointF wordEnd = composer.underlines()->mapFromScene(composer.pointAt(4));
        QVERIFY2(qAbs(wave.left - wordStart.x()) <= 1 && qAbs(wave.right - wordEnd.x()) <= 1,
                 qPrintable(QStringLiteral("%1-%2 under %3-%4").arg(wave.left).arg(wave.right).arg(wordStart.x()).arg(wordEnd.x())));
        QCOMPARE(wave.color, Theme().error());

        composer.rightClick(2);
        QVERIFY(composer.menuShown());
        const QStringList entries = composer.menu();
        QVERIFY2(entries.contains(QStringLiteral("Come")), qPrintable(entries.join(u',')));
        QVERIFY2(entries.size() <= 5 + 1 + 4, qPrintable(entries.join(u',')));
        QCOMPARE(entries.mid(entries.size() - 5), QStringList{QStringLiteral("Ignora")} + editEntries);

        QVERIFY(clickItem(composer.entry(QStringLiteral("Come"))));
        QTRY_COMPARE(composer.text(), QStringLiteral("Come va? "));
        QTRY_COMPARE(composer.marks(), 0);
        QTRY_VERIFY(composer.field()->hasActiveFocus());
        QTest::keyClick(&composer.window(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(composer.text(), QStringLiteral("Cmoe va? "));
        QTRY_COMPARE(composer.marks(), 1);
    }

    // "Ignora" takes the mark off the word, here and in a composer opened later.
    void composerIgnores()
    {
        needDictionary();
        Composer pane(Look::Pane);
        QVERIFY(pane.ready());
        pane.type("Murvoo e Murvoo ");
        QTRY_COMPARE(pane.marks(), 2);
        pane.rightClick(1);
        QVERIFY(pane.menuShown());
        QVERIFY(clickItem(pane.entry(QStringLiteral("Ignora"))));
        QTRY_COMPARE(pane.marks(), 0);
        QCOMPARE(pane.text(), QStringLiteral("Murvoo e Murvoo "));

        Composer phone(Look::Phone);
        QVERIFY(phone.ready());
        phone.type("Murvoo cmoe ");
        QTRY_COMPARE(phone.marks(), 1);
        QVERIFY(qAbs(phone.underlines()->stretches().first().left - phone.underlines()->mapFromScene(phone.pointAt(7)).x()) <= 1);
    }

    // From the keyboard: Shift+F10 opens the menu for the word at the caret (the one being
    // typed too), the arrows and Enter pick a suggestion.
    void composerMenuFromTheKeyboard()
    {
        needDictionary();
        Composer composer(Look::Phone);
        QVERIFY(composer.ready());
        composer.type("ciao cmoe");
        QTest::keyClick(&composer.window(), Qt::Key_F10, Qt::ShiftModifier);
        QVERIFY(composer.menuShown());
        QCOMPARE(composer.menu().first(), QStringLiteral("come"));
        QTest::keyClick(&composer.window(), Qt::Key_Down);
        QTest::keyClick(&composer.window(), Qt::Key_Return);
        QTRY_COMPARE(composer.text(), QStringLiteral("ciao come"));
        QVERIFY(!composer.menuOpen());
    }

    // The editing entries do what they say, on a word and on the selection.
    void composerEditEntries()
    {
        Composer composer(Look::Pane);
        QVERIFY(composer.ready());
        QGuiApplication::clipboard()->clear();
        composer.type("buongiorno a tutti");

        composer.rightClick(2);
        QVERIFY(composer.menuShown());
        QCOMPARE(composer.menu(), editEntries);
        QVERIFY(!composer.entry(QStringLiteral("Cut"))->isEnabled()); // nothing selected
        QVERIFY(!composer.entry(QStringLiteral("Copy"))->isEnabled());
        QVERIFY(clickItem(composer.entry(QStringLiteral("Select All"))));
        QTRY_COMPARE(composer.field()->property("selectedText").toString(), QStringLiteral("buongiorno a tutti"));

        composer.rightClick(5); // inside the selection, which stays
        QVERIFY(composer.menuShown());
        QVERIFY(clickItem(composer.entry(QStringLiteral("Copy"))));
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("buongiorno a tutti"));
        composer.rightClick(5);
        QVERIFY(composer.menuShown());
        QVERIFY(clickItem(composer.entry(QStringLiteral("Cut"))));
        QTRY_COMPARE(composer.text(), QString());

        composer.rightClick(0);
        QVERIFY(composer.menuShown());
        QVERIFY(clickItem(composer.entry(QStringLiteral("Paste"))));
        QTRY_COMPARE(composer.text(), QStringLiteral("buongiorno a tutti"));
    }

    // Turned off, a composer marks nothing and its menu holds only the editing entries.
    void composerWithSpellCheckOff()
    {
        SettingsScope settings;
        AppSettings::instance().spellCheck = false;
        Composer composer(Look::Pane);
        QVERIFY(composer.ready());
        composer.type("Cmoe va? ");
        composer.rightClick(2);
        QVERIFY(composer.menuShown());
        QCOMPARE(composer.menu(), editEntries);
        QCOMPARE(composer.marks(), 0);
    }

    // --no-spellcheck and MURVO_SPELLCHECK=0 (or false, no, off) turn it off; anything else
    // keeps it on.
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("environment");
        QTest::addColumn<bool>("spellCheck");
        const QStringList plain{QStringLiteral("murvo")};
        QTest::newRow("default") << plain << QByteArray() << true;
        QTest::newRow("--no-spellcheck") << plain + QStringList{QStringLiteral("--no-spellcheck")} << QByteArray() << false;
        QTest::newRow("MURVO_SPELLCHECK=0") << plain << QByteArray("0") << false;
        QTest::newRow("MURVO_SPELLCHECK=Off") << plain << QByteArray("Off") << false;
        QTest::newRow("MURVO_SPELLCHECK=1") << plain << QByteArray("1") << true;
        QTest::newRow("MURVO_SPELLCHECK=forse") << plain << QByteArray("forse") << true;
    }

    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, environment);
        QFETCH(bool, spellCheck);
        const auto restore = qScopeGuard([] { qunsetenv("MURVO_SPELLCHECK"); });
        if (!environment.isEmpty())
            qputenv("MURVO_SPELLCHECK", environment);
        AppSettings settings;
        QVERIFY(!parseCommandLine(arguments, settings).exitCode);
        QCOMPARE(settings.spellCheck, spellCheck);
    }
};

QTEST_MAIN(TestSpelling)
#include "test_spelling.moc"
