// main.cpp - the show, on the real machine.
#include "driver/demo.h"

int main(int argc, char** argv)
{
    return demoMain(argc, argv);
}
