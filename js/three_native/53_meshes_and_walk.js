// ---------------------------------------------------------------------
// Meshes
// ---------------------------------------------------------------------
const _instanceWorld = new T.Matrix4();

function isSky(m) {
  return kindOf(m) === 'sky' || !!(m.uniforms && m.uniforms.top);
}

function writeMesh(obj) {
  const list = Array.isArray(obj.material) ? obj.material : null;
  const first = list ? list[0] : obj.material;
  if (!first || first.visible === false) return;
  const firstKind = kindOf(first);
  if (first.isShaderMaterial && firstKind !== 'voxel') {
    if (!isSky(first)) { walk.skipped++; walk.reasons.add('shader'); }
    return;
  }
  if (first.map && texId(first.map) === 0) {
    walk.skipped++;
    if (first.map.isDataTexture) walk.reasons.add('datatexture');
  }
  if (!qzOf(first) && first.onBeforeCompile !== T.Material.prototype.onBeforeCompile) {
    walk.reasons.add('onBeforeCompile');
  }
  if (first.clippingPlanes && first.clippingPlanes.length) walk.reasons.add('clipping');
  if (!obj.isInstancedMesh && !obj.isSkinnedMesh && !seen(obj, obj.geometry)) return;

  const water = firstKind === 'water' ? qzOf(first).u : null;
  let g;
  if (water) g = waterGeo(obj, water);
  else if (obj.isSkinnedMesh || hasMorphPose(obj)) g = posedGeo(obj);
  else g = obj.geometry;
  if (!g) return;

  const parts = list && g.groups && g.groups.length ? groupGeos(g) : null;
  const count = parts ? parts.length : 1;
  for (let p = 0; p < count; p++) {
    const m = parts ? list[parts[p].mi] : (list ? list[0] : obj.material);
    if (!m || m.visible === false) continue;
    if (m.isShaderMaterial && kindOf(m) !== 'voxel') continue;
    const gid = geoId(parts ? parts[p].geo : g);
    if (!gid) continue;
    const col = m.color || WHITE;
    if (obj.isInstancedMesh) writeInstances(obj, m, gid, col);
    else if (add(gid, m, obj.matrixWorld, col.r, col.g, col.b, obj) && water) {
      editFlags(WATER, 0);
      const o = (walk.n - 1) * DS;
      QZN.draws[o + 28] = +valueOf(water.uT) || 0;
      QZN.draws[o + 29] = +valueOf(water.uG) || 0;
    }
    if (walk.full) return;
  }
}

function writeInstances(obj, m, gid, col) {
  const count = obj.count | 0;
  walk.instances += count;
  const I = obj.instanceMatrix.array;
  const W = obj.matrixWorld.elements;
  if (kindOf(m) === 'voxel') {
    for (let i = 0; i < count; i++) {
      _instanceWorld.fromArray(I, i * 16).premultiply(obj.matrixWorld);
      if (!add(gid, m, _instanceWorld, 1, 1, 1, obj)) return;
    }
    return;
  }
  const c = prep(m);
  const bits = shadowBits(obj) | faceBits(c.side, W);
  const order = obj.renderOrder || 0;
  const tints = obj.instanceColor ? obj.instanceColor.array : null;
  for (let i = 0; i < count; i++) {
    let r = col.r, g = col.g, b = col.b;
    if (tints) { r *= tints[i * 3]; g *= tints[i * 3 + 1]; b *= tints[i * 3 + 2]; }
    if (!addI(gid, c, W, I, i * 16, r, g, b, bits, order)) return;
  }
}

// ---------------------------------------------------------------------
// The walk
// ---------------------------------------------------------------------
function visit(obj) {
  if (walk.full) return;
  if (obj.isLOD && obj.autoUpdate !== false) obj.update(walk.camera);
  const m = obj.material;
  if (obj.isSprite) {
    if (m && m.visible !== false) writeSprite(obj);
  } else if (obj.isPoints) {
    if (!m || m.visible === false) return;
    const qz = qzOf(m);
    if (qz && qz.kind === 'particles') writeParticles(obj, qz);
    else writePoints(obj);
  } else if (obj.isLine) {
    if (m && m.visible !== false && !Array.isArray(m)) writeLine(obj);
  } else if (obj.isMesh) {
    writeMesh(obj);
  }
}

function writeScene(scene, camera) {
  walk.n = 0; walk.instances = 0; walk.skipped = 0; walk.full = false;
  walk.reasons.clear();
  walk.camera = camera;
  const ce = camera.matrixWorld.elements;
  walk.camPos.set(ce[12], ce[13], ce[14]);
  walk.camRight.set(ce[0], ce[1], ce[2]).normalize();
  walk.camUp.set(ce[4], ce[5], ce[6]).normalize();
  walk.camBack.set(ce[8], ce[9], ce[10]).normalize();
  camera.matrixWorld.decompose(_v1, walk.camQuat, _v2);
  walk.frustum.setFromProjectionMatrix(_m1.multiplyMatrices(camera.projectionMatrix, camera.matrixWorldInverse));
  scene.traverseVisible(visit);
  return walk.n;
}
