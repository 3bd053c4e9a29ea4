#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace mavrelon::app {

// Start-up's import of an Access Velmora.mdb: its cache, found or imported by the
// mavrelon-cli beside the program, with a progress dialog over `parent` when it takes
// more than a second. Nothing when the import failed (the damaged-file message has been
// shown) or the user cancelled it.
std::optional<QString> ImportAccessDatabase(QWidget *parent, const QString &source, const QString &executableDir);

} // namespace mavrelon::app
