#pragma once

class QString;

// Shows a modal information box titled "About" with a single OK button.
// Closing it never ends the program, even when the main window is hidden
// to the tray and the box was the last visible window.
void showAboutBox(const QString &text);
