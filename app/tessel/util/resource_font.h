#pragma once

#include <QString>

// Adds a font kept in the application's resources (":/assets/fonts/...") to the font
// database and returns its id, or -1 when the resource is missing or holds no font. An
// uncompressed resource is handed over in place, without a copy on the heap: the
// resources live as long as the program, and the font engine reads only the parts of
// the face it draws.
int addResourceFont(const QString &path);

// Adds the fonts that the screens use (Epilogue, Noto Naskh Arabic) from the resources
// (":/assets/fonts/") to the font database. Returns how many were added; a font that
// cannot be read is logged and skipped.
int registerBundledFonts();
