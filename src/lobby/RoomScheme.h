#pragma once

// The "room:" links of the hall pages. The scheme is registered with the
// browser engine before the application object exists (so that scripted
// clicks reach the page's navigation check too) and is refused by a handler
// when a page would load it.

class QWebEngineProfile;

void RegisterRoomScheme();
void InstallRoomSchemeHandler(QWebEngineProfile* profile);
