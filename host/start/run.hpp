#pragma once

// Builds the application and runs it until its window closes; the process's exit status.
// A failed start is reported on standard error and gives a non-zero status.
int run(int argc, char** argv);
