// The view tests' main: the same as the headless one, with an offscreen QApplication. Chosen by
// a file rather than a definition, so both test libraries share one precompiled header's flags.
#define BRINDLEX_TEST_GUI
#include "TestMain.cpp"
