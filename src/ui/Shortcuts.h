#pragma once

class QAbstractButton;
class QWidget;

namespace mavrelon::ui {

// Ctrl+C, Ctrl+S and Ctrl+P (the platform's copy, save and print keys) anywhere in
// `window` press its copy, save and print buttons, so they run the buttons' own commands
// and do nothing while a button is disabled.
void AddOutputShortcuts(QWidget *window, QAbstractButton *copy, QAbstractButton *save, QAbstractButton *print);

} // namespace mavrelon::ui
