// ---------------------------------------------------------------------
// Texture ids
// ---------------------------------------------------------------------
// Textures still alive per canvas or image: the native copy is released
// only when the last of them is disposed and the element is not shown in
// the page.
const imageUsers = new WeakMap();

function inPage(el) {
  if (typeof document === 'undefined') return false;
  let top = el;
  while (top && top.parentNode) top = top.parentNode;
  return top !== el && (top === document || top === document.documentElement);
}

// The texture lets go of its element, which is released when nothing
// else holds it.
function releaseImage(t) {
  t.removeEventListener('dispose', onTextureDispose);
  const img = t.__qzImage;
  t.__qzDrop = false;
  t.__qzImage = null;
  if (!img) return;
  const users = imageUsers.get(img);
  if (users) users.delete(t);
  if (!users || users.size === 0) {
    imageUsers.delete(img);
    if (!inPage(img) && typeof img._drop === 'function') img._drop();
  }
}

function onTextureDispose(event) { releaseImage(event.target); }

function texId(t) {
  const img = t && t.image;
  if (!img) return 0;
  if (t.__qzDrop && t.__qzImage !== img) releaseImage(t);  // it shows another element now
  if (typeof img._drop === 'function' && !t.__qzDrop) {
    t.__qzDrop = true;
    t.__qzImage = img;
    let users = imageUsers.get(img);
    if (!users) { users = new Set(); imageUsers.set(img, users); }
    users.add(t);
    t.addEventListener('dispose', onTextureDispose);
  }
  return img._id || 0;
}
