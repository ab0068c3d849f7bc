// Arguments of built-in methods that name other script objects.
#pragma once

#include "scene/image.h"

namespace adv {

// The image a popped name stands for. A name of no object is the lookup's fatal error ("no such
// var:"); an object that is not an image gives one message line and null, so the method does
// nothing with it. `who` names the method in the message ("button set").
Image* PopImageArg(const char* who);
// The same, with the name "null" meaning none (null, no message).
Image* PopImageOrNullArg(const char* who);
// The popped value as the text of a method argument (never null).
String PopTextArg();

}  // namespace adv
