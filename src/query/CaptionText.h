#pragma once

// The family caption's prefix as UTF-8, without Qt, so that mavrelon-cli's front writes
// the same caption as the query window.
namespace mavrelon::query::text {

inline constexpr char FamilyCaptionPrefix[] = "קבוצה: ";

} // namespace mavrelon::query::text
