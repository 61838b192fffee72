/*
 * Entry point: the exit status is whatever app_main returns.
 */
#include "main/app_main.h"

int main() {
  return nimbra::main::app_main();
}
