#pragma once
// Named points inside writes that must survive the process being killed (the photo intake, the generation backup,
// the open of an album), inside the changes of per-user files that two programs make at once (platform/UserFile.h),
// inside work whose failure must be reported (the unsorted box's refresh), and between the read of a photo and the
// write of the thumbnail made of it (a thumbnail made as its item is drawn). A test installs a hook that stops, probes
// or fails the process at a chosen point (a child process killed or held there, a second opener tried there, an error
// thrown there); without a hook reaching a point does nothing.
#include <functional>

using FaultPointHook = std::function<void(const char* point)>;

// Installs the hook (an empty function removes it).
void setFaultPointHook(FaultPointHook hook);
// Calls the hook, if any, with the point's name.
void ReachFaultPoint(const char* point);
