// input.js -- the page's side of touch: no long-press menu, and the line that tells a player on a
// touch screen how to play, shown only while the title screen is up. The fingers themselves are
// read by the game (platform/web/web_os.cpp).
'use strict';
(function () {
  window.addEventListener('contextmenu', function (e) { e.preventDefault(); });

  const touchScreen = function () {
    return navigator.maxTouchPoints > 0 || window.matchMedia('(pointer: coarse)').matches;
  };
  function showHint() {
    const hint = document.getElementById('touch-hint');
    if (!hint) return;
    const game = window.Module;
    const onTitle = !!game && !!game.calledRun && !game.gobrunEnded && game._GobRunShowsTitle() === 1;
    hint.hidden = !(onTitle && touchScreen());
    if (!(game && game.gobrunEnded)) window.requestAnimationFrame(showHint);
  }
  window.requestAnimationFrame(showHint);
})();
