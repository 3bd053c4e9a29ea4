/*
 * Checks that WriteDefaultSettings puts the expected value under each key, follows the face and
 * size of the state, and overwrites what was changed since. The tests write to a store in a
 * temporary folder and read it back through RegKeys::GetValue. The store is removed before each
 * test and data row, so a value found there was written by that same run.
 */
#include "settings/DefaultSettings.h"
#include "settings/RegKeys.h"

#include "core/AppState.h"

#include <QTemporaryDir>
#include <QTest>

using namespace mavrelon;
using namespace mavrelon::settings;
using namespace Qt::StringLiterals;

namespace {

// Data rows and tests give keys without the product prefix, as WriteDefaultSettings joins the same
// prefix to its own keys.
QString Full(const QString &key)
{
    return QString::fromUtf16(ProductPrefix) + key;
}

// The state as start-up leaves it; the expected texts below rely on it giving the face Narkisim
// and the size 12.
core::AppState StartupState()
{
    core::AppState state;
    core::InitialiseAfterStartup(state, u"/tmp/"_s, 1037);
    return state;
}

} // namespace

class TestDefaultSettings final : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString m_root;

private slots:
    // QTest calls this before each test function and each data row.
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_root = m_dir.filePath(u"settings.ini"_s);
        QFile::remove(m_root);
    }

    void everyDefault_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        // Written out again instead of shared with the tables in the code, so an unintended change
        // there fails here; an intended one must be made in both places.
        const QStringList fore = {u"0, 0, 0"_s, u"255, 0, 0"_s, u"0, 0, 0"_s, u"255, 0, 255"_s, u"255, 255, 0"_s};
        const QStringList back = {u"255, 255, 255"_s, u"110, 220, 185"_s, u"192, 192, 192"_s, u"192, 192, 192"_s,
                                  u"255, 0, 0"_s};
        // Two windows, five colours and two kinds of key make 20 rows.
        for (const QString &window : {u"Results"_s, u"Bibliography"_s}) {
            for (int i = 0; i < 5; ++i) {
                const QString name = u"C%1"_s.arg(i);
                QTest::addRow("%s fore %s", qPrintable(window), qPrintable(name))
                    << window + u"\\ForeColors"_s << name << fore.at(i);
                QTest::addRow("%s back %s", qPrintable(window), qPrintable(name))
                    << window + u"\\BackColors"_s << name << back.at(i);
            }
        }
        // Only the Results window has this value; Bibliography has no counterpart.
        QTest::newRow("extract background") << u"Results\\BackColors"_s << u"TaktzirText"_s << u"192, 192, 192"_s;
        const QString fonts = u"DataBases\\Velmora"_s;
        QTest::newRow("N0") << fonts << u"N0"_s << u"Narkisim, 12, 0, 0, 0, 177"_s;
        QTest::newRow("N1") << fonts << u"N1"_s << u"Narkisim, 12, 0, 0, 0, 177"_s;
        QTest::newRow("N2") << fonts << u"N2"_s << u"Narkisim, 12, 1, 0, 0, 177"_s;
        QTest::newRow("N3") << fonts << u"N3"_s << u"Narkisim, 12, 1, 0, 0, 177"_s;
        QTest::newRow("N4") << fonts << u"N4"_s << u"Narkisim, 12, 0, 1, 0, 177"_s;
        // The size is 12 + 2, and the face is not the one from the state.
        QTest::newRow("N5") << fonts << u"N5"_s << u"JQ Hebrew Multimode, 14, 0, 0, 0, 0"_s;
        QTest::newRow("N6") << fonts << u"N6"_s << u"JQ Hebrew Multimode, 14, 0, 0, 0, 0"_s;
        QTest::newRow("Topics") << fonts << u"Topics"_s << u"Narkisim, 12, 0, 0, 0, 177"_s;
        QTest::newRow("Numbers") << fonts << u"Numbers"_s << u"Narkisim, 12, 0, 0, 0, 177"_s;
        QTest::newRow("extract font size") << u"DataBases\\General"_s << u"TaktzirFontSize"_s << u"12"_s;
    }
    void everyDefault()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        core::AppState state = StartupState();
        WriteDefaultSettings(m_root, state);
        // The marker tells a value that was never written from one stored as empty.
        QCOMPARE(RegKeys::GetValue(m_root, Full(key), value, u"<missing>"_s), expected);
        QCOMPARE(state.DefaultFontSizeText, u"12"_s);
    }

    void followsTheState()
    {
        // Overriding both fields after start-up shows that the styles are built from the state: N2
        // takes the new face and 9, N5 keeps its own face and takes 9 + 2 = 11.
        core::AppState state = StartupState();
        state.DefaultFontName = u"David"_s;
        state.DefaultFontSize = 9;
        WriteDefaultSettings(m_root, state);
        QCOMPARE(state.DefaultFontSizeText, u"9"_s);
        const QString fonts = Full(u"DataBases\\Velmora"_s);
        QCOMPARE(RegKeys::GetValue(m_root, fonts, u"N2"_s, {}), u"David, 9, 1, 0, 0, 177"_s);
        QCOMPARE(RegKeys::GetValue(m_root, fonts, u"N5"_s, {}), u"JQ Hebrew Multimode, 11, 0, 0, 0, 0"_s);
        QCOMPARE(RegKeys::GetValue(m_root, Full(u"DataBases\\General"_s), u"TaktzirFontSize"_s, {}), u"9"_s);
    }

    void restartRestoresChangedValues()
    {
        core::AppState state = StartupState();
        WriteDefaultSettings(m_root, state);
        const QString back = Full(u"Results\\BackColors"_s);
        const QString general = Full(u"DataBases\\General"_s);
        QVERIFY(RegKeys::SetStringValue(m_root, back, u"C1"_s, u"1, 2, 3"_s));
        // Puts text where a number belongs, so the second run has to replace the type as well as
        // the value.
        QVERIFY(RegKeys::SetStringValue(m_root, general, u"TaktzirFontSize"_s, u"big"_s));
        // Both names differ in case from the defaults. They resolve to the existing entry, so this
        // overwrites N0 itself, and the second run must restore it.
        QVERIFY(RegKeys::SetStringValue(m_root, Full(u"databases\\velmora"_s), u"n0"_s, u"Arial, 30"_s));

        // A fresh state, as the next start of the program would have.
        core::AppState again = StartupState();
        WriteDefaultSettings(m_root, again);
        QCOMPARE(RegKeys::GetValue(m_root, back, u"C1"_s, {}), u"110, 220, 185"_s);
        QCOMPARE(RegKeys::GetValue(m_root, general, u"TaktzirFontSize"_s, {}), u"12"_s);
        QCOMPARE(RegKeys::GetValue(m_root, Full(u"DataBases\\Velmora"_s), u"N0"_s, {}),
                 u"Narkisim, 12, 0, 0, 0, 177"_s);
    }

    void unwritableStoreIsPassedOver()
    {
        // A regular file stands where the store's folder should be, so the store cannot be
        // created.
        QFile blocker(m_dir.filePath(u"blocker"_s));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        core::AppState state = StartupState();
        WriteDefaultSettings(blocker.fileName() + u"/settings.ini"_s, state);
        // The call returns normally, and the size text is filled although nothing could be stored.
        QCOMPARE(state.DefaultFontSizeText, u"12"_s);
    }
};

QTEST_GUILESS_MAIN(TestDefaultSettings)
#include "test_default_settings.moc"
