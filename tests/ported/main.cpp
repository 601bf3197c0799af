// The ported suite: its cases register themselves in their files.
#include "gild/test.hpp"

int main(int argc, char** argv) { return gild::run_main(argc, argv); }
