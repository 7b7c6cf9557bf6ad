#pragma once

// Loads the browser module (libTivanoWeb.so, from the installation folder) at the first
// pane asked for: the browser engine, its libraries and its helper processes
// stay out of the program until a page is shown.

#include "WebPane.h"

class QWidget;

inline constexpr const char* WebModuleName = "libTivanoWeb.so";

// Called before the application object exists. The program loads no OpenGL
// driver (its windows paint with the raster engine and pages are composited
// in software); the engine still reads the application's shared OpenGL
// context, which is then made invalid at no cost; and as root the engine's
// sandbox is off, since the engine refuses it.
void PrepareForWebPanes();
// Called once the application object exists, which has read the choice of no
// OpenGL: programs the client starts keep theirs.
void FinishPreparingForWebPanes();

// A new pane, a child of parent; nullptr when the module cannot be loaded
// (the reason goes to the debug log; the user is told once).
WebPane* CreateWebPane(QWidget* parent);
