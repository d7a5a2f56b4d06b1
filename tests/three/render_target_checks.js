// A game for the player that draws into render targets through the real
// QZN.renderTarget, straight and through three.js's WebGLRenderTarget and
// readRenderTargetPixels, in its first animation frame; it quits with code
// 7 when every check held, and a failed check throws, which ends the game
// with 2.
(function () {
  'use strict';
  function check(ok, what) { if (!ok) throw new Error('check failed: ' + what); }
  function pixel(bytes, width, x, y) {
    const o = (y * width + x) * 4;
    return Array.from(bytes.subarray(o, o + 4)).join();
  }

  // Before the first frame there is no renderer to draw with.
  check(QZN.renderTarget(QZN.draws, QZN.head, 0, 4, 4, 0, 0, 0, 1) === undefined, 'no target during start-up');

  const r = new THREE.WebGLRenderer();
  requestAnimationFrame(function () {
    // The native: clamped sizes, encoded clear colours, alpha as given.
    const head = QZN.head;
    let px = QZN.renderTarget(QZN.draws, head, 0, 0, 0, 1, 0, 0, 1);
    check(px instanceof Uint8Array && px.length === 4, '0 x 0 gives one pixel, ' + (px && px.length));
    check(pixel(px, 1, 0, 0) === '255,0,0,255', 'red clear ' + pixel(px, 1, 0, 0));
    px = QZN.renderTarget(QZN.draws, head, 0, 3000, 10, 0.5, 0.5, 0.5, 0.4);
    check(px.length === 2048 * 10 * 4, '3000 wide gives 2048, ' + px.length);
    check(pixel(px, 2048, 2047, 9) === '188,188,188,102', 'grey clear ' + pixel(px, 2048, 2047, 9));
    check(QZN.renderTarget(QZN.draws, head.subarray(0, 319), 0, 4, 4, 0, 0, 0, 1) === undefined, 'short header');
    check(QZN.renderTarget(null, head, 0, 4, 4, 0, 0, 0, 1) === undefined, 'no draws');

    // three.js: a red quad over the upper half of an 8 x 8 target cleared
    // blue. Its geometry is sent in this very frame.
    const scene = new THREE.Scene();
    const cam = new THREE.OrthographicCamera(-1, 1, 1, -1, 0.1, 10);
    cam.position.z = 5;
    const quad = new THREE.Mesh(new THREE.PlaneGeometry(2, 1), new THREE.MeshBasicMaterial({ color: 0xff0000 }));
    quad.position.y = 0.5;
    scene.add(quad);
    r.setClearColor(0x0000ff, 1);
    const rt = new THREE.WebGLRenderTarget(8, 8);
    r.setRenderTarget(rt);
    r.render(scene, cam);
    r.setRenderTarget(null);
    const buf = new Uint8Array(8 * 4);
    r.readRenderTargetPixels(rt, 0, 7, 8, 1, buf);  // WebGL counts rows from the bottom
    check(pixel(buf, 8, 3, 0) === '255,0,0,255', 'top row red ' + pixel(buf, 8, 3, 0));
    r.readRenderTargetPixels(rt, 0, 0, 8, 1, buf);
    check(pixel(buf, 8, 3, 0) === '0,0,255,255', 'bottom row blue ' + pixel(buf, 8, 3, 0));

    // A target wider than the clamp reads back unsheared at 2048 wide.
    const wide = new THREE.WebGLRenderTarget(3000, 4);
    r.setRenderTarget(wide);
    r.render(scene, cam);
    r.setRenderTarget(null);
    const two = new Uint8Array(2 * 4);
    r.readRenderTargetPixels(wide, 2046, 3, 2, 1, two);
    check(pixel(two, 2, 1, 0) === '255,0,0,255', 'wide top row red ' + pixel(two, 2, 1, 0));
    r.readRenderTargetPixels(wide, 2046, 0, 2, 1, two);
    check(pixel(two, 2, 1, 0) === '0,0,255,255', 'wide bottom row blue ' + pixel(two, 2, 1, 0));

    // Cleared alone, a target reads the clear colour of the moment it was
    // cleared (encoded, alpha as given); clear(false) leaves it as it is,
    // and a render after a clear draws over it.
    const one = new Uint8Array(4);
    r.setClearColor(0x161616, 0.4);
    const cleared = new THREE.WebGLRenderTarget(4, 4);
    r.setRenderTarget(cleared);
    r.clear();
    r.setRenderTarget(null);
    r.setClearColor(0x00ff00, 1);
    r.readRenderTargetPixels(cleared, 1, 1, 1, 1, one);
    check(pixel(one, 1, 0, 0) === '22,22,22,102', 'cleared alone ' + pixel(one, 1, 0, 0));
    const steps = [
      ['clearColor', () => r.clearColor(), '0,255,0,255'],
      ['clear(false)', () => r.clear(false, true, true), '0,255,0,255'],
      ['clear, render', () => { r.clear(); r.render(scene, cam); }, '255,0,0,255'],
    ];
    for (const [what, step, top] of steps) {
      r.setRenderTarget(rt);
      step();
      r.setRenderTarget(null);
      r.readRenderTargetPixels(rt, 3, 7, 1, 1, one);
      check(pixel(one, 1, 0, 0) === top, what + ' ' + pixel(one, 1, 0, 0));
    }

    QZN.quit(7, 'ok');
  });
})();
