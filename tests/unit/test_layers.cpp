// The client's folders are layers: each may use only the folders below it, so that a piece low
// down (the message feed, the API client) never depends on a screen or on how the app is put
// together. This test reads the sources themselves: every #include between folders of src/ and
// every QML type a view names from another folder must be an edge of the table below, which the
// README's layout section states in words.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Who may use whom, bottom up. A folder may always use itself. screens/<area> stands for each
// area's folder: areas do not use one another, except the home screen, which holds the other
// areas' screens as its sections and, from 900 px, the desktop workspaces.
const QHash<QString, QStringList> &allowedUses()
{
    static const QHash<QString, QStringList> table = [] {
        const QStringList foundation{QStringLiteral("foundation")};
        const QStringList look = foundation + QStringList{QStringLiteral("ui/theme/color"), QStringLiteral("ui/theme")};
        const QStringList belowClient = foundation + QStringList{QStringLiteral("records"), QStringLiteral("session")};
        const QStringList belowDomain = belowClient + QStringList{QStringLiteral("client")};
        const QStringList belowChat = belowDomain + look
                                      + QStringList{QStringLiteral("ui/controls"), QStringLiteral("feed"), QStringLiteral("domain")};
        const QStringList belowViews = belowChat + QStringList{QStringLiteral("chat")};
        return QHash<QString, QStringList>{
            {QStringLiteral("foundation"), {}},
            {QStringLiteral("ui/theme/color"), {}},
            {QStringLiteral("ui/theme"), foundation + QStringList{QStringLiteral("ui/theme/color")}},
            {QStringLiteral("ui/controls"), look},
            {QStringLiteral("records"), foundation},
            {QStringLiteral("session"), foundation + QStringList{QStringLiteral("records")}},
            {QStringLiteral("client"), belowClient},
            {QStringLiteral("feed"), belowDomain},
            {QStringLiteral("domain"), belowDomain},
            {QStringLiteral("chat"), belowChat},
            {QStringLiteral("screens/<area>"), belowViews},
            {QStringLiteral("desktop"), belowViews},
            {QStringLiteral("screens/home"), belowViews + QStringList{QStringLiteral("screens/<area>"), QStringLiteral("desktop")}},
            {QStringLiteral("app"), belowViews + QStringList{QStringLiteral("screens/<area>"), QStringLiteral("desktop")}},
        };
    }();
    return table;
}

QString tableName(const QString &folder)
{
    if (folder.startsWith(QLatin1String("screens/")) && folder != QLatin1String("screens/home"))
        return QStringLiteral("screens/<area>");
    return folder;
}

// Empty when `from` may use `to`; otherwise what is wrong.
QString checkUse(const QString &from, const QString &to)
{
    if (from == to)
        return {};
    const auto rules = allowedUses().constFind(tableName(from));
    if (rules == allowedUses().constEnd())
        return QStringLiteral("%1 is in no layer: give it one in the table and the README").arg(from);
    if (tableName(from) == QLatin1String("screens/<area>") && to.startsWith(QLatin1String("screens/")))
        return QStringLiteral("%1 uses %2: one screen area never uses another").arg(from, to);
    if (!rules->contains(tableName(to)))
        return QStringLiteral("%1 may not use %2").arg(from, to);
    return {};
}

// A source's text without its comments and string literals, which may name anything.
QString codeOnly(QString text)
{
    static const QRegularExpression noise(QStringLiteral(R"(//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*")"),
                                          QRegularExpression::DotMatchesEverythingOption);
    return text.replace(noise, QStringLiteral(" "));
}

// The folders a C++ source includes: "area/file.h" names its folder; a bare "file.h" is a
// neighbour in the same folder.
QStringList includedFolders(const QString &text, const QString &folder, const QDir &src, QStringList &problems)
{
    static const QRegularExpression include(QStringLiteral(R"(^\s*#\s*include\s*"([^"]+)\")"),
                                            QRegularExpression::MultilineOption);
    QStringList folders;
    for (auto match = include.globalMatch(text); match.hasNext();) {
        const QString path = match.next().captured(1);
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        if (slash < 0) {
            if (!QFile::exists(src.filePath(folder + QLatin1Char('/') + path)))
                problems.append(QStringLiteral("\"%1\" is no neighbour: include it by its path under src/").arg(path));
            continue;
        }
        folders.append(path.left(slash));
    }
    return folders;
}

// The QML types the client defines (views by their file's name, C++ types by their class), each
// with the folder it lives in.
QHash<QString, QString> typeFolders(const QDir &src)
{
    static const QRegularExpression qmlClass(
        QStringLiteral(R"(class\s+(\w+)\b[^;{]*\{(?:(?!\nclass\s).)*?\bQML_(?:ELEMENT|SINGLETON|NAMED_ELEMENT))"),
        QRegularExpression::DotMatchesEverythingOption);
    QHash<QString, QString> folders;
    for (QDirIterator it(src.path(), {QStringLiteral("*.qml"), QStringLiteral("*.h")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        const QFileInfo file(it.next());
        const QString folder = src.relativeFilePath(file.path());
        if (file.suffix() == QLatin1String("qml")) {
            folders.insert(file.completeBaseName(), folder);
            continue;
        }
        QFile header(file.filePath());
        if (!header.open(QIODevice::ReadOnly))
            continue;
        const QString text = codeOnly(QString::fromUtf8(header.readAll()));
        for (auto match = qmlClass.globalMatch(text); match.hasNext();)
            folders.insert(match.next().captured(1), folder);
    }
    return folders;
}

// The client's types a QML view names: as an object (`ChatPane {`), a property's type, or a
// singleton, enum or attached property (`Desk.muted`).
QSet<QString> namedTypes(const QString &text, const QHash<QString, QString> &known)
{
    static const QRegularExpression typeName(QStringLiteral(R"(\b([A-Z]\w*)\b)"));
    QSet<QString> named;
    for (auto match = typeName.globalMatch(codeOnly(text)); match.hasNext();) {
        const QString name = match.next().captured(1);
        if (known.contains(name))
            named.insert(name);
    }
    return named;
}

// Every forbidden use in the tree below src.
QStringList violations(const QDir &src)
{
    QStringList found;
    const QHash<QString, QString> types = typeFolders(src);
    for (QDirIterator it(src.path(), {QStringLiteral("*.h"), QStringLiteral("*.cpp"), QStringLiteral("*.qml")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        const QFileInfo file(it.next());
        const QString folder = src.relativeFilePath(file.path());
        if (folder == QLatin1String("."))
            continue; // the library's precompiled header sees everything, as the library does
        QFile source(file.filePath());
        if (!source.open(QIODevice::ReadOnly)) {
            found.append(QStringLiteral("%1: unreadable").arg(file.filePath()));
            continue;
        }
        const QString text = QString::fromUtf8(source.readAll());
        const QString where = src.relativeFilePath(file.filePath());
        QStringList problems;
        QStringList used;
        if (file.suffix() == QLatin1String("qml")) {
            for (const QString &type : namedTypes(text, types))
                used.append(types.value(type));
        } else {
            used = includedFolders(text, folder, src, problems);
        }
        for (const QString &to : std::as_const(used)) {
            const QString problem = checkUse(folder, to);
            if (!problem.isEmpty())
                problems.append(problem);
        }
        for (const QString &problem : std::as_const(problems))
            found.append(where + QStringLiteral(": ") + problem);
    }
    found.removeDuplicates();
    return found;
}

// A scratch copy of a few sources, for showing what the rule catches.
struct ScratchTree
{
    QTemporaryDir dir;
    void write(const QString &path, const QByteArray &text)
    {
        QDir(dir.path()).mkpath(QFileInfo(path).path());
        QFile file(dir.filePath(path));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
};

} // namespace

class TestLayers : public QObject
{
    Q_OBJECT

private slots:
    void clientFollowsItsLayers()
    {
        const QDir src(QStringLiteral(MURVO_SOURCE_DIR));
        QVERIFY(src.exists(QStringLiteral("feed/message_feed.cpp")));
        const QStringList found = violations(src);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }

    void edges_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("client uses records") << "client" << "records" << true;
        QTest::newRow("feed uses client") << "feed" << "client" << true;
        QTest::newRow("chat uses domain") << "chat" << "domain" << true;
        QTest::newRow("desktop uses chat") << "desktop" << "chat" << true;
        QTest::newRow("app uses a screen") << "app" << "screens/threads" << true;
        QTest::newRow("a screen uses itself") << "screens/servers" << "screens/servers" << true;
        QTest::newRow("client uses app") << "client" << "app" << false;
        QTest::newRow("feed uses app") << "feed" << "app" << false;
        QTest::newRow("records uses client") << "records" << "client" << false;
        QTest::newRow("domain uses feed") << "domain" << "feed" << false;
        QTest::newRow("chat uses desktop") << "chat" << "desktop" << false;
        QTest::newRow("desktop uses a screen") << "desktop" << "screens/threads" << false;
        QTest::newRow("one screen uses another") << "screens/servers" << "screens/threads" << false;
        QTest::newRow("a screen uses home") << "screens/servers" << "screens/home" << false;
        QTest::newRow("home holds a screen") << "screens/home" << "screens/threads" << true;
        QTest::newRow("home holds a workspace") << "screens/home" << "desktop" << true;
        QTest::newRow("a workspace uses home") << "desktop" << "screens/home" << false;
        QTest::newRow("foundation uses records") << "foundation" << "records" << false;
        QTest::newRow("a folder of no layer") << "extras" << "records" << false;
    }

    void edges()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, allowed);
        QCOMPARE(checkUse(from, to).isEmpty(), allowed);
    }

    // The reading itself: an include by path, a bare include that is no neighbour, a view that
    // names a higher folder's type (even only as a singleton), and what is not a use at all
    // (comments, strings).
    void readsIncludesAndViews()
    {
        ScratchTree tree;
        tree.write(QStringLiteral("client/ok.cpp"), "#include \"records/records.h\"\n#include \"ok.h\"\n");
        tree.write(QStringLiteral("client/ok.h"), "// uses app/ only in words: #include \"app/main.h\"\n");
        tree.write(QStringLiteral("feed/bad.cpp"), "#include \"app/notifier.h\"\n#include \"missing.h\"\n");
        tree.write(QStringLiteral("desktop/Pane.qml"), "Item {}\n");
        tree.write(QStringLiteral("desktop/desk.h"), "class Desk : public QObject\n{\n    Q_OBJECT\n    QML_SINGLETON\n};\n");
        tree.write(QStringLiteral("chat/Row.qml"), "Item { color: Desk.muted }\n");
        tree.write(QStringLiteral("chat/Quiet.qml"), "// a Pane { } in a comment\nItem { property string t: \"Pane {\" }\n");
        tree.write(QStringLiteral("screens/threads/List.qml"), "Pane {}\n");
        QStringList found = violations(QDir(tree.dir.path()));
        found.sort();
        QCOMPARE(found, (QStringList{
                            QStringLiteral("chat/Row.qml: chat may not use desktop"),
                            QStringLiteral("feed/bad.cpp: \"missing.h\" is no neighbour: include it by its path under src/"),
                            QStringLiteral("feed/bad.cpp: feed may not use app"),
                            QStringLiteral("screens/threads/List.qml: screens/threads may not use desktop"),
                        }));
    }
};

QTEST_GUILESS_MAIN(TestLayers)
#include "test_layers.moc"
