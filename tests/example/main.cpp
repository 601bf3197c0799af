// The example suite: cases written with GILD_TEST in two files, one table.

#include "cases.hpp"
#include "gild/gild.hpp"

int main(int argc, char** argv) {
  return gild::run_main(argc, argv, {.table = gild::join_tables({parsing_cases(), ordering_cases()})});
}
