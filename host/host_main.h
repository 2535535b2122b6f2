#pragma once

// The program's entry: hands the arguments to QApplication unchanged, reads the bundled
// configuration, registers the platform implementations, makes the main window, starts
// the application in it and runs until the last window closes. Returns the exit status:
// 0 after a normal quit, 1 when start-up fails (the reason is printed, and shown when
// there is a screen to show it on).
int hostMain(int argc, char *argv[]);
