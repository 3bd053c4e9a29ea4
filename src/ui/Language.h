#pragma once

#include <QString>

class QWidget;

// The interface language: window titles and the texts that have Hebrew and English twins.
namespace mavrelon::ui {

// The title of every message box.
QString ProgramTitle();

enum class WindowId { Main, Results, Bibliography, Extract, Books, NamesData };

QString HebrewWindowTitle(WindowId window);
QString EnglishWindowTitle(WindowId window);
// The title chosen by HebrewInterface of the application state.
QString WindowTitle(WindowId window);

// `hebrew` or its English twin, chosen by HebrewInterface.
QString Text(const QString &hebrew, const QString &english);

// Called by every window but the splash from its load handler, once its controls exist.
// With a Hebrew interface it changes nothing: windows here take Unicode titles, so the
// Hebrew title reads correctly whatever the system's locale.
void ApplyLanguage(QWidget *window);
// The adaptation for an interface without Hebrew: Arial captions, captions reversed when
// HebrewDisplay is False, the English title (found by the window's object name).
void AdaptToLatinWindows(QWidget *window);

// "*מסומן*": what a rich text view shows at a marked source.
QString MarkedMessageText();

} // namespace mavrelon::ui
