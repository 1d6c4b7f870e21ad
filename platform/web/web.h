// web.h -- what the browser back end's files share: the page's stage and its gesture hooks.
#pragma once

namespace web {

// Removes every page listener the back end installed; the stage stops answering.
void DetachPage();
// Replaces the stage with the line that tells the game has ended.
void ShowEnded();

}  // namespace web
