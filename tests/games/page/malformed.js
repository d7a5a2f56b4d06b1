// Malformed markup, style text and selectors, each written the ways a game
// can write them; none may throw into the game. Loaded by styled.html.
(function () {
  var holder = document.createElement('div');
  document.body.appendChild(holder);
  var count = 0;
  var failures = [];
  function attempt(kind, input, action) {
    count++;
    try {
      action(input);
    } catch (e) {
      failures.push(kind + ' ' + JSON.stringify(String(input).slice(0, 40)) + ': ' + e);
    }
  }
  function repeat(text, n) { return new Array(n + 1).join(text); }

  var markup = [
    '<div', '<div class="a', "<div class='a>x", '</', '</>', '<>', '<<<>>>', '< div>', '<1div>', '<!--', '<!-- open',
    '<!-->', '<a b=>', '<a =b>', '<a/b>', '<a / >', '<a x="1"y="2">', '<div title="a>b">c</div>', '</div></div>text',
    '<b><i>x</b></i>', '<br></br>', '<img/>', '<script>', '<style>x{', '<svg><path d="M0 0 Z 1 2"/></svg>',
    '&', '&;', '&#;', '&#x;', '&#', '&#x110000;', '&#xD800;', '&#0;', '&#99999999999999999999999;', '&#x' + repeat('f', 40) + ';',
    '&amp', '&unknown;', '\u0000<b>\u0000</b>', '\ud800 lone surrogate', repeat('<div>', 5000), repeat('</p>', 5000),
    repeat('<a ', 20000), '<' + repeat('a', 50000), repeat('<a x="', 5000), repeat('&#', 20000), repeat('<!--', 10000),
  ];
  markup.forEach(function (m) {
    attempt('markup', m, function (text) {
      holder.innerHTML = text;
      holder.insertAdjacentHTML('beforeend', text);
      void holder.textContent;
      holder.querySelectorAll('div b');
    });
  });

  var styles = [
    ':', ';;;;', 'color', 'color:', ': red', '!important', 'color: red !important !important', 'width: calc(',
    'width: calc(((((', 'a:b:c', 'background: url(;', '"unterminated; color: red', "font-family: 'a", '}{', '@media {',
    '/* open', '{}', 'a{b', '}}}}', 'x{color:red', ',,,{color:red}', '>{color:red}', '[{x:y}', ':not({x:y}',
    'inset:', 'place-items:', 'place-content: ;', 'width: ' + repeat('calc(', 5000), 'color: ' + repeat('(', 5000),
    repeat('a:b;', 10000), 'x:' + repeat(' ', 50000) + '!important', repeat('.a ', 3000) + '{color:red}',
  ];
  styles.forEach(function (s) {
    attempt('style', s, function (text) {
      holder.setAttribute('style', text);
      holder.style.cssText = text;
      holder.style.inset = text;
      holder.style.setProperty('place-items', text);
      var sheet = document.createElement('style');
      sheet.textContent = text;
      document.head.appendChild(sheet);
    });
  });

  var selectors = [
    '', ' ', '>', '>>', ',', ',,', '[', '[x', '[x=', "[x='", '[x="]"]', '[=x]', ':not(', ':not(:not(:not(', '::', ':',
    '#', '.', '*', '**', 'a b > > c', ':first-child(', '(', ')', 'div:nth-child(2n+1)', 'a + b ~ c', '\\', '"',
    repeat(':not(', 3000), repeat('div ', 3000), repeat('div > ', 2000) + 'b', repeat('.a', 5000),
  ];
  selectors.forEach(function (s) {
    attempt('selector', s, function (text) {
      document.querySelector(text);
      document.querySelectorAll(text);
      holder.matches(text);
      holder.closest(text);
      document.getElementsByClassName(text);
    });
  });

  holder.innerHTML = repeat('<div>', 5000) + '<b>deep</b>';
  var deep = holder.querySelector('div b');
  console.log('malformed: ' + count + ' cases, ' + failures.length + ' exceptions; deep markup: ' +
    holder.getElementsByTagName('div').length + ' divs, ' + (deep && deep.closest('div > div') ? 'found' : 'lost'));
  failures.forEach(function (f) { console.log('exception: ' + f); });
  holder.remove();
})();
