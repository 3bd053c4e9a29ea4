#pragma once

namespace mavrelon::print {

// True when the system's default printer exists and answers a question about its
// settings. Opens no job and changes nothing; every failure is false.
bool PrinterReady();

} // namespace mavrelon::print
