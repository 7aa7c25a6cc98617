// Builds without the address sanitizer: nobody to tell.
#include "host/resume_stack.h"

namespace korvane {

void AnnounceResumeStack(const ResumeStack&) {}

}  // namespace korvane
