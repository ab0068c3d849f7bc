// The extension as the editor runs it, against the real engine program: extension.js is loaded
// with a stand-in for the editor's `vscode` module that records what the extension registers,
// then a script is opened, changed, completed, hovered, followed and outlined through the
// providers, and the server is shut down.
//
//   node client_test.js ADVENGINE SCRIPT
'use strict';
const fs = require('fs');
const path = require('path');
const Module = require('module');

const [enginePath, scriptPath] = process.argv.slice(2);
if (!enginePath || !scriptPath) {
  console.error('usage: node client_test.js ADVENGINE SCRIPT');
  process.exit(2);
}

// --- the stand-in for the editor ---
class Position {
  constructor(line, character) { Object.assign(this, { line, character }); }
}
class Range {
  constructor(start, end) { Object.assign(this, { start, end }); }
}
const listeners = { open: [], change: [], close: [] };
const providers = {};
const diagnostics = new Map();
let debugFactory = null;
const vscode = {
  Position,
  Range,
  Location: class { constructor(uri, range) { Object.assign(this, { uri, range }); } },
  Uri: { parse: (s) => ({ toString: () => s }) },
  Diagnostic: class { constructor(range, message, severity) { Object.assign(this, { range, message, severity }); } },
  CompletionItem: class { constructor(label, kind) { Object.assign(this, { label, kind }); } },
  Hover: class { constructor(contents, range) { Object.assign(this, { contents, range }); } },
  MarkdownString: class { constructor(value) { this.value = value; } },
  DocumentSymbol: class {
    constructor(name, detail, kind, range, selectionRange) {
      Object.assign(this, { name, detail, kind, range, selectionRange, children: [] });
    }
  },
  DebugAdapterExecutable: class { constructor(command, args) { Object.assign(this, { command, args }); } },
  workspace: {
    getConfiguration: () => ({ get: (key) => (key === 'path' ? enginePath : undefined) }),
    workspaceFolders: [],
    textDocuments: [],
    onDidOpenTextDocument: (f) => listeners.open.push(f),
    onDidChangeTextDocument: (f) => listeners.change.push(f),
    onDidCloseTextDocument: (f) => listeners.close.push(f),
  },
  window: {
    createOutputChannel: () => ({ append: () => {}, appendLine: (l) => console.log(`[log] ${l}`), dispose: () => {} }),
  },
  languages: {
    createDiagnosticCollection: () => ({ set: (uri, list) => diagnostics.set(uri.toString(), list), dispose: () => {} }),
    registerCompletionItemProvider: (sel, p) => (providers.completion = p),
    registerHoverProvider: (sel, p) => (providers.hover = p),
    registerDefinitionProvider: (sel, p) => (providers.definition = p),
    registerReferenceProvider: (sel, p) => (providers.references = p),
    registerDocumentSymbolProvider: (sel, p) => (providers.symbols = p),
  },
  debug: { registerDebugAdapterDescriptorFactory: (type, f) => (debugFactory = { type, f }) },
};
const resolve = Module._resolveFilename;
Module._resolveFilename = function (request, ...rest) {
  return request === 'vscode' ? 'vscode' : resolve.call(this, request, ...rest);
};
require.cache.vscode = { id: 'vscode', filename: 'vscode', loaded: true, exports: vscode };

// --- the session ---
const failures = [];
const check = (ok, what) => { if (!ok) failures.push(what); };
const uri = 'file://' + path.resolve(scriptPath);
let text = fs.readFileSync(scriptPath, 'utf8');
let version = 1;
const doc = { uri: vscode.Uri.parse(uri), languageId: 'advscript', get version() { return version; }, getText: () => text };
const lineOf = (needle) => text.split('\n').findIndex((l) => l.includes(needle));
const at = (needle, word) => new Position(lineOf(needle), text.split('\n')[lineOf(needle)].indexOf(word) + 1);

async function waitFor(test, what) {
  for (let i = 0; i < 300; ++i) {
    if (test()) return true;
    await new Promise((r) => setTimeout(r, 50));
  }
  failures.push(`no ${what} within 15 s`);
  return false;
}

async function main() {
  const extension = require(path.join(__dirname, '..', 'extension.js'));
  const context = { subscriptions: [] };
  extension.activate(context);
  for (const f of listeners.open) f(doc);
  await waitFor(() => diagnostics.has(uri), 'diagnostics after opening');
  check((diagnostics.get(uri) || []).length === 0, 'the tutorial has no problems');

  text = text.replace('call key, hide\ninit_done:', 'call key, hdie\ninit_done:');
  ++version;
  diagnostics.delete(uri);
  for (const f of listeners.change) f({ document: doc });
  await waitFor(() => diagnostics.has(uri), 'diagnostics after a change');
  const problems = diagnostics.get(uri) || [];
  check(problems.length === 1 && problems[0].range.start.line === lineOf('call key, hdie'),
    `one problem on the changed line: ${JSON.stringify(problems)}`);
  check(problems.length === 1 && problems[0].severity === 0, 'the problem is an error');

  const completion = await providers.completion.provideCompletionItems(doc, at('call door, setpos', 'setpos'));
  check(completion.some((i) => i.label === 'setpos' && /^img /.test(i.detail)), 'completion offers img methods');

  const hover = await providers.hover.provideHover(doc, at('call door, setpos', 'setpos'));
  check(hover && /`img` method \d+ \*\*setpos\*\*/.test(hover.contents.value), `hover: ${hover && hover.contents.value}`);

  const definition = await providers.definition.provideDefinition(doc, at('je locked', 'locked'));
  check(definition.length === 1 && definition[0].range.start.line === lineOf('locked:'), 'definition of a label');

  const references = await providers.references.provideReferences(doc, at('method clicked', 'clicked'), { includeDeclaration: true });
  check(references.length === 3, `references of a method: ${references.length}`);

  const symbols = await providers.symbols.provideDocumentSymbols(doc);
  check(symbols.map((s) => s.name).join(' ') === 'room hall inventory garden', 'the outline');
  check(symbols[2].children.map((s) => s.name).join(' ') === 'init take haskey', 'the module\'s methods');

  check(debugFactory && debugFactory.type === 'advengine', 'a debug adapter factory for "advengine"');
  const adapter = debugFactory.f.createDebugAdapterDescriptor({ configuration: { game: '/games/tutorial' } });
  check(adapter.command === enginePath && adapter.args.join(' ') === '--debug-adapter /games/tutorial',
    'the debug adapter is the engine with --debug-adapter GAME');

  for (const f of listeners.close) f(doc);
  await extension.deactivate();
  if (failures.length) {
    failures.forEach((f) => console.error(f));
    process.exit(1);
  }
  console.log('the extension served diagnostics, completion, hover, definition, references and symbols');
  process.exit(0);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
