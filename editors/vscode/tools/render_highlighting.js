// Writes an HTML page of a script coloured by the extension's grammar, through the editor's own
// TextMate engine, with the colours of the editor's "Dark Modern" theme for the usual scopes.
// editors/vscode/README.md's picture is this page of a part of the demo, taken with a
// headless browser:
//
//   cd editors/vscode/test && npm ci          # vscode-textmate, vscode-oniguruma
//   node ../tools/render_highlighting.js ../../../games/demo/scripts/meadow 127 170 > /tmp/h.html
//   chromium --headless --hide-scrollbars --window-size=900,880 \
//     --screenshot=../images/highlighting.png /tmp/h.html
'use strict';
const fs = require('fs');
const path = require('path');
const modules = path.join(__dirname, '..', 'test', 'node_modules');
const vsctm = require(path.join(modules, 'vscode-textmate'));
const oniguruma = require(path.join(modules, 'vscode-oniguruma'));

const [file, first = '1', last = '40'] = process.argv.slice(2);
const grammarPath = path.join(__dirname, '..', 'syntaxes', 'advscript.tmLanguage.json');

// The first matching prefix wins.
const colours = [
  ['comment', '#6A9955'],
  ['string', '#CE9178'],
  ['constant.character.escape', '#D7BA7D'],
  ['constant.numeric', '#B5CEA8'],
  ['keyword.control', '#C586C0'],
  ['keyword', '#569CD6'],
  ['entity.name.type', '#4EC9B0'],
  ['entity.other.inherited-class', '#4EC9B0'],
  ['support.type', '#4EC9B0'],
  ['entity.name.function', '#DCDCAA'],
  ['entity.name.label', '#D7BA7D'],
  ['variable.other.label', '#D7BA7D'],
  ['variable.language', '#569CD6'],
  ['variable.parameter', '#9CDCFE'],
  ['variable', '#9CDCFE'],
  ['invalid', '#F44747'],
];

function colourOf(scopes) {
  for (let i = scopes.length - 1; i >= 0; --i)
    for (const [prefix, colour] of colours) if (scopes[i].startsWith(prefix)) return colour;
  return '#CCCCCC';
}

const escape = (s) => s.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');

async function main() {
  await oniguruma.loadWASM(fs.readFileSync(path.join(modules, 'vscode-oniguruma/release/onig.wasm')).buffer);
  const registry = new vsctm.Registry({
    onigLib: Promise.resolve({
      createOnigScanner: (s) => new oniguruma.OnigScanner(s),
      createOnigString: (s) => new oniguruma.OnigString(s),
    }),
    loadGrammar: async () => vsctm.parseRawGrammar(fs.readFileSync(grammarPath, 'utf8'), grammarPath),
  });
  const grammar = await registry.loadGrammar('source.advscript');
  const lines = fs.readFileSync(file, 'utf8').split('\n');
  let state = vsctm.INITIAL;
  const out = [];
  lines.forEach((line, n) => {
    const r = grammar.tokenizeLine(line, state);
    state = r.ruleStack;
    if (n + 1 < Number(first) || n + 1 > Number(last)) return;
    const spans = r.tokens.map((t) =>
      `<span style="color:${colourOf(t.scopes)}">${escape(line.substring(t.startIndex, t.endIndex))}</span>`);
    out.push(`<span class="n">${n + 1}</span>${spans.join('')}`);
  });
  process.stdout.write(`<!doctype html><html><head><meta charset="utf-8"><style>
body{margin:0;background:#1F1F1F}
pre{margin:0;padding:10px 0;font:14px/19px 'DejaVu Sans Mono',monospace;color:#CCCCCC}
.n{display:inline-block;width:40px;margin-right:16px;text-align:right;color:#6E7681}
.tab{background:#181818;color:#FFFFFF;font:13px sans-serif;padding:8px 16px;border-bottom:1px solid #2B2B2B}
</style></head><body><div class="tab">${escape(path.basename(file))} — advengine script</div><pre>
${out.join('\n')}
</pre></body></html>
`);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
