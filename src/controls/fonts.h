#pragma once
// The program's two faces. The windows were drawn for "MS Sans Serif" at 11 pixels, and
// their boxes hold their texts only in a font of that width; the About window's title
// is a Times face. Where the system has these faces (Windows), they are used; elsewhere
// the metric-close Liberation faces compiled into the program, so that the windows look
// the same on every machine, whatever fonts it has installed.

#include <QFont>

namespace controls {

// The form font of every window, 11 pixels high.
QFont formFont();
// The About window's title face, bold, pixelSize high.
QFont titleFont(int pixelSize);

} // namespace controls
