// Tokenises the demo's and the tutorial's scripts with the TextMate engine the editor uses
// (vscode-textmate on vscode-oniguruma) and checks that every instruction, label, string and
// comment gets its scope, then a table of single lines for the finer scopes.
'use strict';
const fs = require('fs');
const path = require('path');
const vsctm = require('vscode-textmate');
const oniguruma = require('vscode-oniguruma');

const root = path.resolve(__dirname, '..', '..', '..');
const grammarPath = path.join(__dirname, '..', 'syntaxes', 'advscript.tmLanguage.json');

async function loadGrammar() {
  const wasm = fs.readFileSync(require.resolve('vscode-oniguruma/release/onig.wasm')).buffer;
  await oniguruma.loadWASM(wasm);
  const registry = new vsctm.Registry({
    onigLib: Promise.resolve({
      createOnigScanner: (sources) => new oniguruma.OnigScanner(sources),
      createOnigString: (s) => new oniguruma.OnigString(s),
    }),
    loadGrammar: async (scopeName) => {
      if (scopeName !== 'source.advscript') return null;
      return vsctm.parseRawGrammar(fs.readFileSync(grammarPath, 'utf8'), grammarPath);
    },
  });
  return registry.loadGrammar('source.advscript');
}

// Each line's tokens: {text, start, end, scopes}.
function tokenise(grammar, text) {
  let state = vsctm.INITIAL;
  return text.split('\n').map((line) => {
    const r = grammar.tokenizeLine(line, state);
    state = r.ruleStack;
    return r.tokens.map((t) => ({
      text: line.substring(t.startIndex, t.endIndex),
      start: t.startIndex,
      end: t.endIndex,
      scopes: t.scopes,
    }));
  });
}

// The innermost scope of the character at `column`.
function scopeAt(tokens, column) {
  const t = tokens.find((tok) => column >= tok.start && column < tok.end);
  return t ? t.scopes[t.scopes.length - 1] : '';
}

// Where the pieces of a line stand, read the way the engine reads a line (the oracle the
// grammar is checked against): a label, an instruction name, strings, a comment.
function pieces(line) {
  const out = [];
  const start = line.search(/\S/);
  if (start < 0) return out;
  if (line[start] === ';') return [{ kind: 'comment', column: start }];
  const label = /^\s*([^\s:;"]+):/.exec(line);
  if (label) return [{ kind: 'label', column: start }];
  out.push({ kind: 'instruction', column: start });
  let quoted = false;
  for (let i = line.indexOf(' ', start) < 0 ? line.length : line.indexOf(' ', start); i < line.length; ++i) {
    const c = line[i];
    if (quoted) {
      if (c === '\\') ++i;
      else if (c === '"') quoted = false;
      continue;
    }
    if (c === '"') {
      quoted = true;
      out.push({ kind: 'string', column: i });
    } else if (c === ';') {
      out.push({ kind: 'comment', column: i });
      break;
    }
  }
  return out;
}

const expectedScope = {
  comment: /^comment\.line\.semicolon\.advscript$/,
  label: /^entity\.name\.label\.advscript$/,
  instruction: /^keyword\.[a-z.]+\.advscript$/,
  string: /^punctuation\.definition\.string\.begin\.advscript$/,
};

// Single lines and the scope each piece gets.
const cases = [
  ['  mov $a, "x"', '$a', 'variable.language.register.advscript'],
  ['  localint $12', '$12', 'variable.parameter.local.advscript'],
  ['  push -3', '-3', 'constant.numeric.integer.advscript'],
  ['  push 2.5', '2.5', 'constant.numeric.float.advscript'],
  ['  push "a \\" b"', '\\"', 'constant.character.escape.advscript'],
  ['  push "a \\" b"', ' b', 'string.quoted.double.advscript'],
  ['  call door, setpos', 'door', 'variable.other.object.advscript'],
  ['  call door, setpos', 'setpos', 'entity.name.function.call.advscript'],
  ['  call [which], [verb]', 'which', 'variable.other.indirect.advscript'],
  ['  cthis clicked', 'clicked', 'entity.name.function.call.advscript'],
  ['  clparent room, clicked', 'room', 'entity.other.inherited-class.advscript'],
  ['  clparent room, clicked', 'clicked', 'entity.name.function.call.advscript'],
  ['class room', 'room', 'entity.name.type.advscript'],
  ['module inventory ; the bag', 'inventory', 'entity.name.type.advscript'],
  ['module inventory ; the bag', '; the bag', 'comment.line.semicolon.advscript'],
  ['game hall', 'game', 'keyword.declaration.advscript'],
  ['method keydown', 'keydown', 'entity.name.function.advscript'],
  ['end method', 'method', 'keyword.declaration.advscript'],
  ['parent room', 'room', 'entity.other.inherited-class.advscript'],
  ['  je not_escape', 'not_escape', 'variable.other.label.advscript'],
  ['  jae again ; loop', 'jae', 'keyword.control.jump.advscript'],
  ['  new img, door', 'img', 'support.type.advscript'],
  ['  new room, kitchen', 'room', 'entity.name.type.advscript'],
  ['  new img, door', 'door', 'variable.other.object.advscript'],
  ['again: mov x, 1', 'mov x, 1', 'comment.line.ignored.advscript'],
  ['  ret;', 'ret;', 'invalid.illegal.instruction.advscript'],
  ['  frobnicate a', 'frobnicate', 'invalid.illegal.instruction.advscript'],
  ['  push "open', 'open', 'string.quoted.double.advscript'],
];

async function main() {
  const grammar = await loadGrammar();
  const failures = [];
  const scripts = ['games/demo/scripts/meadow', 'games/tutorial/scripts/tworooms'];
  for (const file of scripts) {
    const text = fs.readFileSync(path.join(root, file), 'utf8');
    const lines = text.split('\n');
    const tokens = tokenise(grammar, text);
    const seen = { comment: 0, label: 0, instruction: 0, string: 0 };
    lines.forEach((line, n) => {
      for (const p of pieces(line)) {
        const scope = scopeAt(tokens[n], p.column);
        seen[p.kind]++;
        if (!expectedScope[p.kind].test(scope))
          failures.push(`${file}:${n + 1}: the ${p.kind} at column ${p.column + 1} has ${scope}: ${line}`);
      }
    });
    for (const kind of Object.keys(seen))
      if (seen[kind] === 0) failures.push(`${file}: no ${kind} was found to check`);
    console.log(`${file}: ${lines.length} lines, ` +
      Object.entries(seen).map(([k, v]) => `${v} ${k}s`).join(', '));
  }
  for (const [line, piece, scope] of cases) {
    const [tokens] = tokenise(grammar, line);
    const column = line.indexOf(piece);
    for (let c = column; c < column + piece.length; ++c) {
      const got = scopeAt(tokens, c);
      if (got !== scope) {
        failures.push(`"${line}": "${piece}" has ${got}, not ${scope}`);
        break;
      }
    }
  }
  console.log(`${cases.length} single-line cases`);
  if (failures.length) {
    for (const f of failures) console.error(f);
    process.exit(1);
  }
  console.log('grammar: all scopes as expected');
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
