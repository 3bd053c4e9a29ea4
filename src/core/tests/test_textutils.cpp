#include "core/AppState.h"
#include "core/Codec1255.h"
#include "core/TextUtils.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <initializer_list>
#include <limits>

using namespace mavrelon::core;
using namespace Qt::StringLiterals;

namespace {

// Characters of Windows-1255 codes, so that a row says which bytes it means.
QString Codes(std::initializer_list<int> codes)
{
    QString s;
    for (int c : codes)
        s += cp1255::CharOf(c);
    return s;
}

// Legacy-layout characters (U+F000 + byte).
QString Legacy(std::initializer_list<int> codes)
{
    QString s;
    for (int c : codes)
        s += cp1255::LegacyChar(c);
    return s;
}

QString M(QStringView name)
{
    return CodeOpen + name.toString() + CodeClose;
}

// The marking's rules read one character at a time, with nothing skipped: what the
// marking's fast scan is compared with.
bool IsLetterMark(int code)
{
    // Maqaf, paseq and sof pasuq are not marks on a letter.
    return code >= 192 && code <= 210 && code != 206 && code != 208;
}

bool ChangesLetter(int code)
{
    return code == 204 || code == 209 || code == 210;
}

QString ReferenceMultimode(const QString &token)
{
    QString out;
    const auto add = [&out](QChar c) {
        const int code = cp1255::CodeOf(c);
        if (code >= 192 && code <= 203) {
            out += cp1255::LegacyChar(code - 16);
            return;
        }
        const int delta = code == 204 ? -32 : code == 209 ? 3 : code == 210 ? 2 : 0;
        if (delta == 0) {
            out += c;
            return;
        }
        const int last = out.isEmpty() ? -1 : cp1255::CodeOf(out.back());
        if (last >= 0 && last + delta >= 0 && last + delta <= 255)
            out.back() = cp1255::LegacyChar(last + delta);
    };
    qsizetype i = 0;
    while (i < token.size() && IsLetterMark(cp1255::CodeOf(token[i])))
        add(token[i++]);
    while (i < token.size()) {
        qsizetype end = i;
        while (end < token.size() && IsLetterMark(cp1255::CodeOf(token[end])))
            ++end;
        if (end == i) {
            add(token[i++]);
            continue;
        }
        for (qsizetype k = i; k < end; ++k) {
            if (ChangesLetter(cp1255::CodeOf(token[k])))
                add(token[k]);
        }
        for (qsizetype k = i; k < end; ++k) {
            if (!ChangesLetter(cp1255::CodeOf(token[k])))
                add(token[k]);
        }
        i = end;
    }
    return out;
}

QString ReferenceMarkNames(const QString &text, const QStringList &names, bool hebrewDisplay)
{
    QString result;
    for (qsizetype i = 0; i < text.size();) {
        qsizetype end = i + 1;
        while (end < text.size() && IsWordChar(text[end]) == IsWordChar(text[i]))
            ++end;
        const QString token = text.mid(i, end - i);
        i = end;
        const QString bare = StripPoints(token);
        const bool found = names.contains(bare);
        if (bare != token) {
            result += (found ? M(u"C1") + M(u"N5") : M(u"N5")) + ReferenceMultimode(token) + M(u"N0")
                + (found ? M(u"C0") : QString());
            continue;
        }
        const int first = cp1255::CodeOf(token.front());
        const bool latin = (first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z');
        const QString shown = !hebrewDisplay && latin ? ReverseText(token) : token;
        result += found ? M(u"C1") + M(u"N1") + shown + M(u"N0") + M(u"C0") : shown;
    }
    return result;
}

// Both ways of marking, and the one that stops at a reserved character, against the
// reference.
void CompareWithReference(const QString &text, const QStringList &names)
{
    const NameSet set(names);
    const bool reserved = std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.unicode() == 1 || c.unicode() == 2 || c == CodeOpen || c == CodeClose;
    });
    for (const bool hebrewDisplay : {true, false}) {
        const QString expected = ReferenceMarkNames(text, names, hebrewDisplay);
        QCOMPARE(MarkNames(text, set, hebrewDisplay), expected);
        QString byToken = u"x"_s;
        AppendMarkedNamesByToken(byToken, text, set, hebrewDisplay);
        QCOMPARE(byToken, u"x"_s + expected);
        QString tried = u"x"_s;
        QCOMPARE(TryAppendMarkedNames(tried, text, set, hebrewDisplay), !reserved);
        QCOMPARE(tried, reserved ? u"x"_s : u"x"_s + expected);
    }
}

} // namespace

class TestTextUtils final : public QObject
{
    Q_OBJECT
private slots:
    void parseLong_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint32>("value");
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("blanks only") << u"    "_s << 0;
        QTest::newRow("blanks around") << u"  42  "_s << 42;
        QTest::newRow("minus") << u"-42"_s << -42;
        QTest::newRow("blank after minus") << u"- 42"_s << 0;
        QTest::newRow("minus alone") << u"-"_s << 0;
        QTest::newRow("minus zero") << u"-0"_s << 0;
        QTest::newRow("largest") << u"2147483647"_s << 2147483647;
        QTest::newRow("one above largest") << u"2147483648"_s << 0;
        QTest::newRow("ten nines") << u"9999999999"_s << 0;
        QTest::newRow("most negative gives 0") << u"-2147483648"_s << 0;
        QTest::newRow("most negative + 1") << u"-2147483647"_s << -2147483647;
        QTest::newRow("eleven digits, small value") << u"00000000042"_s << 0;
        QTest::newRow("ten digits, leading zeros") << u"0000000042"_s << 42;
        QTest::newRow("digit then letter") << u"4a"_s << 0;
        QTest::newRow("leading plus") << u"+5"_s << 0;
        QTest::newRow("inner blank") << u"1 2"_s << 0;
        QTest::newRow("tab is not a blank") << u"\t5"_s << 0;
        QTest::newRow("decimal point") << u"12.5"_s << 0;
        QTest::newRow("arabic-indic digit") << u"\u0663"_s << 0;
        QTest::newRow("fullwidth digit") << u"\uFF15"_s << 0;
    }
    void parseLong()
    {
        QFETCH(QString, text);
        QFETCH(qint32, value);
        QCOMPARE(ParseLong(text), value);
    }

    void isPositive()
    {
        QVERIFY(IsPositive(1));
        QVERIFY(IsPositive(32767));
        QVERIFY(!IsPositive(0));
        QVERIFY(!IsPositive(-1));
        QVERIFY(!IsPositive(-32768));
    }

    void isWordChar_data()
    {
        QTest::addColumn<QString>("c");
        QTest::addColumn<bool>("word");
        QTest::newRow("alef") << Codes({224}) << true;
        QTest::newRow("tav") << Codes({250}) << true;
        QTest::newRow("final nun") << u"\u05DF"_s << true;
        QTest::newRow("sheva") << Codes({192}) << true;
        QTest::newRow("maqaf") << Codes({206}) << true;
        QTest::newRow("sof pasuq") << Codes({211}) << true;
        QTest::newRow("yiddish double vav (212)") << Codes({212}) << false;
        QTest::newRow("geresh (215)") << u"\u05F3"_s << false;
        QTest::newRow("A") << u"A"_s << true;
        QTest::newRow("z") << u"z"_s << true;
        QTest::newRow("0") << u"0"_s << true;
        QTest::newRow("9") << u"9"_s << true;
        QTest::newRow("apostrophe") << u"'"_s << true;
        QTest::newRow("double quote") << u"\""_s << true;
        QTest::newRow("blank") << u" "_s << false;
        QTest::newRow("comma") << u","_s << false;
        QTest::newRow("hyphen") << u"-"_s << false;
        QTest::newRow("markup open") << QString(CodeOpen) << false;
        QTest::newRow("e acute (no code)") << u"\u00E9"_s << false;
        QTest::newRow("cyrillic (no code)") << u"\u0416"_s << false;
        QTest::newRow("legacy alef code") << Legacy({224}) << true;
    }
    void isWordChar()
    {
        QFETCH(QString, c);
        QFETCH(bool, word);
        QCOMPARE(IsWordChar(c.at(0)), word);
    }

    void nextToken_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("start");
        QTest::addColumn<QString>("token");
        QTest::addColumn<qsizetype>("end");
        const QString david = u"  \u05D3\u05D5\u05D3 x"_s;
        QTest::newRow("leading blanks first") << david << qsizetype(0) << u"  "_s << qsizetype(2);
        QTest::newRow("then the word") << david << qsizetype(2) << u"\u05D3\u05D5\u05D3"_s << qsizetype(5);
        QTest::newRow("from inside a word") << david << qsizetype(3) << u"\u05D5\u05D3"_s << qsizetype(5);
        QTest::newRow("last token") << david << qsizetype(6) << u"x"_s << qsizetype(7);
        QTest::newRow("at the end") << david << qsizetype(7) << QString() << qsizetype(7);
        QTest::newRow("beyond the end") << david << qsizetype(20) << QString() << qsizetype(20);
        QTest::newRow("negative") << david << qsizetype(-1) << QString() << qsizetype(-1);
        QTest::newRow("empty text") << QString() << qsizetype(0) << QString() << qsizetype(0);
        QTest::newRow("apostrophe inside") << u"\u05E8' \u05D7\u05D9\u05D9\u05DD"_s << qsizetype(0)
                                           << u"\u05E8'"_s << qsizetype(2);
        QTest::newRow("double quote inside") << u"\u05E9\u05D5\"\u05EA."_s << qsizetype(0)
                                             << u"\u05E9\u05D5\"\u05EA"_s << qsizetype(4);
        QTest::newRow("points belong to the word") << u"\u05E9\u05B8\u05C1\u05DC, "_s << qsizetype(0)
                                                   << u"\u05E9\u05B8\u05C1\u05DC"_s << qsizetype(4);
        QTest::newRow("run of punctuation") << u"a, (b"_s << qsizetype(1) << u", ("_s << qsizetype(4);
    }
    void nextToken()
    {
        QFETCH(QString, text);
        QFETCH(qsizetype, start);
        QFETCH(QString, token);
        QFETCH(qsizetype, end);
        qsizetype position = start;
        QCOMPARE(NextToken(text, position), token);
        QCOMPARE(position, end);
    }

    void stripPoints_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("bare");
        QTest::newRow("pointed shalom") << u"\u05E9\u05C1\u05B8\u05DC\u05D5\u05B9\u05DD"_s
                                        << u"\u05E9\u05DC\u05D5\u05DD"_s;
        QTest::newRow("every mark 192..211") << Codes({224, 192, 203, 204, 205, 206, 207, 208, 209, 210, 211, 225})
                                             << Codes({224, 225});
        QTest::newRow("geresh stays") << u"\u05D2\u05F3"_s << u"\u05D2\u05F3"_s;
        QTest::newRow("latin unchanged") << u"abc, 12"_s << u"abc, 12"_s;
        QTest::newRow("empty") << QString() << QString();
    }
    void stripPoints()
    {
        QFETCH(QString, text);
        QFETCH(QString, bare);
        QCOMPARE(StripPoints(text), bare);
    }

    void toMultimodeCodes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");
        QTest::newRow("shin with shin dot") << Codes({249, 209}) << Legacy({252});
        QTest::newRow("shin with sin dot") << Codes({249, 210}) << Legacy({251});
        QTest::newRow("alef with dagesh") << Codes({224, 204}) << Legacy({192});
        QTest::newRow("patah") << Codes({199}) << Legacy({183});
        QTest::newRow("sheva and qubuts") << Codes({192, 203}) << Legacy({176, 187});
        QTest::newRow("letters pass unchanged") << Codes({225, 232}) << u"\u05D1\u05D8"_s;
        QTest::newRow("dagesh first is dropped") << Codes({204, 225}) << u"\u05D1"_s;
        QTest::newRow("shin dot first is dropped") << Codes({209}) << QString();
        QTest::newRow("sin dot first is dropped") << Codes({210, 249}) << u"\u05E9"_s;
        QTest::newRow("bet dagesh qamats") << Codes({225, 204, 200}) << Legacy({193, 184});
        QTest::newRow("dagesh after the vowel (Unicode order) still marks the letter")
            << Codes({225, 200, 204}) << Legacy({193, 184});
        QTest::newRow("shin, qamats, shin dot (Unicode order)") << Codes({249, 200, 209}) << Legacy({252, 184});
        QTest::newRow("shin, holam, dagesh, sin dot") << Codes({249, 201, 204, 210}) << Legacy({219, 185});
        QTest::newRow("dagesh on a legacy character works on its byte") << Legacy({184}) + Codes({204})
                                                                          << Legacy({152});
        QTest::newRow("meteg to rafe, sof pasuq unchanged")
            << Codes({205, 206, 207, 208, 211}) << u"\u05BD\u05BE\u05BF\u05C0\u05C3"_s;
        QTest::newRow("dagesh after latin letter") << u"a"_s + Codes({204}) << Legacy({65});
        QTest::newRow("dagesh after a blank") << u" "_s + Codes({204}) << Legacy({0});
        QTest::newRow("dagesh after a character without code")
            << u"\u0416"_s + Codes({204}) << u"\u0416"_s;
        QTest::newRow("dagesh after code 16 (below zero)") << QString(CodeOpen) + Codes({204}) << QString(CodeOpen);
        QTest::newRow("shin dot after tav") << Codes({250, 209}) << Legacy({253});
        QTest::newRow("shin dot past 255") << Legacy({254}) + Codes({209}) << Legacy({254});
        QTest::newRow("empty") << QString() << QString();
    }
    void toMultimodeCodes()
    {
        QFETCH(QString, text);
        QFETCH(QString, result);
        QCOMPARE(ToMultimodeCodes(text), result);
    }

    void markNames_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("hebrewDisplay");
        QTest::addColumn<QString>("result");

        const QString david = u"\u05D3\u05D5\u05D3"_s;
        const QString shalom = u"\u05E9\u05DC\u05D5\u05DD"_s;
        // shin, shin dot, qamats, lamed, vav, holam, final mem
        const QString shalomPointed = Codes({249, 209, 200, 236, 229, 201, 237});
        const QString shalomLegacy = Legacy({252, 184}) + u"\u05DC\u05D5"_s + Legacy({185}) + u"\u05DD"_s;

        QTest::newRow("chosen, unpointed") << david << QStringList{david} << true
                                           << M(u"C1") + M(u"N1") + david + M(u"N0") + M(u"C0");
        QTest::newRow("chosen, pointed") << shalomPointed << QStringList{shalom} << true
                                         << M(u"C1") + M(u"N5") + shalomLegacy + M(u"N0") + M(u"C0");
        QTest::newRow("pointed, not chosen") << shalomPointed << QStringList{david} << true
                                             << M(u"N5") + shalomLegacy + M(u"N0");
        QTest::newRow("pointed, no names") << shalomPointed << QStringList() << true
                                           << M(u"N5") + shalomLegacy + M(u"N0");
        QTest::newRow("second name of the list") << shalom << QStringList{david, shalom} << true
                                                 << M(u"C1") + M(u"N1") + shalom + M(u"N0") + M(u"C0");
        QTest::newRow("followed by a comma") << david + u", "_s + shalom << QStringList{david} << true
                                             << M(u"C1") + M(u"N1") + david + M(u"N0") + M(u"C0") + u", "_s + shalom;
        QTest::newRow("prefixed letter") << u"\u05D5"_s + david << QStringList{david} << true << u"\u05D5"_s + david;
        QTest::newRow("apostrophe attached") << david + u"'"_s << QStringList{david} << true << david + u"'"_s;
        QTest::newRow("quote attached in front") << u"\""_s + david << QStringList{david} << true
                                                 << u"\""_s + david;
        QTest::newRow("abbreviation as a name") << u"(\u05E9\u05D5\"\u05EA)"_s << QStringList{TextResponsa()} << true
                                                << u"("_s + M(u"C1") + M(u"N1") + TextResponsa() + M(u"N0")
                                                       + M(u"C0") + u")"_s;
        QTest::newRow("twice, blanks and tab kept") << u" "_s + david + u"\t"_s + david << QStringList{david} << true
                                                    << u" "_s + M(u"C1") + M(u"N1") + david + M(u"N0") + M(u"C0")
                                                           + u"\t"_s + M(u"C1") + M(u"N1") + david + M(u"N0")
                                                           + M(u"C0");
        QTest::newRow("case matters") << u"ABC"_s << QStringList{u"abc"_s} << true << u"ABC"_s;
        QTest::newRow("latin kept when display is logical") << u"abc "_s + david << QStringList() << true
                                                            << u"abc "_s + david;
        QTest::newRow("latin reversed when not") << u"abc "_s + david << QStringList() << false
                                                 << u"cba "_s + david;
        QTest::newRow("capital first letter reversed") << u"Abc"_s << QStringList() << false << u"cbA"_s;
        QTest::newRow("digit first not reversed") << u"1ab"_s << QStringList() << false << u"1ab"_s;
        QTest::newRow("chosen latin name, reversed inside the codes")
            << u"abc"_s << QStringList{u"abc"_s} << false << M(u"C1") + M(u"N1") + u"cba"_s + M(u"N0") + M(u"C0");
        QTest::newRow("empty") << QString() << QStringList{david} << true << QString();
        QStringList family;
        for (int i = 0; i < 10000; ++i)
            family.append(u"n"_s + QString::number(i));
        QTest::newRow("one of a family of 10,000, and one outside it")
            << u"n9999 n10000 n0"_s << family << true
            << M(u"C1") + M(u"N1") + u"n9999"_s + M(u"N0") + M(u"C0") + u" n10000 "_s + M(u"C1") + M(u"N1") + u"n0"_s
                   + M(u"N0") + M(u"C0");
    }
    void markNames()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        QFETCH(bool, hebrewDisplay);
        QFETCH(QString, result);
        QCOMPARE(MarkNames(text, names, hebrewDisplay), result);
    }

    // Appended after what is already there, and nothing at all when the text holds a
    // character of the results markup, wherever it stands.
    void tryAppendMarkedNames_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("appended");
        const QString david = u"\u05D3\u05D5\u05D3"_s;
        QTest::newRow("plain") << u"x "_s + david + u" y"_s << true;
        QTest::newRow("pointed") << u"\u05D3\u05B8\u05D5\u05B4\u05D3"_s << true;
        QTest::newRow("number open inside a name") << u"\u05D3\u0001\u05D5\u05D3"_s << false;
        QTest::newRow("number close first") << u"\u0002"_s + david << false;
        QTest::newRow("code open in pointed text") << u"\u05D3\u05B8\u0010C1"_s << false;
        QTest::newRow("code close last") << david + u"\u0011"_s << false;
        QTest::newRow("other controls and legacy characters") << u"a\tb\u0003\u0012\uF001\uF010"_s << true;
    }
    void tryAppendMarkedNames()
    {
        QFETCH(QString, text);
        QFETCH(bool, appended);
        const NameSet names({u"\u05D3\u05D5\u05D3"_s});
        QString out = u"before"_s;
        QCOMPARE(TryAppendMarkedNames(out, text, names, false), appended);
        QCOMPARE(out, appended ? u"before"_s + MarkNames(text, names, false) : u"before"_s);
    }

    void markNamesAgainstReference_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        const QString avraham = u"\u05D0\u05D1\u05E8\u05D4\u05DD"_s;
        const QString av = u"\u05D0\u05D1"_s;
        const QString yitzhak = u"\u05D9\u05E6\u05D7\u05E7"_s;
        const QString pointed = u"\u05D0\u05B7\u05D1\u05B0\u05E8\u05B8\u05D4\u05B8\u05DD"_s;
        const QString filler = u"\u05D5\u05D9\u05DC\u05DA \u05D0\u05DC \u05D4\u05DE\u05E7\u05D5\u05DD, "_s;
        QTest::newRow("first and last of a long passage")
            << avraham + u" "_s + filler.repeated(3) + avraham << QStringList{avraham};
        QTest::newRow("names that begin others") << av + u" "_s + avraham + u" \u05D0\u05D1\u05E8 "_s + avraham
                                                       + u"\u05D9 "_s + av
                                                << QStringList{av, avraham};
        QTest::newRow("final mem is another letter")
            << u"\u05D0\u05D1\u05E8\u05D4\u05DE "_s + avraham << QStringList{avraham};
        QTest::newRow("pointed name and pointed words") << filler + pointed + u" "_s + filler + pointed
                                                        << QStringList{avraham};
        QTest::newRow("maqaf joins two names into one pointed word")
            << avraham + u"\u05BE"_s + yitzhak + u" "_s + yitzhak << QStringList{avraham, yitzhak};
        QTest::newRow("reserved characters near a name")
            << filler + u"\u0001"_s + avraham + u"\u0002 "_s + filler + u"\u0010N5\u0011"_s + avraham
            << QStringList{avraham};
        QTest::newRow("controls up to 17 that are not reserved")
            << u"\t"_s + avraham + u"\n"_s + avraham + u"\r\u0003\u000F\u0012"_s + filler << QStringList{avraham};
        QTest::newRow("surrogate pairs around and inside")
            << u"\U0001F600"_s + avraham + u"\U0001F600 "_s + filler + u"\u05D0\U0001F600\u05D1"_s
            << QStringList{avraham, av};
        QTest::newRow("glued to a latin letter, digit, apostrophe or quote")
            << u"a"_s + avraham + u" 1"_s + avraham + u" '"_s + avraham + u" \""_s + avraham + u" "_s + avraham
                   + u"'"_s
            << QStringList{avraham};
        QTest::newRow("latin words reversed or kept")
            << u"Abc "_s + avraham + u" zeta, Q9 "_s + filler + u"xy"_s << QStringList{avraham};
        QTest::newRow("legacy characters: a letter, a point, a latin letter")
            << u"\uF0E0\u05D1 "_s + avraham + u"\uF0C8 \uF041bc "_s + filler
            << QStringList{u"\uF0E0\u05D1"_s, avraham};
        QTest::newRow("characters from U+0600 that are not word characters")
            << u"\u2013"_s + avraham + u"\u201D \u05F0"_s + avraham + u" \uFEFF"_s + filler << QStringList{avraham};
        QTest::newRow("five first letters: token by token")
            << filler.repeated(2) + avraham + u" "_s + yitzhak
            << QStringList{avraham, yitzhak, u"\u05D1"_s, u"\u05D2"_s, u"\u05D3\u05D3"_s};
        QTest::newRow("a name that starts with a blank") << filler + avraham + u" ,"_s + filler
                                                         << QStringList{u" "_s, avraham};
        QTest::newRow("an empty name") << filler + avraham << QStringList{QString(), avraham};
        QTest::newRow("no names") << pointed + u" "_s + filler + u"abc"_s << QStringList();
        QTest::newRow("a latin name") << u"David dAvid David"_s + filler << QStringList{u"David"_s};
        // The scan looks for the names' first two letters where it can.
        const QString eli = u"\u05D0\u05DC\u05D9"_s;
        const QString yaakov = u"\u05D9\u05E2\u05E7\u05D1"_s;
        const QString moshe = u"\u05DE\u05E9\u05D4"_s;
        QTest::newRow("two pairs of one first letter")
            << filler + eli + u" \u05D0\u05DC "_s + avraham + u" \u05D0\u05D1\u05D9 "_s + eli
                   + u"\u05E2\u05D6\u05E8 "_s + eli
            << QStringList{avraham, eli};
        QTest::newRow("four pairs and their near misses")
            << filler + yitzhak + u" \u05D9\u05E6 "_s + yaakov + u" \u05D9\u05E2\u05D1 "_s + moshe + u" \u05DE\u05D4 "_s
                   + avraham + u"\u05D9\u05E6\u05D7\u05E7 "_s + moshe
            << QStringList{avraham, yitzhak, yaakov, moshe};
        QTest::newRow("five pairs: by the first letters")
            << filler + yitzhak + u" "_s + eli + u" "_s + yaakov + u" "_s + moshe + u" "_s + avraham
            << QStringList{avraham, eli, yitzhak, yaakov, moshe};
        QTest::newRow("a name of one letter among others")
            << filler + u"\u05D0 "_s + avraham + u" \u05D0\u05D0 "_s + filler << QStringList{avraham, u"\u05D0"_s};
        QTest::newRow("a name whose second character is not a letter")
            << filler + u"\u05D0' \u05D0'\u05D1 "_s + avraham << QStringList{avraham, u"\u05D0'"_s};
        QTest::newRow("the name with a legacy letter or point second")
            << filler + u"\u05D0\uF0E1\u05E8\u05D4\u05DD \u05D0\uF0C8\u05D1\u05E8\u05D4\u05DD \u05D0\u05B7\uF0E1 "_s
                   + avraham
            << QStringList{avraham};
    }
    void markNamesAgainstReference()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        CompareWithReference(text, names);
    }

    // A word put at every place of passages of 0 to 20 characters, so that it starts and
    // ends at the passage's ends and on each side of every 8th and 16th character.
    void markNamesAtEveryPosition_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QStringList>("names");
        const QString avraham = u"\u05D0\u05D1\u05E8\u05D4\u05DD"_s;
        QTest::newRow("a chosen name") << avraham << QStringList{avraham};
        QTest::newRow("a chosen name of one letter") << u"\u05D0"_s << QStringList{u"\u05D0"_s};
        QTest::newRow("a pointed chosen name")
            << u"\u05D0\u05B7\u05D1\u05B0\u05E8\u05B8\u05D4\u05B8\u05DD"_s << QStringList{avraham};
        QTest::newRow("a pointed word, shin dot after the vowel")
            << u"\u05E9\u05B8\u05C1\u05DC\u05D5\u05B9\u05DD"_s << QStringList{avraham};
        QTest::newRow("a name in a longer word") << u"\u05D5"_s + avraham << QStringList{avraham};
        QTest::newRow("a name after tav, the last letter") << u"\u05EA"_s + avraham << QStringList{avraham};
        QTest::newRow("a name after U+05EB, past the letters") << u"\u05EB"_s + avraham << QStringList{avraham};
        QTest::newRow("a name after U+05CF, before the letters") << u"\u05CF"_s + avraham << QStringList{avraham};
        QTest::newRow("a word whose only point is sheva, the first") << u"\u05D1\u05B0\u05D3"_s << QStringList{avraham};
        QTest::newRow("a word ending in sof pasuq, the last") << u"\u05D3\u05D5\u05D3\u05C3"_s
                                                              << QStringList{avraham};
        QTest::newRow("a reserved character") << u"\u0011"_s << QStringList{avraham};
        QTest::newRow("a surrogate pair") << u"\U0001F600"_s << QStringList{avraham};
        QTest::newRow("a latin word") << u"Qrs"_s << QStringList{avraham};
        QTest::newRow("a legacy point") << u"\uF0C8"_s << QStringList{avraham};
    }
    void markNamesAtEveryPosition()
    {
        QFETCH(QString, word);
        QFETCH(QStringList, names);
        // Words with the names' first letter inside and in front, blanks and punctuation;
        // and words without it, where nothing else draws the scan's attention.
        const QStringList fillers = {
            u"\u05D1\u05D0 \u05D0\u05D1\u05E8. \u05D2\u05D3\u05D4 \u05D0 \u05D5\u05D6,"_s.repeated(2),
            u"\u05D1\u05D2\u05D3 \u05D4\u05D5\u05D6, \u05D7\u05D8\u05D9 \u05DB\u05DC \u05DE\u05E0\u05E1"_s
                .repeated(2)};
        for (const QString &filler : fillers) {
            for (qsizetype length = 0; length <= 20; ++length) {
                for (qsizetype at = 0; at <= length; ++at) {
                    const QString text = filler.left(at) + word + filler.mid(at, length - at);
                    CompareWithReference(text, names);
                    if (QTest::currentTestFailed()) {
                        qWarning() << "passage" << text;
                        return;
                    }
                }
            }
        }
    }

    // Passages of 14 to 50 characters, so that a word lies across the scan's blocks of
    // sixteen (the first, the second, the last one read from the end) and at the
    // passage's start and end.
    void markNamesAcrossBlocks_data()
    {
        QTest::addColumn<QString>("word");
        const QString avraham = u"\u05D0\u05D1\u05E8\u05D4\u05DD"_s;
        QTest::newRow("the chosen name") << avraham;
        QTest::newRow("the chosen name, pointed") << u"\u05D0\u05B7\u05D1\u05B0\u05E8\u05B8\u05D4\u05B8\u05DD"_s;
        QTest::newRow("a long pointed word with dagesh and dots")
            << u"\u05D5\u05B0\u05D4\u05B4\u05E9\u05C1\u05B0\u05EA\u05BC\u05B7\u05D7\u05B2\u05D5\u05BC\u05E9\u05C2\u05D5\u05BC"_s;
        QTest::newRow("a word that ends in a point") << u"\u05D1\u05D2\u05D3\u05D4\u05B8"_s;
        QTest::newRow("the name glued to a legacy letter") << avraham + u"\uF0E0\u05D1"_s;
        QTest::newRow("a latin word after a legacy letter") << u"\uF0E0 Qrs\uF041bc"_s;
        QTest::newRow("reserved characters") << u"\u0001"_s + avraham + u"\u0002\u0010\u0011"_s;
        QTest::newRow("the name after a digit and a quote") << u"1"_s + avraham + u" \""_s + avraham;
        const QString letters = u"\u05D1\u05D2\u05D3\u05D4\u05D5\u05D6\u05D7\u05D8\u05D9\u05DB\u05DC\u05DE\u05E0\u05E1\u05E2\u05E4"_s;
        QTest::newRow("a word of 21 letters that starts as the name") << avraham + letters;
        QTest::newRow("a long word with a point after sixteen letters")
            << avraham + letters.left(12) + u"\u05B8\u05D1"_s;
        QTest::newRow("a long word that goes on with legacy characters")
            << avraham + letters.left(11) + u"\uF0E0\u05D1\uF0C8\u05D2"_s;
        QTest::newRow("a long word with digits, quotes and latin letters")
            << avraham + u"12'\"ab\u05D1\u05D2Zz09\u05D3\u05D4\u05D5\u05D6"_s;
    }
    void markNamesAcrossBlocks()
    {
        QFETCH(QString, word);
        const QStringList names = {u"\u05D0\u05D1\u05E8\u05D4\u05DD"_s};
        const QString filler = u"\u05D1\u05D2 \u05D0\u05D1\u05E8 \u05D3\u05B0\u05D4, \u05D5\u05D6\u05D7 "_s.repeated(4);
        for (qsizetype length = 14; length <= 50; ++length) {
            for (qsizetype at = 0; at + word.size() <= length; ++at) {
                const QString text = filler.left(at) + word + filler.mid(at, length - at - word.size());
                CompareWithReference(text, names);
                CompareWithReference(text + word, names);
                if (QTest::currentTestFailed()) {
                    qWarning() << "passage" << text;
                    return;
                }
            }
        }
    }

    // Every character up to the end of the Hebrew block, which the marking classes and
    // codes through tables of its own: as a chosen name, pointed, and beside a name.
    void markNamesEveryLowCharacter()
    {
        const QString avraham = u"\u05D0\u05D1\u05E8\u05D4\u05DD"_s;
        for (char16_t u = 0; u < 0x600; ++u) {
            const QString c(QChar{u});
            CompareWithReference(c + u"\u05BC\u05B8 "_s + c + u" "_s + c + avraham + u" x"_s + c, {c, avraham});
            if (QTest::currentTestFailed()) {
                qWarning() << "character" << Qt::hex << int(u);
                return;
            }
        }
    }

    // Every character up to the end of the Hebrew block in pointed words that the
    // marking writes in vector registers (sixteen characters readable from the word's
    // start): under a dagesh and dots, between points, first and last, and words of 15
    // to 17 characters.
    void pointedWordsEveryLowCharacter()
    {
        const QString avraham = u"\u05D0\u05D1\u05E8\u05D4\u05DD"_s;
        const QString filler = u" \u05D5\u05D9\u05DC\u05DA \u05D0\u05DC \u05D4\u05DE\u05E7\u05D5\u05DD, \u05D1\u05D2"_s;
        const QString letters = u"\u05D1\u05B8\u05E8\u05B5\u05D0\u05E9\u05B4\u05C1\u05D9\u05EA\u05D5\u05BC\u05E9\u05C2\u05D5\u05BF\u05D4"_s;
        for (char16_t u = 0; u < 0x600; ++u) {
            const QString c(QChar{u});
            const QStringList words = {
                c + u"\u05BC\u05B8\u05C1"_s,
                u"\u05E9"_s + c + u"\u05BC\u05C2\u05B4"_s,
                u"\u05E9\u05B8"_s + c + u"\u05C1\u05BC\u05C2\u05B7"_s,
                u"\u05D1\u05B0"_s + c,
                c + u"\u05B8"_s + letters.left(12),
                letters.left(13) + c + u"\u05BC"_s,
                letters.left(14) + c + u"\u05BC"_s,
                letters.left(15) + c + u"\u05BC"_s,
                u"\u05D0\u05B7"_s + c + u"\u05D1\u05B0\u05E8\u05B8\u05D4\u05B8\u05DD"_s,
            };
            for (const QString &word : words) {
                CompareWithReference(word + filler, {c, avraham});
                CompareWithReference(filler + word + filler, {c, avraham});
                if (QTest::currentTestFailed()) {
                    qWarning() << "character" << Qt::hex << int(u) << "in" << word;
                    return;
                }
            }
        }
    }

    void markNamesReadsTheApplicationState()
    {
        AppState &state = State();
        const AppState saved = state;
        const QString text = u"\u05D3\u05D5\u05D3 abc"_s;
        state.SelectedNames = {u"\u05D3\u05D5\u05D3"_s};
        state.HebrewDisplay = false;
        const QString marked = MarkNames(text);
        state = saved;
        QCOMPARE(marked, MarkNames(text, {u"\u05D3\u05D5\u05D3"_s}, false));
        QVERIFY(marked.endsWith(u"cba"));
    }

    void labels_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("codes");
        QTest::addColumn<QString>("hebrew");
        QTest::newRow("Ashkenaz") << TextAshkenaz() << Codes({224, 249, 235, 240, 230}) << u"אשכנז"_s;
        QTest::newRow("Sepharad") << TextSepharad() << Codes({241, 244, 248, 227}) << u"ספרד"_s;
        QTest::newRow("List") << TextList() << Codes({248, 249, 233, 238, 228}) << u"רשימה"_s;
        QTest::newRow("Responsa") << TextResponsa() << Codes({249, 229, 34, 250}) << u"שו\"ת"_s;
    }
    void labels()
    {
        QFETCH(QString, label);
        QFETCH(QString, codes);
        QFETCH(QString, hebrew);
        QCOMPARE(label, codes);
        QCOMPARE(label, hebrew);
    }

    void toLowHebrewCodes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");
        QTest::newRow("alef, bet, tav") << u"\u05D0\u05D1\u05EA"_s << Legacy({128, 129, 154});
        QTest::newRow("points and latin unchanged") << u"\u05B8a1 ,"_s << u"\u05B8a1 ,"_s;
        QTest::newRow("mixed") << u"x\u05E9y"_s << u"x"_s + Legacy({153}) + u"y"_s;
        QTest::newRow("empty") << QString() << QString();
    }
    void toLowHebrewCodes()
    {
        QFETCH(QString, text);
        QFETCH(QString, result);
        QCOMPARE(ToLowHebrewCodes(text), result);
    }

    void toAnsiBytes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty gives one zero byte") << QString() << QByteArray(1, '\0');
        QTest::newRow("hebrew") << u"\u05E9\u05DC\u05D5\u05DD"_s << QByteArray("\xF9\xEC\xE5\xED");
        QTest::newRow("latin and points") << u"a\u05B0"_s << QByteArray("a\xC0");
        QTest::newRow("legacy character is its byte") << Legacy({183}) << QByteArray("\xB7");
        QTest::newRow("no code page form") << u"\u0416"_s << QByteArray("?");
    }
    void toAnsiBytes()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(ToAnsiBytes(text), bytes);
    }

    void reverseText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("one") << u"a"_s << u"a"_s;
        QTest::newRow("hebrew") << u"\u05D0\u05D1\u05D2"_s << u"\u05D2\u05D1\u05D0"_s;
        QTest::newRow("surrogate pair kept whole") << u"a\U0001F600b"_s << u"b\U0001F600a"_s;
    }
    void reverseText()
    {
        QFETCH(QString, text);
        QFETCH(QString, result);
        QCOMPARE(ReverseText(text), result);
    }

    // Random text over the characters that matter; fixed seed, so a failure repeats.
    void randomInput()
    {
        const QString alphabet = u"\u05D0\u05D3\u05D5\u05E9\u05EA\u05B0\u05B8\u05BC\u05C1\u05C2\u05BE"
                                 u"aZ09'\" ,.-\t\u0010\u0011\u0416\uF0B7\U0001F600"_s;
        QRandomGenerator rng(20240611);
        for (int round = 0; round < 3000; ++round) {
            QString text;
            const int length = int(rng.bounded(24));
            for (int i = 0; i < length; ++i)
                text += alphabet.at(rng.bounded(int(alphabet.size())));

            // Tokens cover the text exactly and alternate between the two classes.
            QString joined;
            qsizetype position = 0;
            int previousClass = -1;
            while (position < text.size()) {
                const qsizetype before = position;
                const QString token = NextToken(text, position);
                QVERIFY(position > before);
                const int cls = IsWordChar(token.front()) ? 1 : 0;
                QVERIFY(cls != previousClass);
                for (QChar c : token)
                    QCOMPARE(IsWordChar(c) ? 1 : 0, cls);
                previousClass = cls;
                joined += token;
            }
            QCOMPARE(joined, text);

            // Without points and names, marking changes nothing.
            const QString bare = StripPoints(text);
            QCOMPARE(MarkNames(bare, {}, true), bare);
            QVERIFY(ToMultimodeCodes(text).size() <= text.size());
            (void)MarkNames(text, {bare, StripPoints(ReverseText(text))}, false);
            (void)ParseLong(text);

            const qint32 n = qint32(rng.generate());
            if (n != std::numeric_limits<qint32>::min())
                QCOMPARE(ParseLong(u"  "_s + QString::number(n) + u" "_s), n);
        }
    }
};

QTEST_APPLESS_MAIN(TestTextUtils)
#include "test_textutils.moc"
