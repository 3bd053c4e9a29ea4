#pragma once

// The fixed texts at the top of every printed page, in logical (reading) order. The
// publisher's name ends where the address under it ends, so it must be no wider than the
// address, or its start falls outside the printable area.
namespace mavrelon::print {

inline constexpr auto AuthorityName = u"המועצה הארצית לתיעוד שמות";
inline constexpr auto DepartmentName = u"מחלקת הרישום והיוחסין";
inline constexpr auto SystemTitle = u"מערכת Velmora";
inline constexpr auto PublisherName = u"מכון תמריסק למחשוב";
inline constexpr auto PublisherAddress = u"רחוב הנביאים 12, ירושלים";

} // namespace mavrelon::print
