#pragma once

class QWidget;

// Tells the user, in a message over `window`, when the update checker finds a newer
// version, with a button that opens its page. Nothing is downloaded or installed.
void installUpdateNotice(QWidget *window);
