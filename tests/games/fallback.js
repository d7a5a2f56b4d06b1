// Reports a missing browser interface the way engines do, or (with the
// mode "rejection" in QZN settings) leaves it to an async function's
// promise that nobody handles.
function frame() {
  if ((window.__QZ_SETTINGS || {}).mode === 'rejection') {
    (async function startAudio() { new AudioWorkletNode(); })();
  } else {
    try {
      new AudioWorkletNode();
    } catch (e) {
      console.error(String(e));
    }
  }
  QZN.quit();
}
