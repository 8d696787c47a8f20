#include "App/BrindlexApp.h"

int main(int argc, char **argv)
{
    return BrindlexApp::run(argc, argv);
}
