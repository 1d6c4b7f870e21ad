// web.h -- what the browser back end's files share: the page's stage and its gesture hooks.
#pragma once

namespace web {

// Removes every page listener the back end installed; the stage stops answering.
void DetachPage();
// Replaces the stage with the line that tells the game has ended.
void ShowEnded();

// The speed tool's build of the page (GOBRUN_WEB_TIMING, tools/web/web_timing.cpp) marks where the
// RGBA conversion starts and ends; the shipped page marks nothing.
#ifdef GOBRUN_WEB_TIMING
void MarkConversion(bool AEnd);
#else
inline void MarkConversion(bool) {}
#endif

}  // namespace web
