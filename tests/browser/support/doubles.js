// Stand-ins for the natives that the browser environment calls, installed
// before dom.js so that its start-up (the store load) already sees them.
// globalThis.__setup, written by the test first, says what they answer:
//   store        text that QZN.storeLoad answers ('' when absent)
//   saveAnswer   what QZN.storeSave answers (1 when absent)
//   decodes      true: PNG, JPEG and WebP data URLs decode to 4 x 2 images,
//                anything else to null; false: QZN.image answers undefined,
//                as a player without the image decoder does
//   bridge       true: QZN.bridge is set
//   realStore    true: the real store natives and clock stay
(function () {
  'use strict';
  const G = globalThis;
  const setup = G.__setup || {};
  const seen = { saves: [], images: [], dropped: [], quits: [] };
  G.__seen = seen;

  if (!setup.realStore) {
    let clock = 0;
    G.__setClock = (ms) => { clock = ms; };
    QZN.clock = () => clock;
    QZN.storeLoad = () => (setup.store === undefined ? '' : setup.store);
    QZN.storeSave = (text) => {
      seen.saves.push([clock, text]);
      return setup.saveAnswer === undefined ? 1 : setup.saveAnswer;
    };
  }
  QZN.quit = (...args) => { seen.quits.push(args); };

  let nextImage = 1000000;
  QZN.image = (url) => {
    seen.images.push(url);
    if (!setup.decodes) return undefined;
    return /^data:image\/(png|jpeg|webp);base64,/.test(url) ? [nextImage++, 4, 2] : null;
  };
  QZN.dropImage = (id) => { seen.dropped.push(id); };
  if (setup.bridge) QZN.bridge = true;

  // Logs the JSON text of a global expression's value for the test to read.
  G.__value = (source) => {
    const value = (0, eval)(source);
    QZN.log('= ' + (value === undefined ? 'undefined' : JSON.stringify(value)));
  };
})();
