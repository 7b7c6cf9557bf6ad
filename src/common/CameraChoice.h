#pragma once

// The camera the user chose, "VideoDrvIndex": its position among the
// system's cameras, kept in "AVSet.ini" (section "AVSet") for the video
// device dialog and in the settings store (organisation "ZedaRavu") for the
// media control and the room engine. "禁用" is stored as -1, and any value
// that names no listed camera (negative, too large, not a number, an
// unreadable file) means "禁用" too, so a camera plugged in later is never
// taken against the user's choice.

#include <QString>

namespace CameraChoice {

constexpr int Disabled = -1;

// The listed camera the stored text names, else Disabled.
int Named(const QString& stored, int cameraCount);
// The choice in "AVSet.ini" at path; a missing value is the first camera.
int FromFile(const QString& path, int cameraCount);
// The choice in the settings store; a missing value is the first camera.
int FromSettings(int cameraCount);
// The choice (a camera's position, or Disabled) into both stores.
void Store(int choice, const QString& path);

} // namespace CameraChoice
