// Text that the service or other people control is shown as written, never as markup: a body
// cannot style itself, and an <img> in it makes nobody's client fetch anything. Two halves:
// a lint over every QML file of the app (labels go through PlainText, inputs through
// PlainTextArea, no other text format anywhere), and every view that shows outside text, fed
// hostile strings by a test server that also counts what the app asks it for.

#include <QBuffer>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "foundation/notices.h"
#include "app_harness.h"
#include "qml_scene.h"
#include "screen_harness.h"
#include "tls_test_server.h"

namespace {

// The only files that may declare a text element: each sets its format to plain. LinkedText is
// the one component that draws links: its text is plain too, and only the ranges it finds in
// it are given a look of their own.
const QStringList plainComponents = {QStringLiteral("PlainText.qml"), QStringLiteral("PlainTextArea.qml"),
                                     QStringLiteral("LinkedText.qml")};

// The source without its comments, strings and line breaks kept, so that a finding keeps its
// line and a comment that mentions an element is not one.
QString withoutComments(const QString &source)
{
    enum class In { Code, LineComment, BlockComment, String };
    In state = In::Code;
    QChar quote;
    QString out;
    out.reserve(source.size());
    for (qsizetype i = 0; i < source.size(); ++i) {
        const QChar c = source.at(i);
        // Past the last character this is a null QChar, which equals none of the marks looked for,
        // so a source ending in a lone slash needs no case of its own.
        const QChar next = i + 1 < source.size() ? source.at(i + 1) : QChar();
        switch (state) {
        case In::Code:
            if (c == u'/' && next == u'/') {
                state = In::LineComment;
                ++i;
            } else if (c == u'/' && next == u'*') {
                state = In::BlockComment;
                ++i;
            } else {
                if (c == u'"' || c == u'\'' || c == u'`') {
                    // The opening quote is remembered because another kind of quote inside the
                    // string is plain content: the apostrophe in "l'altro" does not end it.
                    state = In::String;
                    quote = c;
                }
                out += c;
            }
            break;
        case In::LineComment:
            if (c == u'\n') {
                state = In::Code;
                // The line break that ends the comment is code again and is kept; dropping it
                // would move each later finding up by one line.
                out += c;
            }
            break;
        case In::BlockComment:
            if (c == u'*' && next == u'/') {
                state = In::Code;
                ++i;
            } else if (c == u'\n') {
                // A block comment over three lines leaves its two line breaks behind, for the same
                // line count.
                out += c;
            }
            break;
        case In::String:
            out += c;
            // An escaped character is copied together with its backslash, so an escaped quote does
            // not end the string. The bounds check keeps a backslash at the very end of the source
            // from adding a null character.
            if (c == u'\\' && i + 1 < source.size()) {
                out += next;
                ++i;
            } else if (c == quote || c == u'\n') {
                // A line break ends the string too, so a quote without a partner affects the
                // reading of its own line and no further.
                state = In::Code;
            }
            break;
        }
    }
    return out;
}

// The rule: no text element (Text, TextEdit, TextArea, Label, with or without a module
// qualifier) outside the plain components, and no text format but plain anywhere.
QStringList plainTextFindings(const QString &source, bool plainComponent)
{
    // Both searches run on the stripped source. Strings are still in it, which is what lets an
    // element written inside a createQmlObject() string be found.
    const QString code = withoutComments(source);
    const auto lineOf = [&code](qsizetype at) { return code.left(at).count(u'\n') + 1; };
    QStringList findings;

    // The word boundary lets "T.TextArea {" match, since a dot is not a word character, and keeps
    // "PlainText {" out, since there is none between "n" and "T". The brace must follow, so an
    // enum value such as Text.ElideRight is no element.
    static const QRegularExpression element(QStringLiteral("\\b(Text|TextEdit|TextArea|Label)\\s*\\{"));
    // The plain components have to declare the bare element themselves, so they are spared this
    // half of the rule but not the format half below.
    if (!plainComponent) {
        for (auto it = element.globalMatch(code); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            findings.append(QStringLiteral("line %1: a %2 element; use PlainText or PlainTextArea")
                                .arg(lineOf(match.capturedStart()))
                                .arg(match.captured(1)));
        }
    }

    // Matches a binding (colon) or an assignment (one equals sign); the lookahead turns away ==
    // and ===, which only compare. The value runs up to a semicolon, a line break or a closing
    // brace.
    static const QRegularExpression format(QStringLiteral("\\btextFormat\\s*(?::|=(?!=))([^;\\n}]*)"));
    // Anchored at both ends, so the whole value must be the plain constant. "rich ?
    // Text.StyledText : Text.PlainText" ends in it and is still a finding, because the other
    // branch could be taken at run time.
    static const QRegularExpression plain(QStringLiteral("^(Text|TextEdit)\\.PlainText$"));
    bool setsPlain = false;
    for (auto it = format.globalMatch(code); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString value = match.captured(1).trimmed();
        if (plain.match(value).hasMatch())
            setsPlain = true;
        else
            findings.append(QStringLiteral("line %1: textFormat %2").arg(lineOf(match.capturedStart())).arg(value));
    }
    // Leaving the format out is a finding as well: Qt's Text defaults to AutoText, which guesses
    // from the content whether it is markup.
    if (plainComponent && !setsPlain)
        findings.append(QStringLiteral("the plain component does not set textFormat to PlainText"));
    return findings;
}

// Every QML file of the app as it is built into it: all of src/**.qml, served flat.
QStringList appQmlFiles()
{
    QStringList files;
    QDirIterator it(QStringLiteral(":/Murvo"), {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    // QDirIterator promises no order; sorting keeps the test rows in the same order from run to
    // run.
    files.sort();
    return files;
}

// A JSON string for any text, NUL and lone surrogate halves included (as \u escapes).
QByteArray jsonString(const QString &text)
{
    // The hostile strings are pasted into hand-written JSON, so whatever could end or break a JSON
    // string is escaped here.
    QByteArray out = "\"";
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == u'"' || u == u'\\' || c.isSurrogate())
            out += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0')).toLatin1();
        else
            out += QString(c).toUtf8();
    }
    return out + "\"";
}

// Walks the visual tree depth first, hidden items included, and adds to the caller's list. A null
// item ends the walk, so the result of a failed lookup may be passed in.
void collectTextItems(QQuickItem *item, QList<QQuickItem *> &found)
{
    if (!item)
        return;
    // inherits() follows the C++ base classes, so QML types built on Text or TextEdit, such as
    // PlainText, are caught whatever their own class name is.
    if (item->inherits("QQuickText") || item->inherits("QQuickTextEdit"))
        found.append(item);
    for (QQuickItem *child : item->childItems())
        collectTextItems(child, found);
}

QQuickItem *findUnder(QQuickItem *root, const QString &name)
{
    return QmlScene::find(root, name, true);
}

QStringList visibleTexts(QQuickItem *root, const QString &name)
{
    QStringList texts;
    for (QQuickItem *item : findItems(root, name)) {
        if (item->isVisible())
            texts.append(textOf(item));
    }
    // Sorted so that a comparison does not depend on the order in which items were created. A
    // caller expecting different texts must sort its own list the same way, as threadList() does.
    texts.sort();
    return texts;
}

// The state object a view declares for itself.
QObject *childOfClass(QObject *parent, const char *className)
{
    // Looks at direct children alone and wants the exact class name; a derived type does not
    // match. A null parent gives an empty list and so a null result, which the callers check.
    for (QObject *child : parent ? parent->children() : QObjectList()) {
        if (qstrcmp(child->metaObject()->className(), className) == 0)
            return child;
    }
    return nullptr;
}

// The text last posted for the window's snackbar.
QString lastNotice(const QSignalSpy &notices)
{
    // Null until something is posted, so QTRY_COMPARE can poll this from the start: none of the
    // hostile texts is empty, and the wait cannot end before a notice has come.
    return notices.isEmpty() ? QString() : notices.last().first().toString();
}

// Used both in the service's answer and in the expected row title, so the two cannot drift apart.
const QString sentAt = QStringLiteral("2024-05-01 10:00:00");

} // namespace

// Each view test stores its row's text in m_hostile, opens a view on the shared server, waits for
// the answers, compares what is shown with the raw text and ends in expectPlainAndQuiet(). The
// text must be set before the view is made, because answer() builds its JSON from it when a
// request arrives. The server and session live through the whole run; init() resets what a row may
// leave behind.
class TestPlainText : public QObject
{
    Q_OBJECT

private:
    TemporarySessionHome m_home;
    TlsTestServer m_server;
    QString m_hostile;      // what every text field of every answer holds
    bool m_failing = false; // every request is refused, with the hostile text as the reason
    // Counts up through the whole run and is never reset, so each marker has an address of its own
    // and no earlier request or cached image can stand in for it.
    int m_markers = 0;
    QByteArray m_markerImage;

    // Routes by the first substring that matches, so a longer path must be tested before a shorter
    // one it contains: "servers/7/members" before "servers/7" before "servers", and
    // "friends/requests" before "friends". A new route placed too low would get its parent's
    // answer.
    TestResponse answer(const TestRequest &request) const
    {
        const QByteArray &target = request.target;
        // Comes before the m_failing test, so the marker is served even while every API request is
        // refused; serviceErrorMessages() needs that to get past its barrier.
        if (target.startsWith("/marker-"))
            return TestResponse::raw(200, "image/png", m_markerImage);
        // Answering 404 does not hide the request: it stays in the server's list, where
        // expectNothingFetched() finds it.
        if (!target.startsWith("/api/v1/"))
            return TestResponse::raw(404, "text/plain", "nothing here");
        const QByteArray h = jsonString(m_hostile);
        // A POST is refused even when m_failing is off. That gives the tests a refusal to look for
        // in the snackbar while the view's own loading by GET succeeds.
        if (m_failing || request.method == "POST")
            return TestResponse::json(m_failing ? 500 : 400, "{\"error\":{\"message\":" + h + "}}");
        if (target.contains("auth/me")) {
            // Not the author of the messages, whose rows would then say "Tu".
            return TestResponse::json(200, "{\"user\":{\"id\":1,\"username\":" + jsonString(QStringLiteral("io") + m_hostile)
                                               + ",\"email\":" + h + ",\"role\":" + h + "}}");
        }
        // Tested before "dm/threads", so that a path naming both gets the messages and not the
        // list of threads.
        if (target.contains("/messages")) {
            return TestResponse::json(200, "{\"messages\":[{\"id\":1,\"body\":" + h + ",\"username\":" + h
                                               + ",\"created_at\":\"" + sentAt.toLatin1() + "\"}]}");
        }
        // One group and one conversation between two people, because they are titled differently:
        // the group by its name as it is, the other by its peer's name with an "@" in front.
        if (target.contains("dm/threads")) {
            return TestResponse::json(200, "{\"threads\":[{\"id\":5,\"is_group\":1,\"name\":" + h + ",\"peers\":[],\"preview\":" + h
                                               + "},{\"id\":6,\"is_group\":0,\"peers\":[{\"username\":" + h
                                               + "}],\"preview\":" + h + "}]}");
        }
        if (target.contains("friends/requests")) {
            return TestResponse::json(200, "{\"incoming\":[{\"id\":2,\"username\":" + h + "}],\"outgoing\":[{\"id\":3,\"username\":"
                                               + h + "}]}");
        }
        // One server with a channel outside the categories, one inside, and one member.
        if (target.contains("servers/7/members"))
            return TestResponse::json(200, "{\"members\":[{\"id\":2,\"username\":" + h + ",\"online\":1,\"roles\":" + h + "}]}");
        if (target.contains("servers/7/roles"))
            return TestResponse::json(200, "{\"roles\":[{\"id\":3,\"name\":" + h + ",\"is_everyone\":0}]}");
        // Channel 11 has no category and channel 12 is in category 9, so both ways of listing a
        // channel are shown. Name and topic are the same hostile text, hence the expected lists of
        // two equal strings.
        if (target.contains("servers/7")) {
            return TestResponse::json(200, "{\"server\":{\"id\":7,\"name\":" + h + "},\"channels\":[{\"id\":11,\"name\":" + h
                                               + ",\"topic\":" + h + ",\"category_id\":null},{\"id\":12,\"name\":" + h
                                               + ",\"topic\":" + h + ",\"category_id\":9}],\"categories\":[{\"id\":9,\"name\":" + h
                                               + "}]}");
        }
        if (target.contains("servers"))
            return TestResponse::json(200, "{\"servers\":[{\"id\":7,\"name\":" + h + "}]}");
        if (target.contains("friends/blocked"))
            return TestResponse::json(200, "{\"blocked\":[{\"id\":4,\"username\":" + h + "}]}");
        if (target.contains("friends"))
            return TestResponse::json(200, "{\"friends\":[{\"id\":7,\"username\":" + h + ",\"online\":1}]}");
        // A route without an answer gets a reason that differs from every hostile text, so it
        // cannot pass for the expected one.
        return TestResponse::json(404, "{\"error\":{\"message\":\"?\"}}");
    }

    // The rows shared by the view tests: each of them runs once per row. Addresses inside markup
    // point at the test server itself, so that a fetch would be recorded there instead of leaving
    // the machine.
    void hostileRows()
    {
        QTest::addColumn<QString>("text");
        const QString host = m_server.host();
        QTest::newRow("bold") << QStringLiteral("<b>Gita</b> R&amp;S");
        QTest::newRow("heading and colour") << QStringLiteral("<h1>Grande</h1> <font color='red'>pane&amp;vino</font>");
        // "/track.png" is neither an API route nor a marker, so asking for it fails
        // expectNothingFetched().
        QTest::newRow("image") << QStringLiteral("<img src=\"https://%1/track.png\"> ciao").arg(host);
        // Nothing here but entities: a view that decoded them would show "<" for "&#60;" and no
        // longer the text as written.
        QTest::newRow("entities") << QStringLiteral("&amp; &lt;b&gt; &#60;");
        QTest::newRow("link") << QStringLiteral("<a href=\"https://%1/link\">y</a>").arg(host);
        // One word with no place to break, far wider than any of the windows used here; it must
        // still arrive uncut in the item's text.
        QTest::newRow("10,000-character word") << QString(10000, QLatin1Char('w'));
        QTest::newRow("right-to-left override") << QStringLiteral("abc\u202Edef.exe");
        QTest::newRow("NUL") << (QStringLiteral("a") + QChar(0) + QStringLiteral("b"));
        // The "y" keeps the two halves apart. Side by side, D800 and DC00 would form one valid
        // character and the row would test nothing odd.
        QTest::newRow("lone surrogates") << (QStringLiteral("x") + QChar(0xD800) + QStringLiteral("y") + QChar(0xDC00));
    }

    // Every text item in the window, whatever made it, is plain.
    void expectOnlyPlainText(QQuickWindow *window)
    {
        QList<QQuickItem *> texts;
        collectTextItems(window->contentItem(), texts);
        // Without this an empty window would pass, as the loop below would have nothing to check.
        QVERIFY(!texts.isEmpty());
        for (QQuickItem *item : texts) {
            // Names the offender by class, object name and the first 40 characters of its text;
            // uncut, the 10,000-character row would flood the log.
            const QString what = QStringLiteral("%1 \"%2\" (%3)")
                                     .arg(QString::fromLatin1(item->metaObject()->className()), item->objectName(),
                                          textOf(item).left(40));
            QVERIFY2(item->property("textFormat").toInt() == Qt::PlainText, qPrintable(what));
        }
    }

    // Nothing but the service's own routes was asked for. The marker is rich text in the same
    // engine: it proves that this engine does fetch an image named in markup, and waiting for
    // its request is the barrier after which an image named by the hostile text would have been
    // asked for too.
    void expectNothingFetched(QQmlEngine *engine, QQuickWindow *window)
    {
        // qmlEngine() gives null for an object that no QML context made, so the callers' argument
        // is checked before use.
        QVERIFY(engine);
        const QByteArray marker = "/marker-" + QByteArray::number(++m_markers) + ".png";
        QQmlComponent component(engine);
        component.setData("import QtQuick\nText { textFormat: Text.RichText; text: '<img src=\"https://" + m_server.host().toLatin1()
                              + marker + "\">' }",
                          QUrl(QStringLiteral("qrc:/test/Marker.qml")));
        // The pointer owns the marker and deletes it on return. That matters to the caller: a rich
        // text item left in the window would fail expectOnlyPlainText() right after. create()
        // gives null on an error in the source, which the next line reports.
        std::unique_ptr<QQuickItem> item(qobject_cast<QQuickItem *>(component.create()));
        QVERIFY2(item, qPrintable(component.errorString()));
        // Sets the visual parent only; ownership stays with the pointer above.
        item->setParentItem(window->contentItem());
        // Takes a fresh copy of the server's list on each call, because the wait below calls it
        // again and again until the marker's request shows up.
        const auto asked = [this](const QByteArray &target) {
            const QList<TestRequest> requests = m_server.requests();
            return std::any_of(requests.cbegin(), requests.cend(), [&](const TestRequest &r) { return r.target == target; });
        };
        QTRY_VERIFY_WITH_TIMEOUT(asked(marker), 10000);
        // Goes through everything recorded since the list was last cleared, not just what came
        // after the marker, so a fetch made early, while the view was loading, is caught too.
        for (const TestRequest &request : m_server.requests()) {
            QVERIFY2(request.target.startsWith("/api/v1/") || request.target.startsWith("/marker-"),
                     request.target.constData());
        }
    }

    void expectPlainAndQuiet(QQmlEngine *engine, QQuickWindow *window)
    {
        expectNothingFetched(engine, window);
        // A failed QVERIFY returns from the helper it stands in, not from the test. Each caller
        // with more to do therefore has to ask whether the test has failed, here and in the tests
        // below.
        if (QTest::currentTestFailed())
            return;
        expectOnlyPlainText(window);
    }

private slots:
    void initTestCase()
    {
        // A failure in initTestCase() makes Qt Test skip the test functions, so none of them runs
        // against a server that is not there.
        QVERIFY(m_server.isListening());
        QImage pixel(1, 1, QImage::Format_ARGB32);
        // A new QImage holds uninitialised pixels, so it is filled before being saved.
        pixel.fill(Qt::transparent);
        QBuffer png(&m_markerImage);
        QVERIFY(png.open(QIODevice::WriteOnly) && pixel.save(&png, "PNG"));
        useTestServer(m_server);
        // The handler reads m_hostile and m_failing through this at the time of each request, so a
        // test changes the answers by setting the members, without installing a new handler.
        m_server.setHandler([this](const TestRequest &request) { return answer(request); });
        m_home.writeSession("{\"token\":\"tok-anna\"}");
    }

    // Qt Test calls this before each data row, not just before each function. m_hostile is left
    // alone, as each view test sets it first thing.
    void init()
    {
        // serviceErrorMessages() leaves this on, and also returns early on failure, so it is put
        // back here and not at the end of that test.
        m_failing = false;
        // Otherwise one row's stray fetch would be blamed on the rows after it.
        m_server.clearRequests();
    }

    // Runs while the server and this object, which the handler points to, still exist.
    void cleanupTestCase() { waitForRequestsToEnd(); }

    // The lint finds what it must and nothing else.
    void lintRule_data()
    {
        // The findings column is an exact count: a source reported twice fails as surely as one
        // that is missed.
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("plainComponent");
        QTest::addColumn<int>("findings");

        QTest::newRow("bare Text") << "Item {\n    Text { text: name }\n}" << false << 1;
        QTest::newRow("Text as a content item") << "T.Button { contentItem: Text { text: 'x' } }" << false << 1;
        QTest::newRow("qualified TextArea") << "T.TextArea {\n}" << false << 1;
        QTest::newRow("TextEdit without a space") << "TextEdit{}" << false << 1;
        QTest::newRow("Label") << "Label { text: 'x' }" << false << 1;
        // One finding and not two: PlainText is no bare element, so the format alone counts.
        QTest::newRow("rich format on a plain label") << "PlainText { textFormat: Text.RichText }" << false << 1;
        QTest::newRow("format set in script") << "Item { onX: t.textFormat = Text.AutoText }" << false << 1;
        QTest::newRow("format chosen at run time") << "PlainText { textFormat: rich ? Text.StyledText : Text.PlainText }" << false
                                                   << 1;
        // The element sits inside a string, so this row holds withoutComments() to keeping
        // strings.
        QTest::newRow("element made from a string") << "Item { Component.onCompleted: Qt.createQmlObject('Text {}', this) }"
                                                     << false << 1;
        QTest::newRow("plain components") << "PlainText { elide: Text.ElideRight }\nPlainTextArea { wrapMode: TextEdit.Wrap }"
                                          << false << 0;
        QTest::newRow("plain format") << "PlainText { textFormat: Text.PlainText }" << false << 0;
        QTest::newRow("format only compared") << "Item { visible: t.textFormat === Text.RichText }" << false << 0;
        // Takes the comment stripper through all its states: a line comment, a block comment, and
        // a string whose slashes must not open a comment.
        QTest::newRow("comments and strings") << "// a Text { in a comment\n/* Label { */ Item { property string u: \"https://x\" }"
                                              << false << 0;
        QTest::newRow("the plain component itself") << "Text {\n    textFormat: Text.PlainText\n}" << true << 0;
        // The element itself is allowed here; the one finding is the missing format.
        QTest::newRow("a plain component that forgets") << "Text {\n}" << true << 1;
    }

    void lintRule()
    {
        QFETCH(QString, source);
        QFETCH(bool, plainComponent);
        QFETCH(int, findings);
        const QStringList found = plainTextFindings(source, plainComponent);
        QVERIFY2(found.size() == findings, qPrintable(found.join(QStringLiteral("; "))));
    }

    // Every QML file of the app keeps the rule.
    void everyQmlFileShowsPlainText_data()
    {
        QTest::addColumn<QString>("file");
        QStringList files = appQmlFiles();
        // The lint looks at the real tree, not at nothing: these must be there to be read.
        for (const char *expected : {"Main.qml", "PlainText.qml", "PlainTextArea.qml", "LinkedText.qml", "ChatPane.qml", "ListTile.qml"}) {
            const QString path = QStringLiteral(":/Murvo/") + QLatin1String(expected);
            // A missing file is added to the list on purpose: it gets a row of its own, and that
            // row fails on opening the file, with its name in the message.
            if (!files.contains(path))
                files.append(path);
        }
        // The row is named after the last slash, so ":/Murvo/Main.qml" runs as "Main.qml".
        for (const QString &file : files)
            QTest::newRow(qPrintable(file.mid(file.lastIndexOf(QLatin1Char('/')) + 1))) << file;
    }

    void everyQmlFileShowsPlainText()
    {
        QFETCH(QString, file);
        QFile source(file);
        QVERIFY2(source.open(QIODevice::ReadOnly), qPrintable(file + QStringLiteral(" is not in the app")));
        const QString name = file.mid(file.lastIndexOf(QLatin1Char('/')) + 1);
        // The exemption goes by bare file name, the same form plainComponents holds.
        const QStringList found = plainTextFindings(QString::fromUtf8(source.readAll()), plainComponents.contains(name));
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral("\n"))));
    }

    // The phone chat screen: the title in the app bar, each row's author and body, and the
    // service's reason for a refused send in the snackbar.
    void phoneChatScreen_data() { hostileRows(); }
    void phoneChatScreen()
    {
        QFETCH(QString, text);
        m_hostile = text;
        QmlScene scene("ChatScreen { threadId: 5; title: \"\" }", QSize(420, 760));
        QVERIFY(scene.ready());
        // The title is set from C++ and not written into the QML source, where quotes in the
        // hostile text would break the syntax.
        scene.root()->setProperty("title", text);
        QObject *feed = nullptr;
        // Takes the first direct child that has a feed. A child without such a property gives an
        // invalid variant, which converts to null and is passed over.
        for (QObject *child : scene.root()->children()) {
            if (!feed)
                feed = child->property("feed").value<QObject *>();
        }
        QVERIFY(feed);
        QObject *messages = feed->property("messages").value<QObject *>();
        QTRY_COMPARE(messages->property("count").toInt(), 1);
        // A second wait, because the model can hold its message before the row for it has been
        // created.
        QTRY_VERIFY(scene.findVisible(QStringLiteral("messageBody")));

        QCOMPARE(textOf(scene.findVisible(QStringLiteral("appBarTitle"))), text);
        QCOMPARE(textOf(scene.findVisible(QStringLiteral("messageBody"))), text);
        QCOMPARE(textOf(scene.findVisible(QStringLiteral("messageTitle"))), QStringLiteral("@") + text + QStringLiteral("  ·  ") + sentAt);

        // The notices object is shared by the whole program; a spy made here records just what is
        // posted from now on, and it must exist before the send.
        QSignalSpy notices(Notices::instance(), &Notices::shown);
        feed->setProperty("draft", QStringLiteral("ciao"));
        // The send is a POST, which answer() refuses with the hostile text as the reason; that
        // reason has to reach the snackbar unchanged.
        QMetaObject::invokeMethod(feed, "send");
        QTRY_COMPARE(lastNotice(notices), text);

        expectPlainAndQuiet(&scene.engine(), &scene.window());
    }

    // "Messaggi" on the phone: a group's name, a person's name and the previews.
    void threadList_data() { hostileRows(); }
    void threadList()
    {
        QFETCH(QString, text);
        m_hostile = text;
        ScreenHarness harness(QStringLiteral("ThreadsScreen"));
        QTRY_COMPARE(visibleTexts(harness.screen(), QStringLiteral("tileTitle")).size(), 2);

        QStringList titles = {text, QStringLiteral("@") + text};
        // visibleTexts() returns its texts sorted, and whether "@" comes before or after the text
        // depends on the row, so the expected list is sorted too.
        titles.sort();
        QCOMPARE(visibleTexts(harness.screen(), QStringLiteral("tileTitle")), titles);
        QCOMPARE(visibleTexts(harness.screen(), QStringLiteral("tileSubtitle")), QStringList({text, text}));

        QObject *state = childOfClass(harness.screen(), "ThreadsScreenState");
        QVERIFY(state);
        QSignalSpy notices(Notices::instance(), &Notices::shown);
        QMetaObject::invokeMethod(state, "newDm", Q_ARG(QString, QStringLiteral("mario")));
        QTRY_COMPARE(lastNotice(notices), text);

        expectPlainAndQuiet(qmlEngine(harness.screen()), harness.window());
    }

    // The desktop workspace: the thread column, the pane's title, rows and snackbar, and the
    // workspace's own snackbar.
    void desktopWorkspace_data() { hostileRows(); }
    void desktopWorkspace()
    {
        QFETCH(QString, text);
        m_hostile = text;
        QmlScene scene("DmDesktop {}", QSize(1100, 700));
        QVERIFY(scene.ready());
        QTRY_COMPARE(visibleTexts(scene.root(), QStringLiteral("threadLabel")).size(), 2);

        QStringList labels = {text, QStringLiteral("@") + text};
        labels.sort();
        QCOMPARE(visibleTexts(scene.root(), QStringLiteral("threadLabel")), labels);
        QCOMPARE(visibleTexts(scene.root(), QStringLiteral("threadPreview")), QStringList({text, text}));

        QObject *state = childOfClass(scene.root(), "DmDesktopState");
        QVERIFY(state);
        // Thread 5 is the group, which is why the pane's title below is the bare text without an
        // "@". The argument is wrapped in a QVariant because invokeMethod() matches a method by
        // its exact parameter types.
        QMetaObject::invokeMethod(state, "select", Q_ARG(QVariant, QVariant(qint64(5))));
        QTRY_VERIFY(scene.findVisible(QStringLiteral("chatPane")));
        QQuickItem *pane = scene.findVisible(QStringLiteral("chatPane"));
        QTRY_VERIFY(findUnder(pane, QStringLiteral("messageBody")));

        QCOMPARE(textOf(findUnder(pane, QStringLiteral("paneTitle"))), text);
        QCOMPARE(textOf(findUnder(pane, QStringLiteral("messageBody"))), text);
        QCOMPARE(textOf(findUnder(pane, QStringLiteral("authorLabel"))), QStringLiteral("@") + text);

        QObject *feed = pane->property("feed").value<QObject *>();
        QVERIFY(feed);
        QSignalSpy notices(Notices::instance(), &Notices::shown);
        feed->setProperty("draft", QStringLiteral("ciao"));
        QMetaObject::invokeMethod(feed, "send");
        QTRY_COMPARE(lastNotice(notices), text);

        // The next refusal carries the very same text, so without clearing, the wait below would
        // be satisfied at once by the notice from the send.
        notices.clear();
        QMetaObject::invokeMethod(state, "newDm", Q_ARG(QString, QStringLiteral("mario")));
        QTRY_COMPARE(lastNotice(notices), text);

        expectPlainAndQuiet(&scene.engine(), &scene.window());
    }

    // The phone's server screens: the server list, a server's channels, categories and
    // members, the member sheet with its roles, and a refused new channel.
    void serverScreens_data() { hostileRows(); }
    void serverScreens()
    {
        QFETCH(QString, text);
        m_hostile = text;
        {
            // The braces end this screen's life before the next one is built, so the two checks do
            // not mix.
            ScreenHarness harness(QStringLiteral("ServersScreen"));
            QTRY_COMPARE(visibleTexts(harness.screen(), QStringLiteral("tileTitle")), QStringList({text}));
            expectPlainAndQuiet(qmlEngine(harness.screen()), harness.window());
            if (QTest::currentTestFailed())
                return;
        }
        m_server.clearRequests();

        QmlScene scene("ServerScreen { serverId: 7; name: \"\" }", QSize(420, 760));
        QVERIFY(scene.ready());
        // The searches for the sheet and its menu start at the window's content item, which also
        // covers items placed outside the screen's own root.
        QQuickItem *content = scene.window().contentItem();
        QTRY_COMPARE(visibleTexts(scene.findVisible(QStringLiteral("channelsPage")), QStringLiteral("tileTitle")),
                     QStringList({text, text}));
        // The screen was given an empty name, so the hostile title can only have come from the
        // service's answer.
        QCOMPARE(textOf(scene.findVisible(QStringLiteral("appBarTitle"))), text);
        QCOMPARE(visibleTexts(scene.findVisible(QStringLiteral("channelsPage")), QStringLiteral("tileSubtitle")),
                 QStringList({text, text}));
        QVERIFY(scene.findVisible(QStringLiteral("channelHeading")));

        QObject *state = childOfClass(scene.root(), "ServerScreenState");
        QVERIFY(state);
        QSignalSpy notices(Notices::instance(), &Notices::shown);
        QMetaObject::invokeMethod(state, "createChannel", Q_ARG(QString, QStringLiteral("nuovo")));
        QTRY_COMPARE(lastNotice(notices), text);

        // The 0 is the member's place in the list, not an id: the one member in the answer has id
        // 2.
        QMetaObject::invokeMethod(state, "openMemberSheet", Q_ARG(int, 0));
        QTRY_VERIFY(findUnder(content, QStringLiteral("memberSheetTitle")));
        QCOMPARE(textOf(findUnder(content, QStringLiteral("memberSheetTitle"))), QStringLiteral("@") + text);
        QQuickItem *dropDown = findUnder(content, QStringLiteral("roleDropDown"));
        QVERIFY(dropDown);
        // The click point is worked out from the item's size, so it has to be laid out first; with
        // no width yet, the click would land on its edge.
        QTRY_VERIFY(dropDown->isVisible() && dropDown->width() > 0);
        // Clicks the middle: for an item 200 by 40 that is (100, 20) in its own coordinates,
        // mapped to the window's, which mouseClick() expects.
        QTest::mouseClick(&scene.window(), Qt::LeftButton, {},
                          dropDown->mapToScene(QPointF(dropDown->width() / 2, dropDown->height() / 2)).toPoint());
        QTRY_VERIFY(findUnder(content, QStringLiteral("dropDownItem0")));
        QList<QQuickItem *> texts;
        collectTextItems(findUnder(content, QStringLiteral("dropDownItem0")), texts);
        // The entry may hold its label in a nested item, so it is enough that one text under it
        // equals the role's name.
        QVERIFY(std::any_of(texts.cbegin(), texts.cend(), [&](QQuickItem *item) { return textOf(item) == text; }));

        expectPlainAndQuiet(&scene.engine(), &scene.window());
    }

    // The desktop's server workspace: the server chip, channel column, pane and member column.
    void serverDesktop_data() { hostileRows(); }
    void serverDesktop()
    {
        QFETCH(QString, text);
        m_hostile = text;
        QmlScene scene("ServerDesktop {}", QSize(1100, 700));
        QVERIFY(scene.ready());
        // Nothing is selected by the test: the workspace has to open a server and a channel by
        // itself before there is a pane.
        QTRY_VERIFY(scene.findVisible(QStringLiteral("chatPane")));
        QQuickItem *pane = scene.findVisible(QStringLiteral("chatPane"));
        QTRY_VERIFY(findUnder(pane, QStringLiteral("messageBody")));

        QCOMPARE(textOf(scene.findVisible(QStringLiteral("serverChip"))), text);
        QCOMPARE(visibleTexts(scene.root(), QStringLiteral("channelName")), QStringList({text, text}));
        QCOMPARE(textOf(findUnder(pane, QStringLiteral("paneTitle"))), QStringLiteral("#") + text);
        QCOMPARE(textOf(findUnder(pane, QStringLiteral("paneTopic"))), text);
        QCOMPARE(textOf(findUnder(pane, QStringLiteral("messageBody"))), text);
        QCOMPARE(visibleTexts(scene.root(), QStringLiteral("memberName")), QStringList({QStringLiteral("@") + text}));

        expectPlainAndQuiet(&scene.engine(), &scene.window());
    }

    // The window's snackbar, which shows every screen's refusals: the service's text as it is.
    void snackbarHost_data() { hostileRows(); }
    void snackbarHost()
    {
        QFETCH(QString, text);
        m_hostile = text;
        QmlScene scene("Item { anchors.fill: parent; SnackbarHost {} }", QSize(420, 760));
        QVERIFY(scene.ready());
        // Posted directly, with no request behind it, and only once the scene that shows it is
        // ready.
        Notices::instance()->show(text);
        QTRY_VERIFY(scene.findVisible(QStringLiteral("snackbarText")));
        QCOMPARE(textOf(scene.findVisible(QStringLiteral("snackbarText"))), text);

        expectPlainAndQuiet(&scene.engine(), &scene.window());
    }

    // "Amici": friends, requests both ways and blocks, and the reason for a refused request.
    void friendsScreen_data() { hostileRows(); }
    void friendsScreen()
    {
        QFETCH(QString, text);
        m_hostile = text;
        ScreenHarness harness(QStringLiteral("FriendsScreen"));
        QObject *state = childOfClass(harness.screen(), "FriendsScreenState");
        QVERIFY(state);
        const QString handle = QStringLiteral("@") + text;
        QTRY_COMPARE(visibleTexts(harness.findVisible(QStringLiteral("friendRow0")), QStringLiteral("tileTitle")),
                     QStringList({handle}));
        state->setProperty("tab", 2);
        QTRY_COMPARE(visibleTexts(harness.findVisible(QStringLiteral("incomingRow0")), QStringLiteral("tileTitle")),
                     QStringList({handle}));
        // No wait is needed here: incoming and outgoing requests come in one answer, and the
        // incoming row is already shown.
        QCOMPARE(visibleTexts(harness.findVisible(QStringLiteral("outgoingRow0")), QStringLiteral("tileTitle")),
                 QStringList({handle}));
        state->setProperty("tab", 3);
        QTRY_COMPARE(visibleTexts(harness.findVisible(QStringLiteral("blockedRow0")), QStringLiteral("tileTitle")),
                     QStringList({handle}));

        QSignalSpy notices(Notices::instance(), &Notices::shown);
        QMetaObject::invokeMethod(state, "sendRequest", Q_ARG(QString, QStringLiteral("mario")));
        QTRY_COMPARE(lastNotice(notices), text);

        expectPlainAndQuiet(qmlEngine(harness.screen()), harness.window());
    }

    // "Profilo": the name, the address and the role as the service gives them.
    void profile_data() { hostileRows(); }
    void profile()
    {
        QFETCH(QString, text);
        m_hostile = text;
        ScreenHarness harness(QStringLiteral("ProfileTab"));
        QTRY_VERIFY(harness.findVisible(QStringLiteral("profileDetails")));
        // answer() puts "io" before the hostile text in the signed-in user's name, and the view
        // adds the "@".
        QCOMPARE(textOf(harness.find(QStringLiteral("profileName"))), QStringLiteral("@io") + text);
        // The address and the role both hold the hostile text, joined by the view's own separator.
        QCOMPARE(textOf(harness.find(QStringLiteral("profileLine"))), text + QStringLiteral(" · ") + text);

        expectPlainAndQuiet(qmlEngine(harness.screen()), harness.window());
    }

    // The service's own reasons, wherever a view shows why something failed.
    void serviceErrorMessages_data() { hostileRows(); }
    void serviceErrorMessages()
    {
        QFETCH(QString, text);
        m_hostile = text;
        // Must be on before the first view is made, since the views load as soon as they are
        // created.
        m_failing = true;

        {
            QmlScene scene("ChatScreen { threadId: 5; title: \"Chat\" }", QSize(420, 760));
            QVERIFY(scene.ready());
            QTRY_COMPARE(textOf(scene.findVisible(QStringLiteral("errorText"))), text);
            expectPlainAndQuiet(&scene.engine(), &scene.window());
            if (QTest::currentTestFailed())
                return;
        }
        // Each screen with the object name of the item in which it shows why loading, or signing
        // in, failed.
        const struct
        {
            const char *screen;
            const char *shownIn;
        } screens[] = {{"ThreadsScreen", "errorText"}, {"FriendsScreen", "errorText"}, {"ProfileTab", "profileStatus"},
                       {"LoginScreen", "errorBox"}};
        for (const auto &[screen, shownIn] : screens) {
            ScreenHarness harness(QString::fromLatin1(screen));
            // The other screens ask the service on their own; this one sends nothing until its
            // button is pressed.
            if (QLatin1String(screen) == QLatin1String("LoginScreen"))
                harness.click(harness.findVisible(QStringLiteral("loginButton")));
            QTRY_COMPARE(textOf(harness.findVisible(QString::fromLatin1(shownIn))), text);
            expectPlainAndQuiet(qmlEngine(harness.screen()), harness.window());
            // Stops at the first screen that fails, so that the message in the log belongs to it
            // and is not followed by those of later screens.
            if (QTest::currentTestFailed())
                return;
        }
    }
};

// The views need a window and mouse events, hence a GUI application and not just an event loop.
QTEST_MAIN(TestPlainText)
#include "test_plain_text.moc"
