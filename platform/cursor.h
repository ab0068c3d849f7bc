// The software cursor draws scene images, so its class lives with them in scene/cursor.h.
#pragma once

#include "scene/cursor.h"
