#pragma once
// The kit: the subset of the Min-API that our object uses, in the same shape and with the same
// names. What only the host side needs is in hosting/kit/hosting.h, out of the object's reach.
// Every unit of an external includes this header, except the one with MIN_EXTERNAL, which
// includes c74_min.h.
#include "c74/atom.h"
#include "c74/attribute.h"
#include "c74/external.h"
#include "c74/logger.h"
#include "c74/max.h"
#include "c74/message.h"
#include "c74/object_base.h"
#include "c74/ports.h"
#include "c74/queue.h"
#include "c74/symbol.h"
#include "c74/timer.h"
