#include "core/AppState.h"

#include <QTest>

using namespace mavrelon::core;
using namespace Qt::StringLiterals;

class TestAppState final : public QObject
{
    Q_OBJECT
private slots:
    void valuesAfterStartup()
    {
        AppState state;
        state.HebrewInterface = false;
        state.HebrewDisplay = false;
        state.SelectedNames = {u"x"_s};
        state.BookKindFilter = u"R"_s;
        state.CommunityFilter = u"A"_s;

        InitialiseAfterStartup(state, u"/opt/mavrelon/"_s, 1033);

        QCOMPARE(state.ProgramFolder, u"/opt/mavrelon/"_s);
        // Hebrew whatever the system is: a non-Hebrew locale must not switch it off.
        QVERIFY(state.HebrewInterface);
        QVERIFY(state.HebrewDisplay);
        QCOMPARE(state.SystemLCID, 1033);
        QCOMPARE(state.PrintMargin, qint16(200));
        QCOMPARE(state.DefaultFontName, u"Narkisim"_s);
        QCOMPARE(state.DefaultFontSize, 12);
        // Filled by the defaults writer, not here; the query state belongs to the query.
        QVERIFY(state.DefaultFontSizeText.isEmpty());
        QCOMPARE(state.SelectedNames, QStringList{u"x"_s});
        QCOMPARE(state.BookKindFilter, u"R"_s);
        QCOMPARE(state.CommunityFilter, u"A"_s);
    }

    void freshStateBeforeAnyQuery()
    {
        const AppState state;
        QVERIFY(state.SelectedNames.isEmpty());
        QVERIFY(state.BookKindFilter.isEmpty());
        QVERIFY(state.CommunityFilter.isEmpty());
        QVERIFY(!state.ShowFullText);
    }

    void oneInstance()
    {
        QCOMPARE(&State(), &State());
    }
};

QTEST_APPLESS_MAIN(TestAppState)
#include "test_appstate.moc"
