// input.js -- the page's side of touch: no long-press menu, and the line that tells a player on a
// touch screen how to play, shown only while the title screen is up. The fingers themselves are
// read by the game (platform/web/web_os.cpp).
'use strict';
(function () {
  window.addEventListener('contextmenu', function (e) { e.preventDefault(); });

  // Whether this is a touch screen, asked again only when the kind of pointer changes: the line is
  // looked at every animation frame, where asking costs as much as the rest together.
  const coarse = window.matchMedia('(pointer: coarse)');
  let touchScreen = false;
  const askTouchScreen = function () {
    touchScreen = navigator.maxTouchPoints > 0 || coarse.matches;
  };
  askTouchScreen();
  coarse.addEventListener('change', askTouchScreen);
  const hint = document.getElementById('touch-hint');
  function showHint() {
    const game = window.Module;
    const shown = touchScreen && !!game && !!game.calledRun && !game.gobrunEnded && game._GobRunShowsTitle() === 1;
    if (hint.hidden === shown) hint.hidden = !shown;
    if (!(game && game.gobrunEnded)) window.requestAnimationFrame(showHint);
  }
  if (hint) window.requestAnimationFrame(showHint);
})();
