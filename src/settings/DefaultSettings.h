#pragma once

#include <QString>

namespace mavrelon::core {
struct AppState;
}

namespace mavrelon::settings {

// Writes every default display setting into the store at `root`, replacing what is
// stored, from DefaultFontName and DefaultFontSize of `state`; fills
// state.DefaultFontSizeText. Failed writes are not reported (start-up passes over them).
void WriteDefaultSettings(const QString &root, core::AppState &state);

} // namespace mavrelon::settings
