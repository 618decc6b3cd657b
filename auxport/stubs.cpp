/*
 * Gives three aux methods empty bodies, so calling them does nothing.
 */
#include "source/projects/korvane.norva/korvane.norva.h"
void norva::open_aux(const atoms&) {}
void norva::send_aux(const atoms&) {}
void norva::close_aux() {}
