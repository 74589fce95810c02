/*
 * Swaps Xlib's process-wide error handler for one that discards protocol errors.
 */
#include "ForgivingXErrors.h"

#include <X11/Xlib.h>

namespace vexiltest
{
namespace
{
int ignoreXError(Display*, XErrorEvent*)
{
    // Xlib ignores this value; returning at all keeps the process alive.
    return 0;
}
} // namespace

void installForgivingXErrorHandler()
{
    XSetErrorHandler(ignoreXError);
}

} // namespace vexiltest
