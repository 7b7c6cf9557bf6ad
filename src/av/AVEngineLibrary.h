#pragma once

// The AV control library, libKelmor.so beside the program (or on the
// library path), loaded at the first request and kept; null when it or its
// factory is missing, which a debug line tells: the frames then show no
// pictures.

#include "IAVEngine.h"

CreateAVEngineFunction AVEngineFactory();
