// page.js -- starts the game on its page: fetches gobrun.wasm with a line telling how much has come,
// until the first frame shows; says so on the page when the game cannot load or start; and once
// the game has ended, plays again on a key, a click or a tap.
'use strict';
(function () {
  const status = document.getElementById('status');
  const here = document.currentScript.src;
  const beside = (AFile) => new URL(AFile, here).href;  // the site's files lie together, wherever it is put

  function say(AText) {
    status.textContent = AText;
  }

  function fail(AWhy) {
    const started = window.Module.gobrunFrames > 0;
    status.className = 'failed';
    status.hidden = false;
    say(`GobRun ${started ? 'has stopped' : 'could not start'}: ${AWhy}. Reload the page to try again.`);
  }

  const kilobytes = (ABytes) => Math.ceil(ABytes / 1024);

  // The module's bytes, read piece by piece so the line can count them.
  async function fetchModule(AFile) {
    const response = await fetch(beside(AFile), {credentials: 'same-origin'});
    if (!response.ok) throw new Error(`its code (${AFile}) did not load: HTTP ${response.status}`);
    const total = Number(response.headers.get('Content-Length')) || 0;
    if (!response.body) return new Uint8Array(await response.arrayBuffer());
    const reader = response.body.getReader();
    const pieces = [];
    let got = 0;
    for (;;) {
      const {done, value} = await reader.read();
      if (done) break;
      pieces.push(value);
      got += value.length;
      // A compressed transfer counts its length before decompression: then only the bytes so far.
      say(total >= got ? `Loading GobRun… ${kilobytes(got)} of ${kilobytes(total)} KB`
                       : `Loading GobRun… ${kilobytes(got)} KB`);
    }
    const bytes = new Uint8Array(got);
    let at = 0;
    for (const piece of pieces) {
      bytes.set(piece, at);
      at += piece.length;
    }
    return bytes;
  }

  // The loading line goes with the first frame the game shows.
  function watchFirstFrame() {
    if (window.Module.gobrunFrames > 0) status.hidden = true;
    else if (status.className !== 'failed') requestAnimationFrame(watchFirstFrame);
  }

  window.Module = {
    instantiateWasm(AImports, AReceive) {
      fetchModule('gobrun.wasm')
        .catch((e) => {
          throw new Error(e instanceof TypeError ? 'its code (gobrun.wasm) did not load: the network failed' : e.message);
        })
        .then((bytes) => WebAssembly.instantiate(bytes, AImports).catch((e) => {
          throw new Error(`this browser would not run its WebAssembly code (${e.message})`);
        }))
        .then((result) => AReceive(result.instance, result.module), (e) => fail(e.message));
      return {};  // the exports come later, through AReceive
    },
    onRuntimeInitialized: watchFirstFrame,
    onAbort(AWhat) {
      fail(`its code failed (${AWhat})`);
    },
  };

  const script = document.createElement('script');
  script.src = beside('gobrun.js');
  script.onerror = () => fail('its script (gobrun.js) did not load');
  document.body.appendChild(script);

  // The end line: any key (not a held one repeating), click or tap starts the game afresh.
  function again(AEvent) {
    if (!window.Module.gobrunEnded || AEvent.repeat) return;
    AEvent.preventDefault();
    location.reload();
  }
  window.addEventListener('keydown', again);
  window.addEventListener('pointerdown', again);
})();
