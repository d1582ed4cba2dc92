#pragma once

namespace platform {

// Maps the Windows faces that the window names ("宋体", "MS Sans Serif") to
// faces found on this system, so fonts keep their names. Call before the
// first font with such a face is resolved; calling again changes nothing.
void InstallFontSubstitutes();

} // namespace platform
