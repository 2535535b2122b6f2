// Says no coroutine keyword itself: the coroutine that it uses is defined inline in a
// header that a header of its own includes. check_coawait_args_test.sh copies this folder
// into a checkout of its own and expects the check to select this file for it and to find
// the fault planted there. No target compiles it.
#include "held_view.h"

int heldViewValue()
{
    return HeldView(std::make_shared<int>(1)).value();
}
