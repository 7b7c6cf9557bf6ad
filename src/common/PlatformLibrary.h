#pragma once

// Loads one of the platform's libraries by name: first from the application
// directory, then from the standard search path. The handle is never closed;
// a library once loaded stays for the life of the program.

// The handle, or nullptr (with the loader's reason in the debug log, after
// the caller's name).
void* OpenPlatformLibrary(const char* fileName, const char* caller);
