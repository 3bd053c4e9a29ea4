#pragma once

// What mavrelon-cli's front writes itself, shared with the Qt program: the exit codes and
// the messages of a look-up or sources query that found nothing (UTF-8, without Qt).
namespace mavrelon::cli {

// 0 done, 1 nothing found, 2 a usage error or a database that cannot be used, 3 the
// output could not be written (standard output, a file, the printer).
inline constexpr int ExitNotFound = 1;
inline constexpr int ExitError = 2;
inline constexpr int ExitNotWritten = 3;

inline constexpr char NameNotFoundMessage[] = "לא נמצא";
inline constexpr char NoSourcesMessage[] = "לא נמצאו מקורות";

} // namespace mavrelon::cli
