// The rules behind what a message's text shows and finds, as pure functions over text: which
// characters are links (and which address each opens), which bodies name the user, and where
// a search folded for case and accents finds its query. Then the component that draws linked
// text: whatever the text, it shows exactly that text, and only the links' characters carry
// anything else (the link colour and the address as the anchor).

#include <QQuickItem>
#include <QQuickTextDocument>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include "chat/link_finder.h"
#include "chat/text_folding.h"
#include "chat/text_marks.h"
#include "foundation/mention.h"
#include "qml_scene.h"

namespace {

using Links = QList<QPair<QString, QString>>; // shown characters, address opened

// Turns the finder's ranges into what the tables can state: the characters a reader sees and the
// address behind them. Offsets are not compared directly; a wrong start or length shows up as
// wrong characters, and a wrong order as a different list.
Links linksOf(const QString &text)
{
    Links links;
    for (const TextLink &link : findLinks(text))
        links.append({text.mid(link.start, link.length), link.url});
    return links;
}

QString hostileHost()
{
    return QStringLiteral("127.0.0.1:4443");
}

// The strings the plain-text test feeds every view, with the links they hold.
void hostileRows()
{
    // The same string goes into the row's text and into its expected links, so the address must
    // come out of the surrounding markup character for character, without the quote and bracket
    // that follow it.
    const QString image = QStringLiteral("https://%1/track.png").arg(hostileHost());
    const QString link = QStringLiteral("https://%1/link").arg(hostileHost());
    QTest::newRow("hostile: bold") << QStringLiteral("<b>Gita</b> R&amp;S") << Links{};
    QTest::newRow("hostile: heading and colour") << QStringLiteral("<h1>Grande</h1> <font color='red'>pane&amp;vino</font>") << Links{};
    QTest::newRow("hostile: image") << QStringLiteral("<img src=\"%1\"> ciao").arg(image) << Links{{image, image}};
    QTest::newRow("hostile: entities") << QStringLiteral("&amp; &lt;b&gt; &#60;") << Links{};
    QTest::newRow("hostile: link") << QStringLiteral("<a href=\"%1\">y</a>").arg(link) << Links{{link, link}};
    // The word is full of "www", but no dot follows, so nothing in it starts a link.
    QTest::newRow("hostile: 10,000-character word") << QString(10000, QLatin1Char('w')) << Links{};
    QTest::newRow("hostile: right-to-left override") << QStringLiteral("abc\u202Edef.exe") << Links{};
    // Joined from pieces into a string of three characters. QString carries its length, so the NUL
    // does not end it, and the drawn text must still hold all three.
    QTest::newRow("hostile: NUL") << (QStringLiteral("a") + QChar(0) + QStringLiteral("b")) << Links{};
    // A high surrogate followed by "y" and a low one at the end: neither has its other half, and
    // both must come through the document unchanged.
    QTest::newRow("hostile: lone surrogates") << (QStringLiteral("x") + QChar(0xD800) + QStringLiteral("y") + QChar(0xDC00)) << Links{};
}

// Fills the table for both link tests, so a row added here is checked in the finder and again as
// drawn text. The columns must exist before the first row, which is why hostileRows(), which adds
// none, is called from here.
void linkRows()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Links>("links");
    const QString menu = QStringLiteral("https://example.org/menu?giorno=lun");
    QTest::newRow("a sentence") << QStringLiteral("guarda ") + menu << Links{{menu, menu}};
    QTest::newRow("http and any case") << QStringLiteral("HTTP://A.it e Https://b.it/x")
                                       << Links{{"HTTP://A.it", "HTTP://A.it"}, {"Https://b.it/x", "Https://b.it/x"}};
    QTest::newRow("www opens over https") << QStringLiteral("vai su www.murvo.app/aiuto")
                                          << Links{{"www.murvo.app/aiuto", "https://www.murvo.app/aiuto"}};
    // The mark after each address belongs to the sentence and stays outside the link, while the
    // dot inside "a.it" is kept.
    QTest::newRow("sentence punctuation") << QStringLiteral("https://a.it. https://b.it, https://c.it! https://d.it? https://e.it: https://f.it;")
                                          << Links{{"https://a.it", "https://a.it"}, {"https://b.it", "https://b.it"},
                                                   {"https://c.it", "https://c.it"}, {"https://d.it", "https://d.it"},
                                                   {"https://e.it", "https://e.it"}, {"https://f.it", "https://f.it"}};
    // Dropping one mark is not enough: all five of "?!..." go, including the "?" that could have
    // begun a query had something followed it.
    QTest::newRow("several marks at the end") << QStringLiteral("davvero https://a.it/x?!...") << Links{{"https://a.it/x", "https://a.it/x"}};
    QTest::newRow("quotes") << QStringLiteral("\"https://a.it\" 'https://b.it' \u201Chttps://c.it\u201D \u00ABwww.d.it\u00BB")
                            << Links{{"https://a.it", "https://a.it"}, {"https://b.it", "https://b.it"},
                                     {"https://c.it", "https://c.it"}, {"www.d.it", "https://www.d.it"}};
    QTest::newRow("inside parentheses") << QStringLiteral("(vedi https://a.it/x)") << Links{{"https://a.it/x", "https://a.it/x"}};
    // The text ends in two closing parentheses. The first closes the "(" before "cibo" and stays
    // in the address; the second closes the one opened before "https" and is left out. In the row
    // above, the address has no "(" of its own, so its ")" is dropped.
    QTest::newRow("parentheses of the address")
        << QStringLiteral("(https://it.wikipedia.org/wiki/Pizza_(cibo))")
        << Links{{"https://it.wikipedia.org/wiki/Pizza_(cibo)", "https://it.wikipedia.org/wiki/Pizza_(cibo)"}};
    QTest::newRow("query and fragment") << QStringLiteral("https://a.it/p?q=1&r=%C3%A9#sez-2 ok")
                                        << Links{{"https://a.it/p?q=1&r=%C3%A9#sez-2", "https://a.it/p?q=1&r=%C3%A9#sez-2"}};
    QTest::newRow("percent-encoded") << QStringLiteral("https://example.org/a%20b") << Links{{"https://example.org/a%20b", "https://example.org/a%20b"}};
    QTest::newRow("international name") << QStringLiteral("https://perché.it/menù.") << Links{{"https://perché.it/menù", "https://perché.it/menù"}};
    // After a scheme, a host needs no dot: "localhost" with a port is enough.
    QTest::newRow("port") << QStringLiteral("http://localhost:8080/x") << Links{{"http://localhost:8080/x", "http://localhost:8080/x"}};
    const QString longPath = QStringLiteral("https://a.it/") + QString(10000, QLatin1Char('a'));
    QTest::newRow("10,000 characters without spaces") << longPath << Links{{longPath, longPath}};
    QTest::newRow("emoji after") << QStringLiteral("https://a.it\U0001F355 buono") << Links{{"https://a.it", "https://a.it"}};
    QTest::newRow("emoji before") << QStringLiteral("\U0001F355https://a.it") << Links{{"https://a.it", "https://a.it"}};
    QTest::newRow("direction marks") << QStringLiteral("\u200Fhttps://a.it/x\u200F \u202Bwww.b.it\u202C")
                                     << Links{{"https://a.it/x", "https://a.it/x"}, {"www.b.it", "https://www.b.it"}};
    // The link ends at the override, so the reordered "txt.exe" is neither coloured nor part of
    // the address opened.
    QTest::newRow("override inside") << QStringLiteral("https://a.it/\u202Etxt.exe") << Links{{"https://a.it/", "https://a.it/"}};
    QTest::newRow("next to markup") << QStringLiteral("<https://a.it>") << Links{{"https://a.it", "https://a.it"}};
    QTest::newRow("other schemes") << QStringLiteral("javascript:alert(1) file:///etc/passwd data:text/html,ciao mailto:a@b.it ftp://x.it")
                                   << Links{};
    // Four characters that prevent a start when they stand just before it: a letter, "@", "." and
    // "/".
    QTest::newRow("inside a word or address") << QStringLiteral("xhttp://a.it mario@www.b.it c.www.d.it /www.e.it") << Links{};
    QTest::newRow("no host") << QStringLiteral("http:// https://. www. www./x https:///x") << Links{};
    QTest::newRow("a bare domain") << QStringLiteral("murvo.app") << Links{};
    QTest::newRow("line breaks") << QStringLiteral("uno\nhttps://a.it\r\nwww.b.it") << Links{{"https://a.it", "https://a.it"}, {"www.b.it", "https://www.b.it"}};
    hostileRows();
}

} // namespace

// Needed for QTest to carry the type in a column. The alias is passed because the comma inside
// QPair<QString, QString> would split the macro's argument.
Q_DECLARE_METATYPE(Links)
Q_DECLARE_METATYPE(FoundRange)

class TestMessageText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installAppFonts(); }

    void linksInText_data() { linkRows(); }
    void linksInText()
    {
        QFETCH(QString, text);
        QFETCH(Links, links);
        QCOMPARE(linksOf(text), links);
        // hasLinks() is asked separately and must agree with findLinks(), also on the rows that
        // expect no link.
        QCOMPARE(hasLinks(text), !links.isEmpty());
    }

    // Drawn, the text is exactly the input and carries no format but on the links' characters,
    // which hold their address as the anchor.
    void linkedTextShowsTheTextAsItIs_data() { linkRows(); }
    void linkedTextShowsTheTextAsItIs()
    {
        QFETCH(QString, text);
        QFETCH(Links, links);
        QmlScene scene("LinkedText { width: 400 }", QSize(420, 200));
        QVERIFY(scene.ready());
        // Set as a property rather than written into the QML source, so quotes, line breaks and
        // NUL reach the component without escaping.
        scene.root()->setProperty("source", text);
        auto *edit = qobject_cast<QQuickItem *>(QmlScene::find(scene.root(), QStringLiteral("linkedTextEdit")));
        QVERIFY(edit);
        QCOMPARE(edit->property("textFormat").toInt(), int(Qt::PlainText));
        QTextDocument *document = edit->property("textDocument").value<QQuickTextDocument *>()->textDocument();

        // Character by character: the document holds the text (a "\r\n" is its one break).
        QString shown = document->toRawText();
        QString expected = text;
        expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        expected.replace(QLatin1Char('\n'), QChar::ParagraphSeparator);
        QCOMPARE(shown, expected);

        // Anchors, and only on the links.
        QStringList anchored;
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            // A fragment is a run of characters sharing one format, so a link has to be drawn in a
            // single uniform format to give the one entry expected below. Text outside the links
            // must not even have a foreground set, whatever its colour.
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                if (fragment.charFormat().isAnchor())
                    anchored.append(fragment.text() + QStringLiteral(" -> ") + fragment.charFormat().anchorHref());
                else
                    QVERIFY(!fragment.charFormat().hasProperty(QTextFormat::ForegroundBrush));
            }
        }
        // Characters and address are joined into one string per link, so a single comparison
        // covers count, order, extent and target.
        QStringList expectedAnchors;
        for (const auto &[characters, url] : links)
            expectedAnchors.append(characters + QStringLiteral(" -> ") + url);
        QCOMPARE(anchored, expectedAnchors);
        QCOMPARE(scene.root()->property("marks").value<QObject *>()->property("linkCount").toInt(), links.size());
    }

    // "@name" as a word of its own, in any case; never part of an address or a longer name.
    void mentions_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("username");
        QTest::addColumn<bool>("named");
        QTest::newRow("start") << "@demo, ci sei?" << "demo" << true;
        QTest::newRow("end") << "ciao @demo" << "demo" << true;
        QTest::newRow("alone") << "@demo" << "demo" << true;
        QTest::newRow("case") << "ciao @DeMo!" << "demo" << true;
        QTest::newRow("user's name in capitals") << "ciao @demo" << "Demo" << true;
        QTest::newRow("after punctuation") << "(@demo)" << "demo" << true;
        QTest::newRow("after an emoji") << QStringLiteral("\U0001F355@demo") << "demo" << true;
        // The first "@demo" runs on into a longer name; the search must go on past it instead of
        // giving up.
        QTest::newRow("second of two") << "@demonio e @demo" << "demo" << true;
        QTest::newRow("an address") << "mario@demo.it" << "demo" << false;
        QTest::newRow("a longer name") << "@demonio" << "demo" << false;
        QTest::newRow("followed by an underscore") << "@demo_2" << "demo" << false;
        QTest::newRow("followed by a digit") << "@demo2" << "demo" << false;
        // Letters beyond ASCII also continue a name, so "è" makes this someone else's.
        QTest::newRow("followed by an accented letter") << "@demoè" << "demo" << false;
        QTest::newRow("after an underscore") << "x_@demo" << "demo" << false;
        QTest::newRow("without the sign") << "demo, ci sei?" << "demo" << false;
        QTest::newRow("the sign alone") << "@ demo" << "demo" << false;
        QTest::newRow("a name that is a prefix of the user's") << "@dem" << "demo" << false;
        // An empty username would otherwise match right after the bare sign.
        QTest::newRow("nobody") << "@" << "" << false;
        QTest::newRow("underscore in the name") << "ehi @giulia_r." << "giulia_r" << true;
    }
    void mentions()
    {
        QFETCH(QString, body);
        QFETCH(QString, username);
        QFETCH(bool, named);
        // The slot of the same name hides the free function inside the class; without "::" the
        // call would resolve to the slot, which takes no arguments.
        QCOMPARE(::mentions(body, username), named);
    }

    // Found in the characters shown: case and accents aside, the whole characters of a match.
    void foldedSearch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<FoundRange>>("found");
        QTest::newRow("accent in the text") << "Perché no?" << "perche" << QList<FoundRange>{{0, 6}};
        QTest::newRow("accent in the query") << "perche si" << "PERCHÉ" << QList<FoundRange>{{0, 6}};
        QTest::newRow("every match") << "ciao Ciao CIAO" << "ciao" << QList<FoundRange>{{0, 4}, {5, 4}, {10, 4}};
        // The search resumes after the end of a match, at 2 and not at 1, so "aaaa" gives two
        // ranges rather than three.
        QTest::newRow("not overlapping") << "aaaa" << "aa" << QList<FoundRange>{{0, 2}, {2, 2}};
        // Ranges count the original text, not the folded one: five letters match, but the
        // combining accent belongs to the last "a", so the length is 6. With the composed "à" in
        // the next row it is 5.
        QTest::newRow("decomposed accent") << QStringLiteral("citta\u0300 bella") << "citta" << QList<FoundRange>{{0, 6}};
        QTest::newRow("composed in the text, decomposed query") << QStringLiteral("città") << QStringLiteral("citta\u0300")
                                                                << QList<FoundRange>{{0, 5}};
        // The emoji's two units and the space put "pizza" at 3.
        QTest::newRow("after an emoji") << QStringLiteral("\U0001F355 pizza") << "pizza" << QList<FoundRange>{{3, 5}};
        QTest::newRow("markup is text") << "<b>Gita</b> R&amp;S" << "<B>" << QList<FoundRange>{{0, 3}};
        QTest::newRow("nothing") << "ciao" << "addio" << QList<FoundRange>{};
        QTest::newRow("empty query") << "ciao" << "" << QList<FoundRange>{};
        // The unpaired surrogate still occupies one position, so "y" stays at 2.
        QTest::newRow("lone surrogate") << (QStringLiteral("x") + QChar(0xD800) + QStringLiteral("y")) << "y" << QList<FoundRange>{{2, 1}};
    }
    void foldedSearch()
    {
        QFETCH(QString, text);
        QFETCH(QString, query);
        QFETCH(QList<FoundRange>, found);
        // findFolded() gets the text as it is but the query already folded, so the caller has to
        // fold it first.
        const QList<FoundRange> actual = findFolded(text, foldForSearch(query).text);
        // Checked before the loop, since a failed QCOMPARE leaves the function and at(i) then
        // cannot run past the shorter list.
        QCOMPARE(actual.size(), found.size());
        for (qsizetype i = 0; i < found.size(); ++i) {
            QCOMPARE(actual.at(i).start, found.at(i).start);
            QCOMPARE(actual.at(i).length, found.at(i).length);
        }
    }
};

// The class with Q_OBJECT is declared in this source file, so its moc output has to be included
// here for the slots to be found and linked.
QTEST_MAIN(TestMessageText)
#include "test_message_text.moc"
