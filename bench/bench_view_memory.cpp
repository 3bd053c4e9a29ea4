// The extract window's view on one long passage: how much memory it holds per character
// of its document, against the document string itself (two bytes a character) measured
// in the same run. Run: bench_view_memory [MEGACHARACTERS [lines]] (default 10): a card's
// text, one paragraph, as the extract shows it; with "lines", a full-text file of short
// paragraphs.
#include "richtext/Markup.h"
#include "richtext/VoroZuve.h"
#include "richtext/tests/Fixtures.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <cstdio>

#include <malloc.h>
#include <unistd.h>

using namespace mavrelon::richtext;

namespace {

// Resident memory in bytes, after giving freed memory back.
double Resident()
{
    malloc_trim(0);
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * double(sysconf(_SC_PAGESIZE)) : 0;
}

// A passage of ordinary words with a pointed word and a marked name now and then, in
// lines of about 80 characters (a full text: a blank and a line, again and again).
QString Passage(qsizetype characters, bool lines)
{
    const QString words[] = {QStringLiteral(u"ויהי"), QStringLiteral(u"בימי"), QStringLiteral(u"שפוט"),
                             QStringLiteral(u"השפטים"), QStringLiteral(u"רעב"), QStringLiteral(u"בארץ")};
    QString text;
    text.reserve(characters + 100);
    int n = 0;
    while (text.size() < characters) {
        text += u' ';
        if (++n % 97 == 0)
            text += fixtures::C(u"C1") + fixtures::C(u"N1") + QStringLiteral(u"אברהם") + fixtures::C(u"N0")
                + fixtures::C(u"C0");
        else
            text += words[n % 6];
        if (lines && n % 14 == 0)
            text += u" #";
    }
    return text;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const double megas = argc > 1 ? QByteArray(argv[1]).toDouble() : 10;
    const bool lines = argc > 2 && QByteArray(argv[2]) == "lines";
    QTemporaryDir settings;

    VoroZuve view;
    view.setSettingsRoot(settings.filePath(QStringLiteral("settings.ini")));
    view.resize(760, 620);
    view.grab();
    QString document = fixtures::ExtractDocument(QStringLiteral(u"ספר"), QStringLiteral(u"דף א"),
                                                 Passage(qsizetype(megas * 1e6), lines));
    const double chars = double(document.size());

    const double before = Resident();
    QString copy = document;
    copy.detach();
    const double floor = Resident() - before;
    copy.clear();
    copy.squeeze();

    // The view keeps its own copy of the document (Caption()); the caller's goes away, as
    // the window's builder does with its string.
    const double start = Resident();
    view.setCaption(document);
    document.clear();
    document.squeeze();
    view.grab();
    const double opened = Resident() - start;
    // Scrolled to the end, as a reader who goes through the whole text.
    view.ScrollToSource(0);
    for (int i = 0; i < 3; ++i) {
        QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
        QCoreApplication::sendEvent(&view, &end);
        view.grab();
    }
    const double scrolled = Resident() - start;
    std::printf("document: %.0f characters, %s\n", chars, lines ? "short paragraphs" : "one paragraph");
    std::printf("floor (the document string): %.2f bytes per character\n", floor / chars);
    std::printf("view, opened: %.2f bytes per character (%.2f x floor)\n", opened / chars, opened / floor);
    std::printf("view, scrolled to the end: %.2f bytes per character (%.2f x floor)\n", scrolled / chars,
                scrolled / floor);
    return 0;
}
