#pragma once

#include <QIcon>
#include <QString>

#include <functional>
#include <memory>

namespace mavrelon::query {
class frmMain;
}

namespace mavrelon::app {

// Process exit code when start-up stops at the database check.
inline constexpr int StartupFailedExitCode = 1;

// The program's start, step by step: the splash; the database check in the folder the
// settings name for the database, else in the program folder found from `executableDir`
// (a message, the splash closed and a null result when it fails); the hourglass while the state is filled, the default settings are written
// and the query window loads; then the splash closes and the query window is shown.
// `wire` runs on the loaded query window before it is shown (the program connects the
// windows of later layers there). Needs a QApplication.
std::unique_ptr<query::frmMain> RunStartup(const QString &executableDir,
                                           const std::function<void(query::frmMain &)> &wire = {});

// Gives the program's windows the icon that `icon` makes once the query window has been
// painted, or at once when another window (a start-up message) is shown before it: reading
// the icon theme costs about as much as building the query window, and the splash shows
// no icon. Needs a QApplication.
void SetWindowIconWhenShown(std::function<QIcon()> icon);

} // namespace mavrelon::app
