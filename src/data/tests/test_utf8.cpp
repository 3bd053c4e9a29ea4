/*
 * Compares DecodeUtf8 and AppendUtf8 with QString::fromUtf8 and QString::toUtf8, so the tables
 * list inputs alone and Qt's answer is worked out in the test. Decoding is tried both as a
 * returned string and into an existing one, on chosen cases and on random mixes from a fixed seed.
 * A separate test shows when the target's buffer is reused and when it must be left alone because
 * another string shares it.
 */
#include "data/Utf8.h"

#include <QRandomGenerator>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace mavrelon::data;

// The fast converters must give exactly what Qt's give, valid text or not.
class TestUtf8 final : public QObject
{
    Q_OBJECT

private slots:
    void decodesAsQt_data();
    void decodesAsQt();
    void decodesRandomBytesAsQt();
    void reusesTheBuffer();
    void encodesAsQt_data();
    void encodesAsQt();
};

void TestUtf8::decodesAsQt_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray hebrew = u"אברהם בן יצחק, שָׁלוֹם"_s.toUtf8();
    // fromUtf8 gives a null string for null bytes and an empty, non-null one for empty bytes.
    // Comparing with == treats the two alike, hence the separate isNull() checks.
    QTest::newRow("null") << QByteArray();
    QTest::newRow("empty") << QByteArray("");
    QTest::newRow("ascii") << QByteArray("plain text, longer than sixteen bytes: 0123456789");
    QTest::newRow("hebrew") << hebrew;
    // Places the first two-byte letter on bytes 15 and 16, counted from 0, across the edge of the
    // first sixteen; the next row starts it right after that edge.
    QTest::newRow("hebrew after 15 ascii") << (QByteArray(15, 'a') + hebrew);
    QTest::newRow("hebrew after 16 ascii") << (QByteArray(16, 'a') + hebrew + QByteArray(17, 'b'));
    QTest::newRow("three bytes") << QByteArray("\xE2\x80\x8F\xEF\xAC\xAA x \xE0\xA0\x80");
    QTest::newRow("four bytes") << QByteArray("a\xF0\x9F\x98\x80z\xF4\x8F\xBF\xBF");
    QTest::newRow("bom at start") << (QByteArray("\xEF\xBB\xBF") + hebrew);
    QTest::newRow("bom only") << QByteArray("\xEF\xBB\xBF");
    QTest::newRow("bom inside") << (hebrew + QByteArray("\xEF\xBB\xBF") + hebrew);
    QTest::newRow("stray continuation") << (hebrew + QByteArray("\x80") + hebrew);
    QTest::newRow("cut at end") << (hebrew + QByteArray("\xD7"));
    QTest::newRow("cut three") << QByteArray("ab\xE2\x80");
    QTest::newRow("overlong two") << QByteArray("\xC0\xAF xyz");
    QTest::newRow("overlong three") << QByteArray("\xE0\x80\xAF");
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80 after");
    QTest::newRow("past U+10FFFF") << QByteArray("\xF4\x90\x80\x80");
    QTest::newRow("F5") << QByteArray("\xF5\x80\x80\x80");
    // The length 3 is needed: without it the constructor would stop at the NUL and keep one byte.
    QTest::newRow("nul") << QByteArray("a\0b", 3);
}

void TestUtf8::decodesAsQt()
{
    QFETCH(QByteArray, bytes);
    const QString expected = QString::fromUtf8(bytes);
    const QString decoded = DecodeUtf8(bytes);
    QCOMPARE(decoded, expected);
    // A field's text may be asked whether it is null.
    QCOMPARE(decoded.isNull(), expected.isNull());
    QString reused = u"before"_s;
    DecodeUtf8(reused, bytes);
    QCOMPARE(reused, expected);
    QCOMPARE(reused.isNull(), expected.isNull());
}

// Passages of Hebrew, ASCII, points, longer sequences and broken ones, at every length
// around the sixteen bytes the vector step takes.
void TestUtf8::decodesRandomBytesAsQt()
{
    // Order matters: the first nine pieces are whole characters, and bounded(9) below draws from
    // those alone. The six after them are broken, though a neighbour can mend one: D7 followed by
    // 80 is valid.
    const QList<QByteArray> pieces = {
        "a", " ", "%", "\xD7\x90", "\xD7\xAA", "\xD6\xB8", "\xE2\x80\x8F", "\xF0\x9F\x98\x80", "\xEF\xBB\xBF",
        "\x80", "\xD7", "\xE2\x80", "\xC1\xBF", "\xED\xB0\x80", "\xFF",
    };
    QRandomGenerator rng(20261222);
    QString reused;
    for (int round = 0; round < 20000; ++round) {
        QByteArray bytes;
        const int count = int(rng.bounded(40));
        // Mostly valid text, so that the one broken piece falls anywhere in it.
        const bool broken = rng.bounded(4) == 0;
        for (int k = 0; k < count; ++k)
            bytes += pieces.at(int(rng.bounded(broken ? pieces.size() : 9)));
        const QString expected = QString::fromUtf8(bytes);
        QCOMPARE(DecodeUtf8(bytes), expected);
        DecodeUtf8(reused, bytes);
        QCOMPARE(reused, expected);
    }
}

void TestUtf8::reusesTheBuffer()
{
    QString out;
    DecodeUtf8(out, QByteArray(200, 'x'));
    // constData() does not detach, so taking the pointer changes nothing. The 200 characters leave
    // ample room for the four that follow, and an equal address afterwards shows that no new
    // buffer was allocated.
    const QChar *data = out.constData();
    DecodeUtf8(out, u"שלום"_s.toUtf8());
    QCOMPARE(out, u"שלום"_s);
    QCOMPARE(out.constData(), data);
    // A string shared with another is not written into.
    const QString kept = out;
    // kept shares the buffer of out through implicit sharing, so this call must give out storage
    // of its own.
    DecodeUtf8(out, QByteArray("abc"));
    QCOMPARE(kept, u"שלום"_s);
    QCOMPARE(out, u"abc"_s);
}

void TestUtf8::encodesAsQt_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("ascii") << u"abc %#"_s;
    QTest::newRow("hebrew") << u"אברהם שָׁלוֹם"_s;
    QTest::newRow("three bytes") << u"\u200F\uFB2A\uF0E0\uFFFF"_s;
    QTest::newRow("pair") << u"a\U0001F600b"_s;
    QTest::newRow("lone high") << (u"אב"_s + QChar(0xD800) + u"גד"_s);
    QTest::newRow("lone low") << (QChar(0xDC00) + u"x"_s);
    QTest::newRow("high at end") << (u"x"_s + QChar(0xD83D));
    QTest::newRow("nul") << QString(QChar(0));
    // Sixteen units at a time where all are ASCII: the blocks around and past what is not.
    const QString ascii = u"{\\rtf1\\u1488\\'e0 }0123456789"_s;
    // The string is 28 units long, so five copies make 140: eight blocks of sixteen and a tail of
    // 12.
    QTest::newRow("ascii, long") << ascii.repeated(5);
    QTest::newRow("a letter in the fifteenth place") << (ascii.left(14) + u"א"_s + ascii);
    QTest::newRow("a letter in the sixteenth place") << (ascii.left(15) + u"\u00E9"_s + ascii);
    QTest::newRow("DEL and U+0080 among ASCII") << (ascii + QChar(0x7F) + ascii + QChar(0x80) + ascii);
    // The two halves of the pair fall on units 15 and 16, counted from 0, so the block edge runs
    // between them.
    QTest::newRow("a pair after fifteen") << (ascii.left(15) + u"\U0001F600"_s + ascii);
    QTest::newRow("a lone surrogate after sixteen") << (ascii.left(16) + QChar(0xDC00) + ascii);
}

void TestUtf8::encodesAsQt()
{
    QFETCH(QString, text);
    // AppendUtf8 adds to what is there, so this text has to survive in front of the encoded one.
    QByteArray out("before ");
    AppendUtf8(out, text);
    QCOMPARE(out, QByteArray("before ") + text.toUtf8());
}

QTEST_APPLESS_MAIN(TestUtf8)
#include "test_utf8.moc"
