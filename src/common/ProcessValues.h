#pragma once

#include <cstdint>

// The two process-wide values of a run: the login network type the lobby
// sends with the login reply (it orders the room servers), and the number of
// rooms entered so far. Both are touched on the main thread only.
namespace ProcessValues {
inline int16_t loginNetType = 0;
inline int32_t roomEntryCount = 0;
} // namespace ProcessValues
