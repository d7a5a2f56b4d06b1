// Character references in markup text.
(function () {
  const holder = document.createElement('div');
  document.body.appendChild(holder);
  const codes = (markup) => {
    holder.innerHTML = markup;
    return Array.from(holder.textContent).map((ch) => ch.codePointAt(0).toString(16)).join(',');
  };
  const text = (markup) => {
    holder.innerHTML = markup;
    return holder.textContent;
  };
  check('nbsp, decimal and hexadecimal', codes('&nbsp;&#8212;&#x41;&#X42;'));
  check('the five markup characters', text('&amp;&lt;&gt;&quot;&apos;'));
  check('upper-case names', text('&AMP;&LT;&GT;&QUOT;'));
  check('dashes, guillemets and quotes', codes('&mdash;&ndash;&laquo;&raquo;&lsaquo;&rsaquo;&lsquo;&rsquo;&rdquo;'));
  check('signs', codes('&middot;&bull;&times;&minus;&plusmn;&le;&ge;&ne;&hellip;&copy;&deg;&euro;&check;'));
  check('arrows', codes('&larr;&rarr;&uarr;&darr;'));
  check('low double quotation mark', codes('&ldquo;'));
  check('thin, en and em spaces', codes('&thinsp;&ensp;&emsp;'));
  check('soft hyphen and joiners', codes('a&shy;&zwj;&zwnj;b'));
  check('a name missing from the table stays', text('&foo; &Foo;'));
  check('references past U+10FFFF, surrogates and zero', codes('&#x110000;&#xD800;&#0;&#99999999999;'));
  check('a reference without its semicolon', text('&amp x &#65 y'));
  check('a plain ampersand', text('fish & chips'));
  check('one text node with the entity decoded', [holder.childNodes.length, holder.firstChild.nodeType].join(','));
  done();
})();
