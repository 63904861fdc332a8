#pragma once

// On SIGTERM or SIGHUP (a logout or a shutdown) the program closes its windows as the close box does and
// leaves the event loop, instead of being killed with whatever was on screen.
void closeOnTermination();

// True once such a signal arrived (it may come before the event loop runs, while a start-up box is up).
bool terminationRequested();
