#pragma once

// Registers the bundled fonts (text, icons, colour emoji) and makes the text family, with the
// emoji family behind it, the application's font, so every platform draws the same.
void installAppFonts();
