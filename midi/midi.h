#pragma once
// The MIDI layer as the object sees it.
#include "midi/midi_in.h"
#include "midi/midi_out.h"
#include "midi/observer.h"
#include "midi/system.h"
