// The program given a command: it runs it without a window, and without a display.
#pragma once

// Whether the arguments ask for a command (or its help) rather than for the window.
bool IsCommandLine(int argc, char** argv);
// Reads the arguments, runs the command and returns the exit status: 0 done, 1 refused or failed,
// 2 a usage error.
int RunCommandLine(int argc, char** argv);
