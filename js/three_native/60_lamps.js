// ---------------------------------------------------------------------
// Lamps
// ---------------------------------------------------------------------
function collectLights(r, scene) {
  const lc = { scene: scene, children: scene.children.length, frame: frameNo, sun: null,
    lamps: [], packs: [], sky: null, skyMode: 3, skyK: 1 };
  scene.traverseVisible(function (o) {
    if (o.isMesh && o.material && o.material.isShaderMaterial && o.material.uniforms) {
      if (!lc.sky) {
        const m = o.material, qz = qzOf(m);
        if (qz && qz.kind === 'sky') {
          lc.sky = m.uniforms; lc.skyMode = qz.mode === 'h2' ? 2 : 3; lc.skyK = qz.k == null ? 1 : qz.k;
        } else if (m.uniforms.top && m.uniforms.mid && m.uniforms.bot) {
          lc.sky = m.uniforms; lc.skyMode = 3; lc.skyK = 1;
        }
      }
      return;
    }
    const qz = qzOf(o);
    if (qz && qz.kind === 'lights') { lc.packs.push(o); return; }
    if (o.isDirectionalLight) { if (!lc.sun) lc.sun = o; }
    else if (o.isHemisphereLight || o.isAmbientLight || o.isPointLight || o.isSpotLight) lc.lamps.push(o);
  });
  r._lc = lc;
  return lc;
}

function writeLamp(arr, o, light) {
  const e = light.matrixWorld.elements, k = light.intensity;
  arr[o] = e[12]; arr[o + 1] = e[13]; arr[o + 2] = e[14];
  arr[o + 3] = light.distance || 0;
  arr[o + 4] = light.color.r * k; arr[o + 5] = light.color.g * k; arr[o + 6] = light.color.b * k;
  arr[o + 7] = light.decay == null ? 2 : light.decay;
  if (light.isSpotLight) {
    light.target.updateMatrixWorld();
    _v1.setFromMatrixPosition(light.target.matrixWorld).sub(_v2.set(e[12], e[13], e[14])).normalize();
    arr[o + 8] = _v1.x; arr[o + 9] = _v1.y; arr[o + 10] = _v1.z;
    arr[o + 11] = Math.cos(light.angle);
    arr[o + 12] = Math.cos(light.angle * (1 - (light.penumbra || 0)));
  } else {
    arr[o + 8] = 0; arr[o + 9] = 0; arr[o + 10] = 0; arr[o + 11] = -2; arr[o + 12] = 0;
  }
}

const frameLamps = [];
function writeLamps(lc, head, camPos) {
  let sr = 0, sg = 0, sb = 0, gr = 0, gg = 0, gb = 0, ar = 0, ag = 0, ab = 0;
  frameLamps.length = 0;
  for (const l of lc.lamps) {
    if (l.visible === false) continue;
    const k = l.intensity;
    if (l.isHemisphereLight) {
      sr += l.color.r * k; sg += l.color.g * k; sb += l.color.b * k;
      gr += l.groundColor.r * k; gg += l.groundColor.g * k; gb += l.groundColor.b * k;
    } else if (l.isAmbientLight) {
      ar += l.color.r * k; ag += l.color.g * k; ab += l.color.b * k;
    } else if (k > 0) {
      frameLamps.push(l);
    }
  }
  if (frameLamps.length > HEAD_LAMPS) {
    for (const l of frameLamps) {
      const e = l.matrixWorld.elements;
      const dx = e[12] - camPos.x, dy = e[13] - camPos.y, dz = e[14] - camPos.z;
      l._qzd = dx * dx + dy * dy + dz * dz;
    }
    frameLamps.sort(function (a, b) { return a._qzd - b._qzd; });
  }
  const nearest = Math.min(HEAD_LAMPS, frameLamps.length);
  for (let i = 0; i < nearest; i++) writeLamp(head, H_LIGHTS + i * LS, frameLamps[i]);
  head[H_LIGHT_COUNT] = nearest;

  const lamps = QZN.lamps;
  let total = 0;
  for (const l of frameLamps) {
    if (total >= MAXL) break;
    writeLamp(lamps, total * LS, l);
    total++;
  }
  for (const pack of lc.packs) {
    const qz = qzOf(pack), list = qz && qz.list;
    if (!list) continue;
    const avail = Math.floor(list.length / 8);
    const count = qz.count == null ? avail : Math.min(qz.count, avail);
    for (let i = 0; i < count && total < MAXL; i++) {
      const s = i * 8;
      if (!(list[s + 4] + list[s + 5] + list[s + 6] > 0)) continue;
      const o = total * LS;
      for (let j = 0; j < 8; j++) lamps[o + j] = list[s + j];
      lamps[o + 8] = 0; lamps[o + 9] = 0; lamps[o + 10] = 0; lamps[o + 11] = -2; lamps[o + 12] = 0;
      total++;
    }
  }
  head[H_LAMP_COUNT] = total;
  head[H_SKY] = sr; head[H_SKY + 1] = sg; head[H_SKY + 2] = sb;
  head[H_GROUND] = gr; head[H_GROUND + 1] = gg; head[H_GROUND + 2] = gb;
  head[H_AMBIENT] = ar; head[H_AMBIENT + 1] = ag; head[H_AMBIENT + 2] = ab;
}
