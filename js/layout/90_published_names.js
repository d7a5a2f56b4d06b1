// ---------------------------------------------------------------------
// Published names.

G.__cssParse = cssParse;
G.__htmlParse = htmlParse;
G.__matches = matches;
G.__selectorKey = selectorKey;
G.__declarationDropped = declarationDropped;
G.__queryAll = queryAll;
G.__layoutPaint = layoutPaint;
G.__paintOne = paintOne;
G.__pageUpdate = pageUpdate;
