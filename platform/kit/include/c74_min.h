#pragma once
// For the one unit of an external that holds MIN_EXTERNAL. Min's own c74_min.h adds its out-of-line
// definitions here; the kit keeps them in its library, so this is the API alone.
#include "c74_min_api.h"
