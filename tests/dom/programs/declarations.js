// Declaration lists: style attributes, cssText and style sheet blocks,
// with the shorthands that are split and those kept whole.
(function () {
  const el = document.createElement('div');
  document.body.appendChild(el);
  const read = (css, names) => {
    el.setAttribute('style', css);
    return names.map((name) => el.style[name]).join('|');
  };
  const sides = ['top', 'right', 'bottom', 'left'];
  check('!important is dropped, margin stays whole', read('color: red !important; margin:0px auto', ['color', 'margin']));
  check('!important with a blank after the bang', read('color: green ! important', ['color']));
  check('inset of one value', read('inset: 3px', sides));
  check('inset of two values', read('inset: 0px 10px', sides));
  check('inset of three values', read('inset: 1px 2px 3px', sides));
  check('inset of four values', read('inset: 1px 2px 3px 4px', sides));
  check('inset with calc', read('inset: calc(5% + 10px) 2px', sides));
  check('place-items of one value', read('place-items: center', ['alignItems', 'justifyItems']));
  check('place-content of two values', read('place-content: start end', ['alignContent', 'justifyContent']));
  check('property names in any case', read('COLOR: blue; Font-Size: 12px', ['color', 'fontSize']));
  check('a later declaration wins', read('color: red; color: blue', ['color']));
  check('pieces without a colon or a name are skipped', read('color; : red; width: 5px', ['color', 'width']));
  check('blanks around names and values', read('  width :  7px  ;  ', ['width']));
  check('a data URL keeps its semicolon', read('background-image: url("data:image/png;base64,AAAA"); width: 3px', ['backgroundImage', 'width']));
  check('a quoted semicolon', read('font-family: "a;b", serif; width: 4px', ['fontFamily', 'width']));
  check('hyphenated names in camel case', read('border-top-left-radius: 2px; z-index: 3', ['borderTopLeftRadius', 'zIndex']));
  check('margin is not split into sides', read('margin: 1px 2px', ['margin', 'marginTop']));

  el.removeAttribute('style');
  el.style.cssText = 'padding: 2px; z-index: 4';
  check('cssText written, names read', [el.style.padding, el.style.zIndex].join('|'));
  el.style.inset = '5px 6px';
  check('inset written through the style object', sides.map((name) => el.style[name]).join('|'));
  el.style.placeItems = 'end start';
  check('placeItems written through the style object', [el.style.alignItems, el.style.justifyItems].join('|'));

  // Rules: the player reads rule values through the style object, the
  // browser through the computed style.
  const style = document.createElement('style');
  style.textContent = '.d { color: rgb(1, 2, 3); background-image: url("data:image/png;base64,AAAA"); }';
  document.head.appendChild(style);
  const d = document.createElement('div');
  d.className = 'd';
  document.body.appendChild(d);
  const ruled = (name) => (isPlayer ? d.style[name] : getComputedStyle(d)[name]);
  check('a rule block with a data URL', [ruled('color'), ruled('backgroundImage')].join('|'));
  done();
})();
