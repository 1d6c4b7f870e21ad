// web_timing.h -- where the browser back end marks the RGBA conversion for the speed tool's build
// of the page (GOBRUN_WEB_TIMING, tools/web/web_timing.cpp); the shipped page marks nothing.
#pragma once

namespace web {

#ifdef GOBRUN_WEB_TIMING
void MarkConversion(bool AEnd);
#else
inline void MarkConversion(bool) {}
#endif

}  // namespace web
