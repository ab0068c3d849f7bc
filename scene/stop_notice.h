// Whether stopping an animation, a timer or a walk raises its finish event ("onfinish"): a
// stop the script asked for or a run that came to its end does; a stop on the way to something
// else (a new walk, a reset) does not.
#pragma once

namespace adv {

enum class StopNotice { kSilent, kNotify };

}  // namespace adv
