#pragma once

#include <QString>

namespace mavrelon::core {

inline constexpr auto DatabaseFileName = u"Velmora.mdb";

// The folder of the executable when it holds the database (a build tree, a portable
// install), else ../share/mavrelon/ beside it (an installed program). The result ends
// with the platform's separator.
QString FindProgramFolder(const QString &executableDir);

// "File Velmora.mdb not found!": the same whatever the interface language, which is
// only chosen later in start-up.
QString DatabaseMissingMessage();

} // namespace mavrelon::core
