#pragma once
// The author's details shown in the About box: kept here, in one place.

// postal code and town
inline constexpr const char* autor_anschrift = "D-04109 Leipzig";
inline constexpr const char* autor_email = "quendrik@example.org";
