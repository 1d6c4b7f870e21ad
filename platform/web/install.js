// install.js -- makes the page installable and playable offline: registers the service worker
// (sw.js), which keeps the site's files once the page has loaded.
'use strict';
if ('serviceWorker' in navigator && window.isSecureContext) {
  window.addEventListener('load', function () {
    navigator.serviceWorker.register('sw.js').catch(function () {
      // Without a worker the page still plays; it only does not work offline.
    });
  });
}
