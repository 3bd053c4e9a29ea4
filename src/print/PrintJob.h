#pragma once

#include "settings/FontStyle.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace mavrelon::core {
struct AppState;
}

namespace mavrelon::print {

class PrinterDevice;

// A print style: the settings value name it was read from and the font it names.
struct PrintStyle final {
    QString Name;
    settings::FontStyle Font;
};

// What the query heading prints, read from the query and results windows at the moment
// of printing, so that the engine depends on no window.
struct QueryHeading final {
    QString TypedName;             // the name box's current text
    QString FamilyType;            // the current family's Type: "M" for a man's name
    QString FamilyDescription;     // its Description; an absent value is empty
    QStringList ListNames;         // every name of the names list, in list order
    QStringList SelectedNames;     // one empty entry when none was chosen
    QString BookKindFilter;        // "", "R" or "S"
    QString CommunityFilter;       // "", "A" or "S"
    bool MarkedOnly = false;       // "marked sources only" is ticked
};

// The inputs of one job besides its print text.
struct PrintSetup final {
    QString SettingsRoot;          // the settings store the styles are read from
    bool HebrewInterface = true;
    qint16 PrintMargin = 200;      // twips
    QueryHeading Heading;          // used when the document is printed with its title
};

// HebrewInterface, PrintMargin, SelectedNames and both filters from the application
// state; the caller adds the window inputs of the heading.
PrintSetup SetupFromState(const core::AppState &state, const QString &settingsRoot);

// The values the engine shares for the length of one job. Lengths in twips.
struct PrintState final {
    qint16 PrintMargin = 200;
    qint16 BottomMargin = 100;
    qint32 LineWidth = 0;          // changed by "*Q*"
    qint32 FullLineWidth = 0;      // LineWidth at the start of the job
    QString StyleKey;
    bool TopicsMode = false;
    bool RightToLeftLine = true;
    QStringList LineBuffer;        // the items of the printed line being collected
    qint16 LineCount = 0;
    qint32 Indent = 0;
    qint32 ColumnMark = 0;         // 0 when not set
    QList<PrintStyle> PrintStyles;
    qint16 PrintStyleCount = 0;
    float AverageLetterWidth = 0;  // the unit of "*X*" and "*G*"
};

// One print job: turns the print text that the rich text view exports into pages on a
// printer, with the letterhead on every page and, when asked, the query heading on the
// first. The view has broken the lines already; the job places the runs of each line.
class PrintJob final
{
public:
    PrintJob(PrinterDevice &printer, PrintSetup setup);
    PrintJob(const PrintJob &) = delete;
    PrintJob &operator=(const PrintJob &) = delete;

    // The whole job, from the first page to the end of the document. `withTitle` prints
    // the query heading on the first page. True when the printer took the document.
    bool PrintDocument(const QString &text, bool withTitle);

    // The same job with its print text given a piece at a time, so that a long one is
    // never held whole: BeginDocument, the pieces in order (split anywhere), EndDocument.
    // The printer is given what PrintDocument gives it for the pieces joined.
    void BeginDocument(bool withTitle);
    void FeedDocument(QStringView piece);
    bool EndDocument();

    // The text from 1-based `pos` up to the next CR (or the end); `pos` moves past the
    // CR and the one character after it, unread. At the end of `text`, `pos` ends
    // beyond its length.
    static QString ReadLine(const QString &text, qint32 &pos);

    // The parts of a job, public so that tests drive them one at a time.
    void BuildPrintStyles();
    void AddPrintStyle(const QString &valueName, const QString &fallbackDefault);
    // Prints LineBuffer[0 .. LineCount - 1] as one line; the height of its runs.
    qint16 PrintLine();
    void PrintPageHeader();
    void PrintQueryLine();
    void PrintGroupBlock();
    void PrintSelectionLine();
    void PrintScopeLine();
    QString QueryLineText() const;
    QString JoinListNames() const;
    QString JoinSelectedNames() const;
    void PrintRightAligned(const QString &text);
    void PrintWrapped(QString text);

    PrintState &State() { return m_state; }
    const PrintState &State() const { return m_state; }
    const PrintSetup &Setup() const { return m_setup; }

private:
    void StartBody();
    // One line of the print text, in order; the first two are the style key and the
    // topics mode.
    void ReadTextLine(const QString &line);
    // The lines of `text` up to the last one that is whole, with `atEnd` all of it; how
    // many characters they took.
    qsizetype ReadLines(QStringView text, bool atEnd);
    void ApplyStyle(const PrintStyle &style);
    void SetHeadingFont(bool underline);
    // Reversed for a left-to-right interface.
    QString InReadingOrder(const QString &text) const;

    PrinterDevice &m_printer;
    PrintSetup m_setup;
    PrintState m_state;
    bool m_withTitle = false;
    int m_linesRead = 0;
    double m_y = 0;         // the heights PrintLine reported on this page
    QString m_pending;      // print text fed and not read yet
};

} // namespace mavrelon::print
