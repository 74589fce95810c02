#pragma once

namespace vexiltest
{

// JUCE installs its forgiving X error handler only in stand-alone applications: in a plug-in, and
// in a program that hosts one, that is the host's job, and real hosts do it. Without a window
// manager (as under Xvfb) some window-manager atoms JUCE reads do not exist, and Xlib's default
// handler would end the whole process at the first such request. A test program that opens a
// hosted plug-in's editor calls this first.
void installForgivingXErrorHandler();

} // namespace vexiltest
