// Joins the parts of an embedded script: the .js files of one folder of js/,
// in name order, inside one strict-mode function scope, so that the parts
// share their declarations and none of them leaks into the page.
//   node tools/join_script.js js/dom out/dom.js
// Tests that run the embedded scripts in node require joinScript instead.
'use strict';
const fs = require('fs');
const path = require('path');

function joinScript(folder) {
  const parts = fs.readdirSync(folder).filter((name) => name.endsWith('.js')).sort();
  const body = parts.map((name) => fs.readFileSync(path.join(folder, name), 'utf8')).join('\n');
  return "(function () {\n'use strict';\n" + body + '})();\n';
}

module.exports = { joinScript };

if (require.main === module) {
  const [folder, out] = process.argv.slice(2);
  fs.mkdirSync(path.dirname(out), { recursive: true });
  fs.writeFileSync(out, joinScript(folder));
}
