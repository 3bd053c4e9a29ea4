/*
 * Exercises the settings store and the font style conversion. Store tests work on a real INI file
 * in a temporary folder, removed before each test and data row. Some write through RegKeys or
 * RegKeysBatch and read back with GetValue; others first write the file's raw bytes, to fix how
 * hand-made content is read and when the file is rewritten. The font style tests use no file.
 */
#include "settings/FontStyle.h"
#include "settings/RegKeys.h"

#include "core/TextUtils.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

using namespace mavrelon::settings;
using mavrelon::core::ParseLong;
using namespace Qt::StringLiterals;

namespace {

// In the file the backslashes become dots, so the tests that write raw bytes name this section
// [Software.Tamrisk.Velmora.VoroZuve.Results.ForeColors].
const QString Key = u"Software\\Tamrisk\\Velmora\\VoroZuve\\Results\\ForeColors"_s;
// No test stores this text, so getting it back can only mean that GetValue fell back to its
// default.
const QString Default = u"<default>"_s;

} // namespace

class TestRegKeys final : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString m_root;

    // Reads the bytes on disk, not through QSettings, so the tests see what really reached the
    // file. A file that cannot be opened gives a null string, on which the content checks simply
    // fail.
    QString ReadFile() const
    {
        QFile file(m_root);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll());
    }

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        // The subfolder does not exist at first, so the first write through RegKeys also has to
        // create it. Tests that write the file themselves must make it beforehand.
        m_root = m_dir.filePath(u"store/settings.ini"_s);
        QFile::remove(m_root);
    }

    void userRootIsThePerUserConfigFile()
    {
        QVERIFY(UserRoot().endsWith(u"/Mavrelon/settings.ini"));
        // The test run has a private XDG_CONFIG_HOME; never the real user's folder.
        QVERIFY(UserRoot().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
    }

    void text_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("read");
        QTest::newRow("colour") << u"255, 0, 255"_s << u"255, 0, 255"_s;
        // StoreString puts one blank in place of an empty text, so the empty text itself does not
        // come back.
        QTest::newRow("empty is stored as a blank") << QString() << u" "_s;
        QTest::newRow("leading and trailing blanks") << u"  a  "_s << u"  a  "_s;
        QTest::newRow("hebrew") << u"נרקיסים, 12"_s << u"נרקיסים, 12"_s;
        QTest::newRow("digits stay text") << u"12"_s << u"12"_s;
        // QSettings escapes a leading "@" in text, so this comes back as a string and is not taken
        // for the number 12.
        QTest::newRow("looks like a stored number") << u"@ByteArray(dword:0000000c)"_s
                                                    << u"@ByteArray(dword:0000000c)"_s;
        // Characters with a meaning in INI syntax: separators, comment signs, brackets, quotes and
        // a backslash.
        QTest::newRow("ini syntax inside") << u"a=b; #c [d] \"e\" \\f /g"_s << u"a=b; #c [d] \"e\" \\f /g"_s;
        QTest::newRow("line ends") << u"a\r\nb\tc"_s << u"a\r\nb\tc"_s;
        // The literal holds all five characters, the zero included; GetValue cuts the text at
        // index 2 when reading.
        QTest::newRow("cut at the first zero") << u"ab\0cd"_s << u"ab"_s;
        QTest::newRow("1023 bytes") << QString(1023, u'x') << QString(1023, u'x');
        // The limit applies when reading only: SetStringValue still succeeds for this row, and
        // GetValue then gives the default.
        QTest::newRow("1024 bytes") << QString(1024, u'x') << Default;
        // 1023 letters are 2046 bytes of UTF-8 in the file, but 1023 in the code page.
        QTest::newRow("1023 hebrew letters") << QString(1023, u'א') << QString(1023, u'א');
        QTest::newRow("1024 hebrew letters") << QString(1024, u'א') << Default;
    }
    void text()
    {
        QFETCH(QString, text);
        QFETCH(QString, read);
        QVERIFY(RegKeys::SetStringValue(m_root, Key, u"C0"_s, text));
        QCOMPARE(RegKeys::GetValue(m_root, Key, u"C0"_s, Default), read);
    }

    void number_data()
    {
        QTest::addColumn<qint32>("value");
        QTest::addColumn<QString>("read");
        QTest::newRow("twelve") << 12 << u"12"_s;
        QTest::newRow("zero") << 0 << u"0"_s;
        // Numbers pass through quint32, so -1 is stored as ffffffff and has to be turned back into
        // a signed value; without that it would read as 4294967295.
        QTest::newRow("minus one") << -1 << u"-1"_s;
        QTest::newRow("largest") << std::numeric_limits<qint32>::max() << u"2147483647"_s;
        // Stored as 80000000, the pattern with only the sign bit set.
        QTest::newRow("smallest") << std::numeric_limits<qint32>::min() << u"-2147483648"_s;
    }
    void number()
    {
        QFETCH(qint32, value);
        QFETCH(QString, read);
        QVERIFY(RegKeys::SetNumberValue(m_root, Key, u"TaktzirFontSize"_s, value));
        QCOMPARE(RegKeys::GetValue(m_root, Key, u"TaktzirFontSize"_s, Default), read);
    }

    void writesReachTheFile()
    {
        QVERIFY(RegKeys::SetStringValue(m_root, Key, u"C3"_s, u"255, 0, 255"_s));
        QVERIFY(RegKeys::SetNumberValue(m_root, Key, u"Size"_s, 12));
        const QString file = ReadFile();
        QVERIFY2(file.contains(u"255, 0, 255"), qPrintable(file));
        // 12 is c in hexadecimal, padded to the eight digits GetValue insists on.
        QVERIFY2(file.contains(u"dword:0000000c"), qPrintable(file));
    }

    // Text and number share one entry per name, so the later write must replace the earlier one
    // whatever its type.
    void typeChangesWithTheLastWrite()
    {
        QVERIFY(RegKeys::SetNumberValue(m_root, Key, u"V"_s, 7));
        QVERIFY(RegKeys::SetStringValue(m_root, Key, u"V"_s, u"seven"_s));
        QCOMPARE(RegKeys::GetValue(m_root, Key, u"V"_s, Default), u"seven"_s);
        QVERIFY(RegKeys::SetNumberValue(m_root, Key, u"V"_s, 7));
        QCOMPARE(RegKeys::GetValue(m_root, Key, u"V"_s, Default), u"7"_s);
    }

    // Key paths and value names come back exactly, whatever characters they hold, and
    // paths that differ only where the escaping could confuse them stay apart.
    void names_data()
    {
        QTest::addColumn<QString>("keyPath");
        QTest::addColumn<QString>("valueName");
        QTest::newRow("product key") << Key << u"C0"_s;
        // The slash becomes _002F, so the section is a_002Fb.c and QSettings sees no nested group.
        QTest::newRow("slash in the path") << u"a/b\\c"_s << u"x/y"_s;
        // The path is stored as a_002Eb.c_005F0041. Because the underscore is escaped too, the
        // "_0041" in the name is not decoded to "A".
        QTest::newRow("dot and underscore") << u"a.b\\c_0041"_s << u"v.w_x"_s;
        // Each backslash becomes one dot, so the section is "a..b." and the entry is a lone dot.
        QTest::newRow("trailing and doubled backslash") << u"a\\\\b\\"_s << u"\\"_s;
        QTest::newRow("hebrew and blanks") << u"שם \\ ספר"_s << u"ערך א"_s;
        // QSettings treats a section [General] as the place for entries without a group, so a real
        // group of that name must be kept apart from it.
        QTest::newRow("ini section named General") << u"General"_s << u"General"_s;
        // "%" would start an escape in QSettings' own key encoding; here it is stored as _0025 and
        // "@" as _0040.
        QTest::newRow("percent and at") << u"%41@"_s << u"%"_s;
        // The empty name is stored as "_".
        QTest::newRow("empty path and name") << QString() << QString();
        // A real underscore is stored as _005F, which keeps it apart from the empty name in the
        // row above.
        QTest::newRow("underscore alone") << u"_"_s << u"_"_s;
    }
    void names()
    {
        QFETCH(QString, keyPath);
        QFETCH(QString, valueName);
        // These escape to a.b.c, a_002Eb.c, a_005F002Eb.c, a_002Fb_002Ec, _005F and _, all
        // different. An escaping that left out the dot, the slash or the underscore would let some
        // of them share a section.
        const QStringList confusable = {u"a\\b\\c"_s, u"a.b\\c"_s, u"a_002Eb\\c"_s, u"a/b.c"_s, u"_"_s, QString()};
        for (qsizetype i = 0; i < confusable.size(); ++i) {
            // The rows for the empty path and the lone underscore are in this list themselves and
            // must not be written as "other".
            if (confusable.at(i) != keyPath)
                QVERIFY(RegKeys::SetStringValue(m_root, confusable.at(i), valueName, u"other %1"_s.arg(i)));
        }
        // Written after the others, so a shared section would show either here or when the others
        // are read back below.
        QVERIFY(RegKeys::SetStringValue(m_root, keyPath, valueName, u"mine"_s));
        QCOMPARE(RegKeys::GetValue(m_root, keyPath, valueName, Default), u"mine"_s);
        for (qsizetype i = 0; i < confusable.size(); ++i) {
            if (confusable.at(i) != keyPath)
                QCOMPARE(RegKeys::GetValue(m_root, confusable.at(i), valueName, Default), u"other %1"_s.arg(i));
        }
    }

    void namesAreFoundRegardlessOfCase()
    {
        QVERIFY(RegKeys::SetStringValue(m_root, Key, u"TaktzirText"_s, u"1, 2, 3"_s));
        // FindName looks for an exact match first and only then compares the unescaped names
        // without regard to case.
        QCOMPARE(RegKeys::GetValue(m_root, Key.toUpper(), u"taktzirtext"_s, Default), u"1, 2, 3"_s);
        // A write in another case replaces the value instead of adding a second one.
        QVERIFY(RegKeys::SetStringValue(m_root, Key.toLower(), u"TAKTZIRTEXT"_s, u"4, 5, 6"_s));
        QCOMPARE(RegKeys::GetValue(m_root, Key, u"TaktzirText"_s, Default), u"4, 5, 6"_s);
        // Counted without regard to case, so a second entry in capitals would be noticed. The
        // entry keeps the spelling of its first write.
        QCOMPARE(ReadFile().count(u"TaktzirText", Qt::CaseInsensitive), 1);
    }

    void missingGivesTheDefault()
    {
        // Here the store's file does not exist at all; the checks below have the file but lack the
        // value, then the key.
        QCOMPARE(RegKeys::GetValue(m_root, Key, u"C0"_s, Default), Default);
        QVERIFY(RegKeys::SetStringValue(m_root, Key, u"C0"_s, u"0, 0, 0"_s));
        QCOMPARE(RegKeys::GetValue(m_root, Key, u"C1"_s, Default), Default);
        // Sections are flat: a stored key makes neither the paths below it nor the shorter paths
        // above it exist.
        QCOMPARE(RegKeys::GetValue(m_root, Key + u"\\Sub"_s, u"C0"_s, Default), Default);
        QCOMPARE(RegKeys::GetValue(m_root, u"Software\\Tamrisk"_s, u"C0"_s, Default), Default);
    }

    // Values put into the file by hand or by another program in a form this store never
    // writes are of "another type": empty text, not the default.
    void otherTypesReadAsEmpty()
    {
        // QFile creates the file but not its folder.
        QDir().mkpath(m_dir.filePath(u"store"_s));
        QFile file(m_root);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The first line reads as a rectangle. The next two are byte arrays that are not stored
        // numbers: one lacks the "dword:" tag, the other has two digits instead of eight. The last
        // is ordinary quoted text.
        file.write("[Software.X]\n"
                   "rect=@Rect(1 2 3 4)\n"
                   "bytes=@ByteArray(junk)\n"
                   "short=@ByteArray(dword:12)\n"
                   "plain=\"a, b\"\n");
        file.close();
        const QString key = u"Software\\X"_s;
        // An empty string equals a null one in this comparison, so what matters is that the
        // default is not returned.
        QCOMPARE(RegKeys::GetValue(m_root, key, u"rect"_s, Default), QString());
        QCOMPARE(RegKeys::GetValue(m_root, key, u"bytes"_s, Default), QString());
        QCOMPARE(RegKeys::GetValue(m_root, key, u"short"_s, Default), QString());
        QCOMPARE(RegKeys::GetValue(m_root, key, u"plain"_s, Default), u"a, b"_s);
    }

    // A value typed into the file by hand reads back as the text it holds, commas and all.
    void handEdited_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("read");
        // QSettings splits an unquoted value at its commas and returns a list; GetValue then takes
        // the text from the file itself, so the blanks survive.
        QTest::newRow("colour without quotes") << QByteArray("C1=0, 0, 255") << u"0, 0, 255"_s;
        QTest::newRow("commas without blanks") << QByteArray("C1=0,0,255") << u"0,0,255"_s;
        // In quotes the value is one string to QSettings, and the raw file is not consulted.
        QTest::newRow("colour in quotes") << QByteArray("C1=\"0, 0, 255\"") << u"0, 0, 255"_s;
        // Blanks around the name and at both ends of the value are trimmed; those after the commas
        // stay.
        QTest::newRow("blanks around the value") << QByteArray("C1 =   255, 0, 0  ") << u"255, 0, 0"_s;
        // Quotes protect the blank, which is also the form in which an empty text is stored.
        QTest::newRow("blank inside quotes") << QByteArray("C1=\" \"") << u" "_s;
        QTest::newRow("font style") << QByteArray("C1=Narkisim, 12, 0, 0, 0, 177")
                                    << u"Narkisim, 12, 0, 0, 0, 177"_s;
        QTest::newRow("Hebrew face with commas") << QByteArray("C1=דוד, 14, 1, 0, 0, 177")
                                                 << u"דוד, 14, 1, 0, 0, 177"_s;
        QTest::newRow("trailing comma") << QByteArray("C1=0, 0,") << u"0, 0,"_s;
        // The file holds a\", b: the backslash makes the quote part of the text, while a bare
        // quote would be dropped. The comma still makes it a list to QSettings.
        QTest::newRow("escaped quote") << QByteArray("C1=a\\\", b") << u"a\", b"_s;
        QTest::newRow("single word") << QByteArray("C1=Arial") << u"Arial"_s;
        // The carriage return goes with the trimming of the line and must not end up in the value.
        QTest::newRow("Windows line end") << QByteArray("C1=0, 128, 0\r") << u"0, 128, 0"_s;
        // The entry exists, so the result is empty text, not the default.
        QTest::newRow("empty") << QByteArray("C1=") << QString();
        // 400 times three bytes and one more make 1201, above the limit of 1023, which therefore
        // holds for text taken from the raw file too.
        QTest::newRow("over-long list gives the default")
            << (QByteArray("C1=") + QByteArray("0, ").repeated(400) + "0") << Default;
        // The last blank is trimmed, leaving 1199 bytes in the code page, where a Hebrew letter
        // takes one byte.
        QTest::newRow("over-long in Hebrew gives the default")
            << (QByteArray("C1=") + QByteArray("א, ").repeated(400)) << Default;
    }

    void handEdited()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, read);
        QDir().mkpath(m_dir.filePath(u"store"_s));
        QFile file(m_root);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The tested line stands between two neighbours, and a later section has a C1 of its own.
        // Since the last match wins in the raw text, a search that ignored sections would return
        // "wrong, group".
        file.write("[Software.Tamrisk.Velmora.VoroZuve.Results.ForeColors]\n"
                   "C0=0, 0, 0\n" + line + "\nC2=\"192, 192, 192\"\n"
                   "[Software.Other]\nC1=wrong, group\n");
        file.close();
        QCOMPARE(RegKeys::GetValue(m_root, Key, u"C1"_s, Default), read);
        // The neighbours read as before, and the store stays writable.
        QCOMPARE(RegKeys::GetValue(m_root, Key, u"C0"_s, Default), u"0, 0, 0"_s);
        QCOMPARE(RegKeys::GetValue(m_root, Key, u"C2"_s, Default), u"192, 192, 192"_s);
        // This write makes QSettings save the file anew, hand-typed line included.
        QVERIFY(RegKeys::SetStringValue(m_root, Key, u"C3"_s, u"1, 2, 3"_s));
        QCOMPARE(RegKeys::GetValue(m_root, Key, u"C3"_s, Default), u"1, 2, 3"_s);
    }

    void handEditedAfterAByteOrderMark()
    {
        QDir().mkpath(m_dir.filePath(u"store"_s));
        QFile file(m_root);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The mark stands before the "[" of the section line. If it were left there, the raw
        // search would not recognise the section, and C1 would read as empty. The value has no
        // quotes so that this search is used.
        file.write("\xEF\xBB\xBF[Software.Tamrisk.Velmora.VoroZuve.Results.ForeColors]\r\nC1=0, 0, 255\r\n");
        file.close();
        QCOMPARE(RegKeys::GetValue(m_root, Key, u"C1"_s, Default), u"0, 0, 255"_s);
    }

    void failedWriteReturnsFalse()
    {
        // A regular file where the store's folder should be: refused even as root.
        const QString blocker = m_dir.filePath(u"blocker"_s);
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.close();
        const QString root = blocker + u"/settings.ini"_s;
        QVERIFY(!RegKeys::SetStringValue(root, Key, u"C0"_s, u"0, 0, 0"_s));
        QVERIFY(!RegKeys::SetNumberValue(root, Key, u"N"_s, 1));
        // The batch setters return nothing, so Commit is the one place where the failure shows.
        RegKeysBatch batch(root);
        batch.SetStringValue(Key, u"C0"_s, u"0, 0, 0"_s);
        QVERIFY(!batch.Commit());
        // Reading such a store gives the default as well.
        QCOMPARE(RegKeys::GetValue(root, Key, u"C0"_s, Default), Default);
    }

    void batchWritesEverything()
    {
        // An entry already in the section must survive the batch.
        QVERIFY(RegKeys::SetStringValue(m_root, Key, u"Kept"_s, u"old"_s));
        {
            // The block ends the batch before the values are read, so nothing is read from a batch
            // that is still open.
            RegKeysBatch batch(m_root);
            batch.SetStringValue(Key, u"A"_s, u"1"_s);
            batch.SetStringValue(Key, u"B"_s, QString());
            // A second key shows that one batch can write several sections.
            batch.SetNumberValue(u"Other"_s, u"N"_s, 5);
            QVERIFY(batch.Commit());
        }
        QCOMPARE(RegKeys::GetValue(m_root, Key, u"A"_s, Default), u"1"_s);
        QCOMPARE(RegKeys::GetValue(m_root, Key, u"B"_s, Default), u" "_s);
        QCOMPARE(RegKeys::GetValue(m_root, u"Other"_s, u"N"_s, Default), u"5"_s);
        QCOMPARE(RegKeys::GetValue(m_root, Key, u"Kept"_s, Default), u"old"_s);
    }

    // A batch whose every value is stored already, with its type, leaves the file as it
    // is (the comment typed by hand stays); any other value rewrites it.
    void batchOfStoredValuesLeavesTheFile_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("rewritten");
        // Exactly the form the store writes: commas and the lone blank in quotes, the number
        // tagged. Type and value both match, so nothing is set.
        QTest::newRow("every value as written") << QByteArray("C1=\"0, 0, 255\"\nN=@ByteArray(dword:0000000c)\nE=\" \"")
                                                << false;
        QTest::newRow("another colour") << QByteArray("C1=\"1, 2, 3\"\nN=@ByteArray(dword:0000000c)\nE=\" \"")
                                        << true;
        // N reads as the text "12", whose type differs from the tagged byte array, although
        // GetValue would return the same for both.
        QTest::newRow("a number typed as text") << QByteArray("C1=\"0, 0, 255\"\nN=12\nE=\" \"") << true;
        // Without quotes the colour is a list to QSettings, so it counts as different and is
        // written again as text.
        QTest::newRow("a colour typed as a list") << QByteArray("C1=0, 0, 255\nN=@ByteArray(dword:0000000c)\nE=\" \"")
                                                  << true;
        // E is not there, so its stored value is invalid and never equals the blank to be written.
        QTest::newRow("a value missing") << QByteArray("C1=\"0, 0, 255\"\nN=@ByteArray(dword:0000000c)") << true;
    }
    void batchOfStoredValuesLeavesTheFile()
    {
        QFETCH(QByteArray, stored);
        QFETCH(bool, rewritten);
        QDir().mkpath(m_dir.filePath(u"store"_s));
        QFile file(m_root);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // QSettings drops comments when it saves a file, so the first line tells whether the file
        // was rewritten.
        file.write("; typed by hand\n[Software.Tamrisk.Velmora.VoroZuve.Results.ForeColors]\n" + stored + '\n');
        file.close();
        {
            RegKeysBatch batch(m_root);
            batch.SetStringValue(Key, u"C1"_s, u"0, 0, 255"_s);
            batch.SetNumberValue(Key, u"N"_s, 12);
            batch.SetStringValue(Key, u"E"_s, QString());
            // Commit succeeds even when there was nothing to write.
            QVERIFY(batch.Commit());
        }
        // From here on the values must be the same whether or not the file was rewritten.
        QCOMPARE(ReadFile().contains(u"typed by hand"), !rewritten);
        QCOMPARE(RegKeys::GetValue(m_root, Key, u"C1"_s, Default), u"0, 0, 255"_s);
        QCOMPARE(RegKeys::GetValue(m_root, Key, u"N"_s, Default), u"12"_s);
        QCOMPARE(RegKeys::GetValue(m_root, Key, u"E"_s, Default), u" "_s);
        QVERIFY(ReadFile().contains(u"dword:0000000c"));
    }

    void parseFontStyle_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("face");
        QTest::addColumn<qint32>("size");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<bool>("underline");
        QTest::addColumn<qint32>("charset");
        QTest::newRow("six fields") << u"Narkisim, 18, 1, 0, 0, 177"_s << u"Narkisim"_s << 18 << true << false
                                    << false << 177;
        QTest::newRow("three fields") << u"Arial, 10, 1"_s << u"Arial"_s << 10 << true << false << false << 0;
        // The face is taken untrimmed, while the blank before the size does no harm.
        QTest::newRow("leading blank kept") << u" Arial, 10"_s << u" Arial"_s << 10 << false << false << false
                                            << 0;
        QTest::newRow("no blanks") << u"David,9,0,1,1,0"_s << u"David"_s << 9 << false << true << true << 0;
        // A flag needs a number above 0: -1 is off, 2 is on, and "x" reads as 0 and is off.
        QTest::newRow("flags: -1, 2, text") << u"F, 12, -1, 2, x, 177"_s << u"F"_s << 12 << false << true
                                            << false << 177;
        QTest::newRow("seventh field ignored") << u"F, 12, 0, 0, 1, 177, 99"_s << u"F"_s << 12 << false << false
                                               << true << 177;
        // ParseLong gives 0 for "12.5", not 12; the fields after it are read as usual.
        QTest::newRow("size not a whole number") << u"F, 12.5, 1"_s << u"F"_s << 0 << true << false << false << 0;
        QTest::newRow("face only") << u"JQ Hebrew Multimode"_s << u"JQ Hebrew Multimode"_s << 0 << false << false
                                   << false << 0;
        // Splitting an empty text gives one empty piece, so the other fields count as missing.
        QTest::newRow("empty") << QString() << QString() << 0 << false << false << false << 0;
        QTest::newRow("empty face") << u", 14, 1, 1, 1, 177"_s << QString() << 14 << true << true << true << 177;
        // The number still fits in 32 bits and is then limited to MaxFontSize.
        QTest::newRow("size near INT_MAX") << u"David, 2147483647, 1"_s << u"David"_s << 800 << true << false << false
                                           << 0;
        QTest::newRow("largest usable size") << u"David, 800"_s << u"David"_s << 800 << false << false << false << 0;
        QTest::newRow("just above it") << u"David, 801"_s << u"David"_s << 800 << false << false << false << 0;
        // Only the upper end is limited.
        QTest::newRow("negative size kept") << u"David, -5"_s << u"David"_s << -5 << false << false << false << 0;
    }
    void parseFontStyle()
    {
        QFETCH(QString, text);
        QFETCH(QString, face);
        QFETCH(qint32, size);
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        QFETCH(bool, underline);
        QFETCH(qint32, charset);
        const FontStyle style = ParseFontStyle(text);
        QCOMPARE(style.face, face);
        QCOMPARE(style.size, size);
        QCOMPARE(style.bold, bold);
        QCOMPARE(style.italic, italic);
        QCOMPARE(style.underline, underline);
        QCOMPARE(style.charset, charset);
    }

    void formatFontStyle()
    {
        // Italic is off between two flags that are on, so a mix-up with either neighbour would
        // show in the text.
        const FontStyle style{u"Narkisim"_s, 18, true, false, true, 177};
        QCOMPARE(FormatFontStyle(style), u"Narkisim, 18, 1, 0, 1, 177"_s);
        // The text has a blank after each comma, so this also shows that the numbers are read with
        // a leading blank.
        const FontStyle back = ParseFontStyle(FormatFontStyle(style));
        QCOMPARE(back.face, style.face);
        QCOMPARE(back.size, style.size);
        QCOMPARE(back.underline, style.underline);
        QCOMPARE(back.charset, style.charset);
    }

    // Random styles over the characters that matter; fixed seed, so a failure repeats.
    void parseFontStyleRandom()
    {
        // The comma is in twice, making it 2 of 19 characters, so that more texts have several
        // fields.
        const QString alphabet = u"0123456789-+ ,,aZ\u05D0\t"_s;
        QRandomGenerator rng(77);
        for (int round = 0; round < 3000; ++round) {
            QString text;
            // From 0 to 29 characters, so empty texts occur as well.
            const int length = int(rng.bounded(30));
            for (int i = 0; i < length; ++i)
                text += alphabet.at(rng.bounded(int(alphabet.size())));
            const QStringList pieces = text.split(u',');
            const FontStyle style = ParseFontStyle(text);
            // Splitting gives at least one piece, so the first is there even for an empty text.
            QCOMPARE(style.face, pieces.at(0));
            // The expected values come from ParseLong too, so this checks which piece feeds which
            // field, the size limit and the missing pieces, not the number parsing itself.
            QCOMPARE(style.size, pieces.size() > 1 ? qMin(ParseLong(pieces.at(1)), MaxFontSize) : 0);
            QCOMPARE(style.bold, pieces.size() > 2 && ParseLong(pieces.at(2)) > 0);
            QCOMPARE(style.charset, pieces.size() > 5 ? ParseLong(pieces.at(5)) : 0);
        }
    }
};

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestRegKeys)
#include "test_regkeys.moc"
