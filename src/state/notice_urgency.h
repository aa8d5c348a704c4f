#pragma once

namespace halcyrix {

// How pressing a notice is: the freedesktop urgency levels, sent as the
// notice's "urgency" hint.
enum class NoticeUrgency : unsigned char { Low = 0, Normal = 1, Critical = 2 };

} // namespace halcyrix
