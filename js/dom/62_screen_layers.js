// ---------------------------------------------------------------------
// Screen layers: the visible 2D canvases that sit directly in the body are
// listed every frame in QZN.layers, in document order, for the renderer to
// draw over the scene.

// Visibility `collapse` hides as `hidden` does outside tables.
function isShown(element) {
  const style = element.style;
  return style.display !== 'none' && style.visibility !== 'hidden' && style.visibility !== 'collapse' && !element.hidden;
}

// Shown itself, with every ancestor below the body, and attached to it.
function isVisible(element) {
  for (let node = element; node; node = node.parentNode) {
    if (node === doc.body) return true;
    if (!isShown(node)) return false;
  }
  return false;
}

function layerOpacity(canvas) {
  const value = canvas.style.opacity;
  if (value === undefined || value === null || value === '') return 1;
  const opacity = Number(value);
  return Number.isNaN(opacity) ? 1 : opacity;
}

// The layers as [id, left, top, width, height, opacity] in CSS pixels.
function canvasLayers() {
  const layers = [];
  const body = doc.body;
  if (!body) return layers;
  for (const node of body.childNodes) {
    if (node.tagName !== 'CANVAS' || node._is3d || !node._w || !node._h || !isVisible(node)) continue;
    const box = node.getBoundingClientRect();
    layers.push([node._id, box.left, box.top, box.width, box.height, layerOpacity(node)]);
  }
  return layers;
}

function writeLayers(layers) {
  const out = QZN.layers;
  if (!out) return;
  const count = Math.min(layers.length, Math.floor((out.length - 1) / 6));
  out[0] = count;
  for (let k = 0; k < count; k++) {
    for (let i = 0; i < 6; i++) out[1 + 6 * k + i] = layers[k][i];
  }
}
