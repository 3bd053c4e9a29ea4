#include "richtext/TextMeasure.h"

#include <QTest>

#include <thread>

using namespace Qt::StringLiterals;
using namespace mavrelon::richtext;

namespace {

// A width only this text and style have, as shaping gives each thread the same one.
double WidthOf(QStringView text, int style)
{
    double w = style * 1000.0 + text.size();
    for (const QChar c : text)
        w += c.unicode() / 65536.0;
    return w;
}

// Hebrew words with and without points, Latin, digits, and words that differ only at
// their end or in length.
QStringList Words(const QString &tag, int count)
{
    const QStringList stems = {u"אברהם"_s, u"שָׂרָה"_s, u"Wave,"_s, u"1834"_s, u"(ורמייזא)"_s, u"וְיִצְחָק"_s, u"To."_s};
    QStringList words;
    for (int i = 0; i < count; ++i) {
        const QString word = stems.at(i % stems.size()) + tag + QString::number(i / stems.size());
        words.append(word);
        words.append(word + u' ');
    }
    return words;
}

// Finds each word in every style and inserts what it misses, measuring slices of a
// buffer that it then overwrites, as the layout does; returns how many widths were
// wrong.
int MeasureAll(SharedWidths &shared, const QStringList &words, int rounds)
{
    int wrong = 0;
    for (int round = 0; round < rounds; ++round) {
        for (qsizetype i = 0; i < words.size(); ++i) {
            const QString &word = words.at(round % 2 ? words.size() - 1 - i : i);
            QString buffer = u"<<"_s + word + u">>"_s;
            const QString slice = QString::fromRawData(buffer.constData() + 2, word.size());
            for (int style = 0; style < StyleCount; ++style) {
                double w = -1;
                if (shared.Find(slice, style, &w))
                    wrong += w == WidthOf(word, style) ? 0 : 1;
                else
                    shared.Insert(slice, style, WidthOf(word, style));
            }
            buffer.fill(u'x');
        }
    }
    return wrong;
}

} // namespace

class TestWidths final : public QObject
{
    Q_OBJECT

private slots:
    void threadsShareWidths();
    void longTexts_data();
    void longTexts();
    void fullTable_data();
    void fullTable();
    void fillingOnSeveralThreads();
};

// Eight threads meet the same words and words of their own at once: every width found is
// the one inserted for that text and style, and afterwards every one is found.
void TestWidths::threadsShareWidths()
{
    SharedWidths shared;
    const QStringList common = Words(u"-"_s, 400);
    constexpr int Threads = 8;
    std::vector<QStringList> words(Threads);
    std::vector<int> wrong(Threads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        words[t] = common + Words(QString::number(t), 300);
        threads.emplace_back([&, t] { wrong[t] = MeasureAll(shared, words[t], 3); });
    }
    for (std::thread &thread : threads)
        thread.join();
    for (int t = 0; t < Threads; ++t) {
        QCOMPARE(wrong[t], 0);
        for (const QString &word : words[t]) {
            for (int style = 0; style < StyleCount; ++style) {
                double w = -1;
                QVERIFY2(shared.Find(word, style, &w), qPrintable(word));
                QCOMPARE(w, WidthOf(word, style));
            }
        }
    }
    double w = -1;
    QVERIFY(!shared.Find(u"אברהם-"_s, 0, &w));
    QVERIFY(!shared.Find(u"אברהם-0"_s, StyleCount, &w));
    QCOMPARE(w, -1.0);
}

// Texts up to the limit are kept, with the first width given; longer ones are neither
// kept nor found through the kept text they start with.
void TestWidths::longTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("kept");
    QTest::newRow("empty") << QString() << true;
    QTest::newRow("one blank") << u" "_s << true;
    QTest::newRow("at the limit") << QString(SharedWidths::MaxText, u'ש') << true;
    QTest::newRow("one over the limit") << QString(SharedWidths::MaxText + 1, u'ש') << false;
    QTest::newRow("a whole line") << u"בקהילה ורמייזא "_s.repeated(20) << false;
}

void TestWidths::longTexts()
{
    QFETCH(QString, text);
    QFETCH(bool, kept);
    SharedWidths shared;
    shared.Insert(text.left(SharedWidths::MaxText), 1, 5);
    shared.Insert(text, 1, 7);
    double w = -1;
    QCOMPARE(shared.Find(text, 1, &w), kept);
    QCOMPARE(w, kept ? 5.0 : -1.0);
    QVERIFY(!shared.Find(text, 0, &w));
}

// A full table keeps what it holds, with the first width given, and takes nothing more;
// the longest texts fill a table of the largest size without running out of room.
void TestWidths::fullTable_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("units");
    QTest::newRow("small, short words") << 100 << 3;
    QTest::newRow("small, longest texts") << 100 << int(SharedWidths::MaxText);
    QTest::newRow("largest, longest texts") << int(SharedWidths::DefaultEntries) << int(SharedWidths::MaxText);
}

void TestWidths::fullTable()
{
    QFETCH(int, size);
    QFETCH(int, units);
    SharedWidths shared(size);
    auto text = [units](int i) { return QString::number(i).rightJustified(units, u'א'); };
    for (int i = 0; i < size + 50; ++i)
        shared.Insert(text(i), i % StyleCount, i);
    for (int i = 0; i < size; ++i)
        shared.Insert(text(i), i % StyleCount, -i - 1);
    for (int i = 0; i < size + 50; ++i) {
        double w = -1;
        const bool found = shared.Find(text(i), i % StyleCount, &w);
        if (found != (i < size) || (found && w != i))
            QFAIL(qPrintable(u"entry %1: found %2, width %3"_s.arg(i).arg(found).arg(w)));
    }
}

// Threads filling a small table at once keep no more than it holds, and what they keep is
// right; a full table is full.
void TestWidths::fillingOnSeveralThreads()
{
    constexpr int Size = 500;
    SharedWidths shared(Size);
    std::vector<QStringList> words;
    std::vector<int> wrong(6, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        words.push_back(Words(u"-"_s, 40) + Words(QString::number(t), 100));
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&, t] { wrong[t] = MeasureAll(shared, words[t], 2); });
    for (std::thread &thread : threads)
        thread.join();
    // A thread that loses a race gives its place back, maybe after another was refused
    // one: measuring again here fills the table.
    int found = 0;
    QSet<QString> seen;
    for (int t = 0; t < 6; ++t) {
        QCOMPARE(wrong[t], 0);
        QCOMPARE(MeasureAll(shared, words[t], 1), 0);
        for (const QString &word : words[t]) {
            for (int style = 0; style < StyleCount; ++style) {
                double w = -1;
                if (shared.Find(word, style, &w) && !seen.contains(word + QString::number(style))) {
                    seen.insert(word + QString::number(style));
                    QCOMPARE(w, WidthOf(word, style));
                    ++found;
                }
            }
        }
    }
    QCOMPARE(found, Size);
}

QTEST_GUILESS_MAIN(TestWidths)
#include "test_widths.moc"
