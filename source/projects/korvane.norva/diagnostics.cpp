// version, status and ports.
#include "source/projects/korvane.norva/korvane.norva.h"

void norva::post_version() {}
void norva::post_status() {}
void norva::list_ports() {}
