#include "gild/gild.hpp"

int main() { return gild::run_main({}); }
