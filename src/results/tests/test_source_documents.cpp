/*
 * Compares the documents built for one source with markup written out by hand: the extract, the
 * full text read from a file, and the bibliography. OneSource makes the single-row recordset, and
 * B makes the control codes from which the expected beginnings are put together. The full-text
 * tests write real files into a temporary folder and then call either the reader alone or the
 * whole builder on them. The interface language is shared application state, which longFileIsCut
 * sets and has to put back.
 */
#include "core/AppState.h"
#include "data/DataSource.h"
#include "results/SourceDocuments.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace mavrelon;
using namespace Qt::StringLiterals;

namespace {

// A code is its letters between the characters 16 and 17, which are 0x10 and 0x11 in the byte
// strings further down. The code C1 is thus four characters long.
QString B(const QString &code) { return QChar(char16_t(16)) + code + QChar(char16_t(17)); }
const QString HeaderT0 = B(u"GeneralT0;S3;P%^#^;HVelmora;EVelmora;L1;"_s) + B(u"A1"_s) + B(u"L1"_s);
const QString BookOpen = B(u"C3"_s) + B(u"N3"_s) + u"ספר"_s + B(u"J8"_s) + B(u"N0"_s) + B(u"C0"_s);
// The same codes as in BookOpen, with J0 added before the word.
const QString PlaceOpen = B(u"C3"_s) + B(u"N3"_s) + B(u"J0"_s) + u"ציון"_s + B(u"J8"_s) + B(u"N0"_s) + B(u"C0"_s);

// The values stand in the order of the field names, so a column added to one list needs its value
// at the same place in the other. The parameters are variants so that a test can pass a null,
// which differs from an empty string: a null file name gives no document at all. MoveFirst leaves
// the recordset on its only row.
data::Recordset OneSource(const QVariant &place, const QVariant &fileName, const QVariant &text)
{
    data::Recordset rs;
    rs.Reset({u"Num"_s, u"Point_To_Place"_s, u"File_Name"_s, u"Text"_s, u"Name"_s, u"SugSefer"_s, u"Author"_s,
              u"EzorSefer"_s, u"Bibliographic"_s},
             {{1, place, fileName, text, u"ספר הזכרון"_s, u"S"_s, QVariant(), u"A"_s, u"הוצאה ראשונה"_s}});
    rs.MoveFirst();
    return rs;
}

} // namespace

// Qt Test pairs a slot ending in _data with the slot of the same name without it and runs that one
// once per row, so the two have to be renamed together.
class TestSourceDocuments final : public QObject
{
    Q_OBJECT
private slots:
    // With a place given, the title ends in % and the place in #, and J0 comes before the text.
    // Only the selected name is wrapped in the marking codes; the blank after it already lies
    // outside them.
    void extractWithCitation()
    {
        const auto rs = OneSource(u"דף ב"_s, QVariant(), u"משה ואהרן"_s);
        const auto doc = results::BuildExtractDocument(rs, false, {}, {u"משה"_s}, true);
        QVERIFY(doc);
        const QString marked = B(u"C1"_s) + B(u"N1"_s) + u"משה"_s + B(u"N0"_s) + B(u"C0"_s);
        QCOMPARE(*doc, HeaderT0 + BookOpen + u"ספר הזכרון%"_s + PlaceOpen + u"דף ב#"_s + B(u"J0"_s) + marked
                     + u" ואהרן"_s);
    }

    // Here the place is empty: its whole part, label included, falls away and a second % stands
    // where it was.
    void extractWithEmptyCitationHasParagraphEndAlone()
    {
        const auto rs = OneSource(u""_s, QVariant(), u"טקסט"_s);
        QCOMPARE(*results::BuildExtractDocument(rs, false, {}, {}, true),
                 HeaderT0 + BookOpen + u"ספר הזכרון%"_s + u"%"_s + B(u"J0"_s) + u"טקסט"_s);
    }

    // Each line comes out with one blank before it, the first line too, and a line end at the end
    // of the file starts no further line. An empty file has no line and so not even the blank.
    void fullTextLines_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("three lines CR LF") << QByteArray("A\r\nB\r\nC\r\n") << u" A B C"_s;
        QTest::newRow("CR alone") << QByteArray("A\rB\rC") << u" A B C"_s;
        QTest::newRow("empty line becomes #") << QByteArray("A\r\n\r\nB") << u" A # B"_s;
        QTest::newRow("line of blanks becomes #") << QByteArray("A\r\n   \r\nB\r\n") << u" A # B"_s;
        // Tabs do not make a line count as blank, so it gets no #. The four blanks between A and B
        // are the one before the tab line, its two tabs, and the one before B.
        QTest::newRow("line of tabs gives blanks") << QByteArray("A\r\n\t\t\r\nB") << u" A    B"_s;
        QTest::newRow("tabs inside become blanks") << QByteArray("x\ty") << u" x y"_s;
        QTest::newRow("Windows-1255 letters") << QByteArray("\xF9\xEC\xE5\xED") << u" שלום"_s;
        QTest::newRow("empty file") << QByteArray() << QString();
    }
    void fullTextLines()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(results::FullTextFromBytes(bytes), text);
    }

    void fullTextModeReadsTheFile()
    {
        QTemporaryDir dir;
        QFile f(dir.filePath(u"t1.txt"_s));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("A\r\n\r\nB\r\n");
        // Closing writes out what the file object still buffers; without it the builder could read
        // an empty file.
        f.close();
        const QString folder = dir.path() + u'/';
        // The text field differs from the file's content, so the comparison also shows that the
        // field is not used in this mode.
        const auto rs = OneSource(u""_s, u"t1.txt"_s, u"לא זה"_s);
        QCOMPARE(*results::BuildExtractDocument(rs, true, folder, {}, true),
                 HeaderT0 + BookOpen + u"ספר הזכרון%%"_s + B(u"J0"_s) + u" A # B"_s);

        // A missing file: the document with an empty text part.
        const auto missing = OneSource(u""_s, u"none.txt"_s, u"x"_s);
        QCOMPARE(*results::BuildExtractDocument(missing, true, folder, {}, true),
                 HeaderT0 + BookOpen + u"ספר הזכרון%%"_s + B(u"J0"_s));

        // No file name: nothing, the view keeps its document.
        const auto none = OneSource(u""_s, QVariant(), u"x"_s);
        QVERIFY(!results::BuildExtractDocument(none, true, folder, {}, true));
    }

    void unsafeFileNamesAreNotOpened_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("parent") << u"../secret.txt"_s;
        QTest::newRow("dot dot") << u".."_s;
        QTest::newRow("absolute") << u"/etc/passwd"_s;
        QTest::newRow("backslash") << u"sub\\x.txt"_s;
        QTest::newRow("subfolder") << u"sub/x.txt"_s;
        QTest::newRow("control character") << u"a\nb.txt"_s;
        QTest::newRow("drive") << u"C:x.txt"_s;
    }
    void unsafeFileNamesAreNotOpened()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        QDir(dir.path()).mkdir(u"sub"_s);
        QDir(dir.path()).mkdir(u"prog"_s);
        // Two of the names lead to files that do exist: ../secret.txt seen from prog, and
        // sub/x.txt seen from the folder itself. An empty result for them therefore means that the
        // name was refused, not that there was nothing to read.
        for (const QString &p : {u"secret.txt"_s, u"sub/x.txt"_s}) {
            QFile f(dir.filePath(p));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("secret");
        }
        QVERIFY(!results::IsSafeFullTextName(name));
        QCOMPARE(results::ReadFullText(dir.path() + u"/prog/"_s, name), QString());
        QCOMPARE(results::ReadFullText(dir.path() + u'/', name), QString());
    }

    // A file over the limit shows its first 16 MB and says that it was cut, in the
    // interface's language; one of exactly 16 MB is whole.
    void longFileIsCut_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("hebrew");
        QTest::addColumn<QString>("note");
        const qint64 max = results::MaxFullTextBytes;
        QTest::newRow("exactly 16 MB") << max << true << QString();
        QTest::newRow("one byte more") << max + 1 << true
                                       << u" # [הקובץ ארוך מ-16 MB: מוצגים רק 16 ה-MB הראשונים שלו]"_s;
        QTest::newRow("twice as long, English interface")
            << 2 * max << false << u" # [The file is longer than 16 MB: only its first 16 MB are shown]"_s;
    }
    void longFileIsCut()
    {
        QFETCH(qint64, size);
        QFETCH(bool, hebrew);
        QFETCH(QString, note);
        QTemporaryDir dir;
        QFile f(dir.filePath(u"long.txt"_s));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Lines of 7 letters and CR LF, the bytes of "ABCDEFG" in Windows-1255 being themselves.
        const QByteArray line = "ABCDEFG\r\n";
        QByteArray block;
        while (block.size() < 1024 * 1024)
            block += line;
        // The block holds whole lines, 116509 of them or 1048581 bytes, so the pattern runs on
        // unbroken from one block to the next and only the last piece may end inside a line.
        for (qint64 written = 0; written < size;) {
            const QByteArray piece = block.left(qsizetype(qMin<qint64>(block.size(), size - written)));
            QCOMPARE(f.write(piece), qint64(piece.size()));
            written += piece.size();
        }
        f.close();
        core::AppState &state = core::State();
        const bool saved = state.HebrewInterface;
        state.HebrewInterface = hebrew;
        const QString text = results::ReadFullText(dir.path() + u'/', u"long.txt"_s);
        // Restored before the checks, because a failing QVERIFY or QCOMPARE returns from the
        // function at once and would leave the changed language to the tests after it.
        state.HebrewInterface = saved;
        const qint64 lines = results::MaxFullTextBytes / line.size();
        QVERIFY(text.startsWith(u" ABCDEFG ABCDEFG"_s));
        if (note.isEmpty()) {
            // A line of 9 bytes gives 8 characters, its blank and 7 letters. Bytes left over after
            // the last whole line form one more line with a blank of its own: a remainder of 1
            // byte, say, adds 2 characters.
            QCOMPARE(text.size(), qsizetype(lines * 8 + (results::MaxFullTextBytes % line.size() ? 1 : 0)
                                                 + results::MaxFullTextBytes % line.size()));
        } else {
            QVERIFY(text.endsWith(note));
            // As 9 bytes become 8 characters, the cut text stays below the limit even with the
            // note, while the file of twice the size, shown whole, would go well over it.
            QVERIFY(text.size() < results::MaxFullTextBytes);
        }
    }

    void folderIsNotReadAsAFile()
    {
        QTemporaryDir dir;
        QDir(dir.path()).mkdir(u"d.txt"_s);
        QCOMPARE(results::ReadFullText(dir.path() + u'/', u"d.txt"_s), QString());
    }

    void controlCharactersOfTheFileAreRemoved()
    {
        QTemporaryDir dir;
        QFile f(dir.filePath(u"c.txt"_s));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The literal is split because a hex escape takes in the hex digits that follow it:
        // unsplit, \x10 would swallow the C1. The bytes form a code as B makes it, and of that
        // only the plain letters C1 may remain.
        f.write("a\x10" "C1\x11" "b\x01" "7\x02");
        f.close();
        const auto rs = OneSource(u""_s, u"c.txt"_s, u"x"_s);
        QVERIFY(results::BuildExtractDocument(rs, true, dir.path() + u'/', {}, true)->endsWith(u" aC1b7"_s));
    }

    void bibliographyDocument()
    {
        const auto rs = OneSource(u""_s, QVariant(), u"x"_s);
        QCOMPARE(results::BuildBibliographyDocument(rs), HeaderT0 + B(u"N0"_s) + u"הוצאה ראשונה"_s);
        // A recordset without rows still gives the header and N0, with nothing after them.
        data::Recordset empty;
        QCOMPARE(results::BuildBibliographyDocument(empty), HeaderT0 + B(u"N0"_s));
    }

    // The two code sets are separate: S is one word as a kind and another as a community. An
    // unknown or empty code gives an empty string.
    void words_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("kindWord");
        QTest::addColumn<QString>("community");
        QTest::addColumn<QString>("communityWord");
        QTest::newRow("responsa, Ashkenaz") << u"S"_s << u"שו\"ת"_s << u"A"_s << u"אשכנז"_s;
        QTest::newRow("list, Sepharad") << u"R"_s << u"רשימה"_s << u"S"_s << u"ספרד"_s;
        QTest::newRow("other codes") << u"X"_s << QString() << u""_s << QString();
    }
    void words()
    {
        QFETCH(QString, kind);
        QFETCH(QString, kindWord);
        QFETCH(QString, community);
        QFETCH(QString, communityWord);
        QCOMPARE(results::KindWord(kind), kindWord);
        QCOMPARE(results::CommunityWord(community), communityWord);
    }
};

QTEST_APPLESS_MAIN(TestSourceDocuments)
#include "test_source_documents.moc"
