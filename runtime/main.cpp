/*
 * Hands the process over to ProgramEntry, which never returns to main.
 */
#include "runtime/runtime.h"

int main() { korvane::ProgramEntry(); }
