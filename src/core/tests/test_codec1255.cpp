#include "core/Codec1255.h"
#include "core/LegacyLayout.h"

#include <QTest>

using namespace mavrelon::core;
using namespace Qt::StringLiterals;

class TestCodec1255 final : public QObject
{
    Q_OBJECT
private slots:
    void roundTripsEveryAssignedByte()
    {
        for (int b = 1; b < 256; ++b) {
            const QChar c = cp1255::CharOf(b);
            if (c.unicode() == 0xFFFD)
                continue;
            QCOMPARE(cp1255::CodeOf(c), b);
        }
    }

    void codes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("code");
        QTest::newRow("alef") << u"\u05D0"_s << 224;
        QTest::newRow("tav") << u"\u05EA"_s << 250;
        QTest::newRow("sheva") << u"\u05B0"_s << 192;
        QTest::newRow("holam haser for vav (missing from ICU)") << u"\u05BA"_s << 202;
        QTest::newRow("sof pasuq") << u"\u05C3"_s << 211;
        QTest::newRow("new sheqel sign") << u"\u20AA"_s << 0xA4;
        QTest::newRow("legacy patah") << u"\uF0B7"_s << 183;
        QTest::newRow("no form: cyrillic") << u"\u0416"_s << -1;
    }
    void codes()
    {
        QFETCH(QString, text);
        QFETCH(int, code);
        QCOMPARE(cp1255::CodeOf(text.at(0)), code);
    }

    void encodeCountsReplacements()
    {
        qsizetype replaced = -1;
        const QByteArray bytes = cp1255::Encode(u"\u05E9\u05DC\u05D5\u05DD \u0416\u263A!"_s, &replaced);
        QCOMPARE(replaced, qsizetype(2));
        QCOMPARE(bytes, QByteArray("\xF9\xEC\xE5\xED ?""?!"));
        QCOMPARE(cp1255::Decode(QByteArray("\xF9\xEC\xE5\xED")), u"\u05E9\u05DC\u05D5\u05DD"_s);
    }

    void legacyLayoutDecodes_data()
    {
        QTest::addColumn<QString>("legacy");
        QTest::addColumn<QString>("unicode");
        QTest::newRow("patah") << u"\uF0B7"_s << u"\u05B7"_s;
        QTest::newRow("alef with dagesh") << u"\uF0C0"_s << u"\u05D0\u05BC"_s;
        QTest::newRow("shin with shin dot") << u"\uF0FC"_s << u"\u05E9\u05C1"_s;
        QTest::newRow("shin with sin dot") << u"\uF0FB"_s << u"\u05E9\u05C2"_s;
        QTest::newRow("shin, dagesh, shin dot") << u"\uF0DC"_s << u"\u05E9\u05BC\u05C1"_s;
        QTest::newRow("low letter bet") << u"\uF081"_s << u"\u05D1"_s;
        QTest::newRow("gimel with dagesh, then tsere: tsere first") << u"\uF0C2\uF0B5"_s << u"\u05D2\u05B5\u05BC"_s;
        QTest::newRow("plain text passes") << u"\u05D0b c"_s << u"\u05D0b c"_s;
    }
    void legacyLayoutDecodes()
    {
        QFETCH(QString, legacy);
        QFETCH(QString, unicode);
        QCOMPARE(LegacyToUnicode(legacy), unicode);
    }
};

QTEST_APPLESS_MAIN(TestCodec1255)
#include "test_codec1255.moc"
