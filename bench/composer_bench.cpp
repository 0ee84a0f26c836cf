// Typing into a composer with spell checking: 2,000 characters of Italian (four words in a
// hundred misspelt, a new line now and then) typed key by key into the pane's composer with the
// checker on and off, and into the phone composer; for each key the time the window takes to
// handle it and the time until the frame that shows it. Then how long the marks take to catch
// up after the last key, how long a right click on a misspelt word takes to open its menu
// (the suggestions are worked out first), the dictionary's loading time and its memory. Prints
// figures; never passes or fails.

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QQuickTextDocument>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

#include "bench_support.h"
#include "chat/spell_checker.h"
#include "chat/spell_underlines.h"
#include "foundation/app_settings.h"
#include "qml_scene.h"

Q_IMPORT_QML_PLUGIN(MurvoPlugin)

namespace {

const QString prose = QStringLiteral(
    "Ciao Giulia, come stai? Ieri sera siamo andati a mangare la pizza in centro e poi abbiamo "
    "fatto una passegiata lungo il fiume. Domani piove, quindi prendo l'ombrello e passo da te "
    "verso le 18:30, se per te va bene. Perché non inviti anche Marco? Potremmo guardare un flim "
    "insieme oppure giocare a carte fino a tardi.\n"
    "Ho letto il messaggio su #generale: la riunione è stata spostata a giovedì, dopo pranzo. "
    "Scrivimi su anna@esempio.it se ti serve il documento, oppure guarda https://murvo.app/aiuto "
    "per le istruzioni. Un abbracio e a presto!\n");

// The text to type: the prose repeated up to `count` characters.
QString textOf(int count)
{
    QString text;
    while (text.size() < count)
        text += prose;
    text.truncate(count);
    return text;
}

struct Run
{
    QList<double> handled;
    QList<double> shown;
    double settledMs = -1;
    int marks = 0;
};

bool marksSettled(QQuickItem *field)
{
    QTextDocument *document = field->property("textDocument").value<QQuickTextDocument *>()->textDocument();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block.userState() == 1)
            return false;
    }
    return true;
}

Run typeInto(QmlScene &scene, const QString &text)
{
    Run run;
    QQuickWindow &window = scene.window();
    QQuickItem *field = scene.find(QStringLiteral("composerField"));
    field->forceActiveFocus();
    QElapsedTimer clock;
    for (const QChar c : text) {
        clock.start();
        if (c == u'\n')
            QTest::keyClick(&window, Qt::Key_Return, Qt::ShiftModifier);
        else
            QTest::sendKeyEvent(QTest::Click, &window, Qt::Key_unknown, QString(c), Qt::NoModifier);
        run.handled.append(clock.nsecsElapsed() / 1e6);
        (void)nextFrame(window); // a frame that never comes counts its full wait of a second
        run.shown.append(clock.nsecsElapsed() / 1e6);
    }
    clock.start();
    // The last word is still being typed: the caret leaving it has it checked too.
    QTest::keyClick(&window, Qt::Key_Home, Qt::ControlModifier);
    (void)QTest::qWaitFor([&] { return marksSettled(field); }, 10000);
    (void)nextFrame(window);
    run.settledMs = clock.nsecsElapsed() / 1e6;
    run.marks = qobject_cast<SpellUnderlines *>(scene.find(QStringLiteral("spellUnderlines")))->count();
    return run;
}

void print(const char *name, const Run &run)
{
    std::printf("%s\n", name);
    printFigures("  key handled", run.handled);
    printFigures("  key until next frame", run.shown);
    std::printf("  marks settled after the last key: %.1f ms (%d waves drawn)\n", run.settledMs, run.marks);
}

QByteArray composer(const char *type)
{
    return QByteArray(type) + " { width: 760; feed: MessageFeed {} }";
}

} // namespace

int main(int argc, char **argv)
{
    useOffscreenSoftwareScene();
    QGuiApplication app(argc, argv);
    const int characters = countFromEnvironment("MURVO_BENCH_CHARACTERS", 2000);
    const QString text = textOf(characters);
    std::printf("typing %d characters\n", characters);

    // The dictionary: loaded on a worker thread when the first word is asked about.
    const long rssBefore = residentKb();
    QElapsedTimer loading;
    loading.start();
    SpellChecker *checker = SpellChecker::shared();
    checker->check({QStringLiteral("ciao")}); // the first word asked about loads it
    if (!QTest::qWaitFor([&] { return checker->state() != SpellChecker::State::Loading; }, 20000)
        || checker->state() != SpellChecker::State::Ready) {
        std::printf("no dictionary (built without the library, or hunspell-it missing)\n");
        return 1;
    }
    std::printf("dictionary loaded in %lld ms on the worker, +%ld kB resident\n", (long long)loading.elapsed(),
                residentKb() - rssBefore);

    {
        QmlScene scene(composer("PaneComposer"), QSize(760, 200));
        if (!scene.ready())
            return 1;
        print("pane composer, spell checking on", typeInto(scene, text));

        // A right click on misspelt words, each new to the checker: until the menu shows.
        QQuickItem *field = scene.find(QStringLiteral("composerField"));
        QList<double> menuMs;
        for (const QString &word : {QStringLiteral("mangare"), QStringLiteral("passegiata"), QStringLiteral("flim"),
                                    QStringLiteral("abbracio")}) {
            const int at = text.indexOf(word);
            if (at < 0)
                continue;
            field->setProperty("cursorPosition", at);
            QElapsedTimer clock;
            clock.start();
            QTest::keyClick(&scene.window(), Qt::Key_F10, Qt::ShiftModifier);
            const bool open = QTest::qWaitFor([&] { return QmlScene::find(scene.window().contentItem(), QStringLiteral("spellIgnore"), true) != nullptr; }, 5000);
            (void)nextFrame(scene.window());
            if (!open)
                std::printf("  no menu for %s\n", qPrintable(word));
            menuMs.append(open ? clock.nsecsElapsed() / 1e6 : 5000);
            QTest::keyClick(&scene.window(), Qt::Key_Escape);
            (void)QTest::qWaitFor([&] { return QmlScene::find(scene.window().contentItem(), QStringLiteral("spellIgnore"), true) == nullptr; }, 2000);
        }
        printFigures("  right click to menu", menuMs);
    }
    {
        AppSettings::instance().spellCheck = false;
        QmlScene scene(composer("PaneComposer"), QSize(760, 200));
        if (!scene.ready())
            return 1;
        print("pane composer, spell checking off", typeInto(scene, text));
        AppSettings::instance().spellCheck = true;
    }
    {
        QmlScene scene(composer("PhoneComposer"), QSize(420, 200));
        if (!scene.ready())
            return 1;
        print("phone composer, spell checking on", typeInto(scene, text));
    }
    std::printf("rss at the end: %ld kB (peak %ld kB)\n", residentKb(), residentKb("VmHWM:"));
    std::printf("goals: p95 key until next frame < 16 ms with spell checking, as without\n");
    return 0;
}
